/*
 * Joins numbers to their words; counts other than 1, zero included, take the plural.
 */
#include "fact_text.hpp"

#include "json_value.hpp"

namespace qvx {

std::string counted(long long n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string size_text(double width, double height, const char *unit) {
  return number_text(width) + "x" + number_text(height) + " " + unit;
}

}  // namespace qvx

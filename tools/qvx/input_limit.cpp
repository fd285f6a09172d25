/*
 * Turns the text of a size option into a byte count and a byte count back into words, both by one
 * table of units.
 */
#include "input_limit.hpp"

#include <array>
#include <charconv>

#include "paths.hpp"

namespace qvx {
namespace {

struct Unit {
  const char *name;
  int shift;
};

// Largest first, because limit_text stops at the first unit that divides the count evenly.
constexpr std::array<Unit, 3> kUnits{{{"GB", 30}, {"MB", 20}, {"KB", 10}}};
constexpr uint64_t kLargest = uint64_t{2} << 30;

}  // namespace

std::optional<uint64_t> parse_input_limit(std::string_view text) {
  uint64_t count = 0;
  const char *end = text.data() + text.size();
  std::from_chars_result parsed = std::from_chars(text.data(), end, count);
  if (parsed.ec != std::errc() || parsed.ptr == text.data()) return std::nullopt;
  std::string unit = ascii_lower(std::string_view(parsed.ptr, end - parsed.ptr));
  int shift = 0;
  if (!unit.empty()) {
    // Marks a unit not found yet, as 0 already means plain bytes.
    shift = -1;
    for (const Unit &u : kUnits) {
      std::string name = ascii_lower(u.name);
      if (unit == name || unit == name.substr(0, 1)) shift = u.shift;
    }
    if (shift < 0) return std::nullopt;
  }
  // Compared before the shift, which could otherwise overflow: for MB the bound is 2048, so
  // "2048M" passes and "2049M" is refused.
  if (count == 0 || count > (kLargest >> shift)) return std::nullopt;
  return count << shift;
}

std::string input_limit_mistake(std::string_view text) {
  return "--max-input takes a size from 1 byte to 2G (bytes, or with K, M or G), not '" +
         std::string(text) + "'";
}

std::string limit_text(uint64_t bytes) {
  for (const Unit &u : kUnits) {
    uint64_t one = uint64_t{1} << u.shift;
    if (bytes % one == 0) return std::to_string(bytes / one) + " " + u.name;
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace qvx

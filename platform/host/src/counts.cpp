/*
 * Collects the numbers of live objects, strings and arrays and of pending exceptions into one
 * value, and renders it as a line of text.
 */
#include "host/counts.hpp"

#include <sstream>

#include "internal/arrays.hpp"
#include "internal/exceptions.hpp"
#include "internal/objects.hpp"
#include "internal/strings.hpp"

namespace host {

std::size_t Counts::total_objects() const {
  std::size_t total = 0;
  for (const auto &[name, count] : objects) total += count;
  return total;
}

std::string Counts::describe() const {
  std::ostringstream out;
  out << "objects {";
  // Empty before the first class, so two classes read "objects {A: 1, B: 2}" and none reads
  // "objects {}".
  const char *separator = "";
  for (const auto &[name, count] : objects) {
    out << separator << name << ": " << count;
    separator = ", ";
  }
  out << "}, strings " << strings << ", arrays " << arrays << ", pending exceptions "
      << pending_exceptions;
  return out.str();
}

// The four numbers come from separate calls with no lock held across them, so they need not
// describe one instant while other threads run.
Counts current_counts() {
  Counts counts;
  counts.objects = detail::live_objects_by_class();
  counts.strings = detail::live_string_count();
  counts.arrays = detail::live_array_count();
  counts.pending_exceptions = detail::pending_exception_count();
  return counts;
}

}  // namespace host

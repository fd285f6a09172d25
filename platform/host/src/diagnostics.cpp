/*
 * Writes the host's warnings to standard error and turns addresses into text for such messages.
 */
#include "internal/diagnostics.hpp"

#include <cstdio>

namespace host::detail {

void warn(const std::string &message) { std::fprintf(stderr, "host: %s\n", message.c_str()); }

std::string address_text(const void *address) {
  // Room for "0x", two hex digits per byte and the closing zero: 19 characters with 8-byte
  // pointers.
  char text[2 + 2 * sizeof(void *) + 1];
  std::snprintf(text, sizeof text, "%p", address);
  return text;
}

}  // namespace host::detail

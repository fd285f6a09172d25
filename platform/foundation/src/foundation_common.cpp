/*
 * Creates instances unless the ns.alloc fault fires, and raises errors whose formatted reason is
 * cut to 511 bytes by a fixed stack buffer.
 */
#include <cstdarg>
#include <cstdio>

#include "fault/fault.h"
#include "foundation_internal.hpp"
#include "objc/exception.hpp"

namespace ns {

id NewInstance(Class cls) {
  if (qvx_fault_hit("ns.alloc")) return nullptr;
  return class_createInstance(cls, 0);
}

void Raise(const char *name, const char *format, ...) {
  char reason[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  objc::raise(name, reason);
}

}  // namespace ns

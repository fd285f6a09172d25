/*
 * Takes a snapshot of live host objects and of live Cocoa objects by class, and prints one as text
 * for failure messages.
 */
#include "alive.hpp"

#include <sstream>

#include "objc/debug.hpp"

namespace qvxtest {

Alive AliveNow() {
  Alive alive{host::current_counts(), objc::live_by_class()};
  alive.cocoa.erase("NSConstantString");
  return alive;
}

std::string Alive::describe() const {
  std::ostringstream out;
  out << host.describe() << "; cocoa {";
  for (const auto &[name, count] : cocoa) out << " " << name << ": " << count;
  out << " }";
  return out.str();
}

}  // namespace qvxtest

/*
 * Counts live objects, leaving out the constant strings, which are never freed.
 */
#include "CoreFoundation/LiveObjects.hpp"

#include "objc/debug.hpp"
#include "string_class.hpp"

namespace cf {

std::size_t LiveObjectsExceptConstants() {
  return objc::live_total() - objc::live_count(ConstantStringClass());
}

}  // namespace cf

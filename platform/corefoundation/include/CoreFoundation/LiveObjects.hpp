// Leak checks over the runtime's live counts that leave out what is alive by design: the
// constant strings of CFSTR (class NSConstantString), which are made on first use and never
// freed. A test takes the count before and after and expects them equal.
#pragma once

#include <cstddef>

namespace cf {

// objc::live_total() without the constant strings.
std::size_t LiveObjectsExceptConstants();

}  // namespace cf

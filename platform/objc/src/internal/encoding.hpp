// Type encodings reduced to what a call's C++ types can say: offsets and qualifiers dropped,
// every pointer reduced to "^", object types ("@?", "@\"Name\"") to "@", structures, unions and
// arrays kept whole. send.hpp computes call signatures in the same shape.
#pragma once

#include <string>

#pragma GCC visibility push(hidden)

namespace objc::internal {

struct CanonicalEncoding {
  std::string text;
  unsigned type_count = 0;  // the result and every argument, self and _cmd included
};

CanonicalEncoding canonicalise(const char *types);

}  // namespace objc::internal

#pragma GCC visibility pop

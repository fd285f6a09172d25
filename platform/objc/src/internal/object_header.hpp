// The hidden header in front of every instance: the reference count, and the class the object
// was made as (for the live counts, whatever isa says by then). Instances themselves begin with
// isa, as the platform's objects do. The header keeps the malloc alignment of the object.
#pragma once

#include <atomic>
#include <cstdint>

#include "objc/runtime.h"

#pragma GCC visibility push(hidden)

namespace objc::internal {

struct alignas(16) ObjectHeader {
  std::atomic<uint32_t> retain_count;
  Class made_as;
};
static_assert(sizeof(ObjectHeader) == 16);

inline ObjectHeader *header_of(id object) { return reinterpret_cast<ObjectHeader *>(object) - 1; }

}  // namespace objc::internal

#pragma GCC visibility pop

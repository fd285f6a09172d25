// NSData over bytes that another library already holds, for the stand-ins that build large
// results (encoded files) and would otherwise copy them once more into the data.
#pragma once

#include "Foundation/NSObjCRuntime.h"

namespace ns {

// What gives the bytes back to their owner; called once, with the owner pointer given below.
using BytesRelease = void (*)(void *owner);

// An autoreleased NSData whose bytes are `bytes` itself, not a copy: the caller does not touch
// them again. `release(owner)` runs once when the data is deallocated; when the data cannot be
// made (ns.alloc, or nil bytes with a length) it runs at once and nil is answered, and for a
// length of 0 it runs at once and the data holds no bytes. A nil `release` leaves the bytes to
// the caller, who keeps them alive for as long as the data lives.
id DataOverBytes(const void *bytes, unsigned length, BytesRelease release, void *owner);

}  // namespace ns

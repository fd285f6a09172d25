// What the encoding files share: encoded bytes handed out as NSData.
#pragma once

#include "Foundation/Foundation.h"
#include "imaging/pixel_memory.hpp"

namespace appkit {

// An autoreleased NSData that takes over the encoded bytes without copying them (`bytes` is
// left empty); nil when it cannot be made.
id DataTakingBytes(imaging::EncodedBytes &&bytes);

}  // namespace appkit

// What the encoding files share: encoded bytes handed out as NSData.
#pragma once

#include <cstdint>
#include <vector>

#include "Foundation/Foundation.h"

namespace appkit {

// An autoreleased NSData that takes over the encoded bytes without copying them (the vector is
// left empty); nil when it cannot be made.
id DataTakingBytes(std::vector<std::uint8_t> &&bytes);

}  // namespace appkit

// What the encoding files share: encoded bytes handed out as NSData.
#pragma once

#include <cstdint>
#include <vector>

#include "Foundation/Foundation.h"

namespace appkit {

// An autoreleased NSData with a copy of the bytes; nil when it cannot be made.
id DataWithBytes(const std::vector<std::uint8_t> &bytes);

}  // namespace appkit

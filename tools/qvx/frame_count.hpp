// How many images a GIF holds: the plug-in's AppKit gives a GIF's first frame only, so before
// frames are dropped silently the host program counts the image descriptors itself, walking the
// file's blocks (it decodes nothing).
#pragma once

#include <cstddef>
#include <string_view>

namespace qvx {

// The number of frames of GIF data; 0 when the bytes are no GIF or end before the first frame.
std::size_t gif_frame_count(std::string_view bytes);

}  // namespace qvx

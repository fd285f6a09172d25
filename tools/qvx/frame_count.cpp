#include "frame_count.hpp"

#include <cstdint>

namespace qvx {
namespace {

constexpr std::size_t kHeader = 13;  // signature, version, screen descriptor

unsigned byte_at(std::string_view bytes, std::size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;
}

// Past a colour table of 2^(size+1) entries when the flag's top bit says there is one.
std::size_t past_colour_table(unsigned flags, std::size_t at) {
  return flags & 0x80 ? at + 3 * (std::size_t{2} << (flags & 7)) : at;
}

// Past a run of sub-blocks ending with an empty one; npos when the data ends first.
std::size_t past_sub_blocks(std::string_view bytes, std::size_t at) {
  while (at < bytes.size()) {
    unsigned size = byte_at(bytes, at);
    at += 1 + size;
    if (size == 0) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t gif_frame_count(std::string_view bytes) {
  if (!bytes.starts_with("GIF87a") && !bytes.starts_with("GIF89a")) return 0;
  std::size_t at = past_colour_table(byte_at(bytes, 10), kHeader);
  std::size_t frames = 0;
  while (at < bytes.size()) {
    unsigned kind = byte_at(bytes, at);
    if (kind == 0x3b) break;  // trailer
    if (kind == 0x21) {       // extension: label, then sub-blocks
      at = past_sub_blocks(bytes, at + 2);
    } else if (kind == 0x2c) {  // image descriptor, local table, LZW size, data
      ++frames;
      at = past_sub_blocks(bytes, past_colour_table(byte_at(bytes, at + 9), at + 10) + 1);
    } else {
      break;
    }
    if (at == std::string_view::npos) break;
  }
  return frames;
}

}  // namespace qvx

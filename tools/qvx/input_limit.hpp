// The most bytes an image command reads of one input (--max-input): a default that holds every
// legal image the stand-ins decode, an option to change it, and the words messages give it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvx {

// 256 MB.
constexpr uint64_t kDefaultMaxInput = uint64_t{256} << 20;

// "--max-input SIZE": a whole number of bytes, or with K, M or G (KB, MB, GB; powers of 1024),
// from 1 byte to 2 GB (what a 32-bit process can hold); nullopt when the text is none of these.
std::optional<uint64_t> parse_input_limit(std::string_view text);
// The usage error for a text parse_input_limit refuses.
std::string input_limit_mistake(std::string_view text);

// "256 MB", "1536 KB", "100 bytes": the largest unit that counts the limit whole.
std::string limit_text(uint64_t bytes);

}  // namespace qvx

// Any bytes through the decoders: no crash, overrun, leak or undefined behaviour,
// can_decode() agreeing with decode(), and every failure one line that names the format (or
// says it is none). A decoded page is written back as PNG, which runs the
// row conversions over whatever layout the decoder produced. The decode options come from the
// input's length, so that mutations reach the orientations and the JPEG scales too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/codecs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  imaging::Decoded decoded;
  imaging::Error error;
  imaging::DecodeOptions options;
  options.apply_orientation = (size & 1) == 0;
  options.jpeg_scale_denom = 1 << ((size >> 1) & 3);
  const bool ok = imaging::decode(data, size, options, decoded, &error);
  if (ok != imaging::can_decode(data, size)) std::abort();
  if (!ok) {
    const std::string named = imaging::format_name(imaging::sniff(data, size));
    const std::string prefix = named == "none" ? "decode: " : named + ": ";
    if (error.message.rfind(prefix, 0) != 0 || error.message.size() == prefix.size() ||
        error.message.find('\n') != std::string::npos) {
      std::abort();
    }
  }
  if (ok && decoded.pages.front().byte_size() <= (std::size_t(1) << 22)) {
    imaging::EncodedBytes png;
    if (!imaging::encode(imaging::Format::PNG, decoded.pages.front(), {}, png, &error))
      std::abort();
  }
  return 0;
}

// Text encodings by their Core Foundation values, converted with iconv.
#include <iconv.h>

#include <cerrno>

#include "fault/fault.h"
#include "internal/strings.hpp"

namespace host::detail {
namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char *kUtf16Host = "UTF-16LE";
constexpr const char *kUtf32Host = "UTF-32LE";
#else
constexpr const char *kUtf16Host = "UTF-16BE";
constexpr const char *kUtf32Host = "UTF-32BE";
#endif

// Host strings without an encoding hold bytes, which the host reads as Mac Roman.
const char *iconv_name(uint32_t encoding) {
  switch (encoding) {
    case 0x00000000:
      return "MACINTOSH";
    case 0x00000100:
      return kUtf16Host;
    case 0x08000100:
      return "UTF-8";
    case 0x0C000100:
      return kUtf32Host;
    case 0x00000600:
      return "ASCII";
    case REAL_ENCODING_NONE:
      return "MACINTOSH";
    default:
      return nullptr;
  }
}

// Runs the whole input through an open converter; false on invalid or incomplete input.
bool run_iconv(iconv_t cd, std::string_view bytes, std::string &out) {
  char *in = const_cast<char *>(bytes.data());
  std::size_t in_left = bytes.size();
  char chunk[1024];
  while (in_left > 0) {
    char *to = chunk;
    std::size_t to_left = sizeof chunk;
    std::size_t done = iconv(cd, &in, &in_left, &to, &to_left);
    out.append(chunk, static_cast<std::size_t>(to - chunk));
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> convert_encoding(std::string_view bytes, uint32_t from, uint32_t to) {
  const char *from_name = iconv_name(from);
  const char *to_name = iconv_name(to);
  if (from_name == nullptr || to_name == nullptr || qvx_fault_hit("host.string.convert")) {
    return std::nullopt;
  }
  iconv_t cd = iconv_open(to_name, from_name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  bool ok = run_iconv(cd, bytes, out);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace host::detail

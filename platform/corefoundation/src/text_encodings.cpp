// Each thread keeps the iconv converters it opened, since opening one costs far more than a
// short conversion and a converter may not be shared between threads. Units are UTF-16 in
// the machine's byte order.
#include "text_encodings.hpp"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace cf::text {
namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char *kUtf16Host = "UTF-16LE";
constexpr const char *kUtf32Host = "UTF-32LE";
#else
constexpr const char *kUtf16Host = "UTF-16BE";
constexpr const char *kUtf32Host = "UTF-32BE";
#endif
constexpr const char *kUnits = kUtf16Host;

struct Encoding {
  CFStringEncoding encoding;
  const char *iconv_name;
  CFIndex bytes_per_unit;  // at most, for one UTF-16 unit
};

// Mac Roman is iconv's MACINTOSH, whose mapping every byte round-trips through.
constexpr Encoding kEncodings[] = {
    {kCFStringEncodingMacRoman, "MACINTOSH", 1}, {kCFStringEncodingISOLatin1, "ISO-8859-1", 1},
    {kCFStringEncodingASCII, "ASCII", 1},        {kCFStringEncodingUTF8, "UTF-8", 3},
    {kCFStringEncodingUTF16, kUtf16Host, 2},     {kCFStringEncodingUTF16BE, "UTF-16BE", 2},
    {kCFStringEncodingUTF16LE, "UTF-16LE", 2},   {kCFStringEncodingUTF32, kUtf32Host, 4},
    {kCFStringEncodingUTF32BE, "UTF-32BE", 4},   {kCFStringEncodingUTF32LE, "UTF-32LE", 4},
};

const Encoding *Find(CFStringEncoding encoding) {
  for (const Encoding &e : kEncodings) {
    if (e.encoding == encoding) return &e;
  }
  return nullptr;
}

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The converters of one thread, keyed by the names of kEncodings (compared as pointers).
struct ConverterCache {
  struct Open {
    const char *to, *from;
    iconv_t cd;
  };
  std::vector<Open> open;
  ~ConverterCache();
};
// Trivially destructible, so it can still be read after the cache is gone at thread exit.
thread_local bool cache_gone = false;
thread_local ConverterCache cache;

ConverterCache::~ConverterCache() {
  for (const Open &o : open) iconv_close(o.cd);
  cache_gone = true;
}

// A converter for one use, in its initial state; Done gives it back.
class Converter {
 public:
  Converter(const char *to, const char *from) {
    if (cache_gone) {
      cd_ = iconv_open(to, from);
      owned_ = true;
      return;
    }
    for (const ConverterCache::Open &o : cache.open) {
      if (o.to == to && o.from == from) cd_ = o.cd;
    }
    if (cd_ == kNoConverter) {
      cd_ = iconv_open(to, from);
      if (cd_ != kNoConverter) cache.open.push_back({to, from, cd_});
    }
    if (cd_ != kNoConverter) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }
  ~Converter() {
    if (owned_ && cd_ != kNoConverter) iconv_close(cd_);
  }
  Converter(const Converter &) = delete;
  Converter &operator=(const Converter &) = delete;
  bool ok() const { return cd_ != kNoConverter; }

  enum Result { kDone, kInvalid, kFull };
  // Converts what is left of the input into what is left of the output, advancing both.
  Result Run(const char *&in, std::size_t &in_left, char *&out, std::size_t &out_left) {
    char *input = const_cast<char *>(in);
    std::size_t done = iconv(cd_, &input, &in_left, &out, &out_left);
    in = input;
    if (done != static_cast<std::size_t>(-1)) return kDone;
    return errno == E2BIG ? kFull : kInvalid;
  }

 private:
  iconv_t cd_ = kNoConverter;
  bool owned_ = false;
};

bool IsAscii(const char *bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  }
  return true;
}

bool StartsWith(const char *bytes, std::size_t size, const char *mark, std::size_t length) {
  return size >= length && std::memcmp(bytes, mark, length) == 0;
}

// The iconv name to read bytes with, after a byte-order mark that says the order is skipped.
const char *ReadingName(const Encoding &e, const char *&bytes, std::size_t &size, bool external) {
  struct Mark {
    CFStringEncoding encoding;
    const char *bytes;
    std::size_t length;
    const char *iconv_name;
  };
  static constexpr Mark kMarks[] = {
      {kCFStringEncodingUTF16, "\xFF\xFE", 2, "UTF-16LE"},
      {kCFStringEncodingUTF16, "\xFE\xFF", 2, "UTF-16BE"},
      {kCFStringEncodingUTF32, "\xFF\xFE\0\0", 4, "UTF-32LE"},
      {kCFStringEncodingUTF32, "\0\0\xFE\xFF", 4, "UTF-32BE"},
      {kCFStringEncodingUTF8, "\xEF\xBB\xBF", 3, "UTF-8"},
  };
  for (const Mark &m : kMarks) {
    if (m.encoding != e.encoding || !StartsWith(bytes, size, m.bytes, m.length)) continue;
    if (m.encoding == kCFStringEncodingUTF8 && !external) break;
    bytes += m.length;
    size -= m.length;
    return m.iconv_name;
  }
  return e.iconv_name;
}

bool WidenAscii(const char *bytes, std::size_t size, Units &out) {
  if (size == 0) return true;
  out.data = static_cast<UniChar *>(std::malloc(size * sizeof(UniChar)));
  if (out.data == nullptr) return false;
  for (std::size_t i = 0; i < size; ++i) out.data[i] = static_cast<unsigned char>(bytes[i]);
  out.length = static_cast<CFIndex>(size);
  return true;
}

// No known encoding gives more units than it has bytes, so the first buffer is normally the
// last; it grows should iconv say otherwise.
bool DecodeWithIconv(const char *bytes, std::size_t size, const char *from, Units &out) {
  Converter converter(kUnits, from);
  if (!converter.ok()) return false;
  std::size_t capacity = (size + 1) * sizeof(UniChar);
  char *buffer = static_cast<char *>(std::malloc(capacity));
  std::size_t written = 0, left = size;
  while (buffer != nullptr) {
    char *to = buffer + written;
    std::size_t room = capacity - written;
    Converter::Result result = converter.Run(bytes, left, to, room);
    written = static_cast<std::size_t>(to - buffer);
    if (result == Converter::kDone) break;
    if (result == Converter::kInvalid) {
      std::free(buffer);
      return false;
    }
    char *grown = static_cast<char *>(std::realloc(buffer, capacity *= 2));
    if (grown == nullptr) std::free(buffer);
    buffer = grown;
  }
  if (buffer == nullptr) return false;
  if (written == 0) {
    std::free(buffer);
    return true;
  }
  out.data = reinterpret_cast<UniChar *>(buffer);
  out.length = static_cast<CFIndex>(written / sizeof(UniChar));
  return true;
}

bool UnitsAreAscii(const UniChar *units, CFIndex length) {
  for (CFIndex i = 0; i < length; ++i) {
    if (units[i] >= 0x80) return false;
  }
  return true;
}

CFIndex NarrowAscii(const UniChar *units, CFIndex length, char *out, CFIndex capacity) {
  if (out == nullptr) return length;
  if (length > capacity) return kInvalid;
  for (CFIndex i = 0; i < length; ++i) out[i] = static_cast<char>(units[i]);
  return length;
}

// Counting converts into a small scratch buffer over and over.
CFIndex EncodeWithIconv(const UniChar *units, CFIndex length, const char *to_name, char *out,
                        CFIndex capacity) {
  Converter converter(to_name, kUnits);
  if (!converter.ok()) return kInvalid;
  const char *in = reinterpret_cast<const char *>(units);
  std::size_t in_left = static_cast<std::size_t>(length) * sizeof(UniChar);
  if (out != nullptr) {
    char *to = out;
    std::size_t room = static_cast<std::size_t>(capacity);
    if (converter.Run(in, in_left, to, room) != Converter::kDone) return kInvalid;
    return static_cast<CFIndex>(to - out);
  }
  CFIndex counted = 0;
  for (;;) {
    char scratch[256];
    char *to = scratch;
    std::size_t room = sizeof scratch;
    Converter::Result result = converter.Run(in, in_left, to, room);
    counted += static_cast<CFIndex>(to - scratch);
    if (result == Converter::kDone) return counted;
    if (result == Converter::kInvalid) return kInvalid;
  }
}

}  // namespace

bool IsKnownEncoding(CFStringEncoding encoding) { return Find(encoding) != nullptr; }

bool IsAsciiBased(CFStringEncoding encoding) {
  const Encoding *e = Find(encoding);
  return e != nullptr && (e->bytes_per_unit == 1 || encoding == kCFStringEncodingUTF8);
}

bool DecodeBytes(const char *bytes, std::size_t size, CFStringEncoding encoding, bool external,
                 Units &out) {
  out = Units{};
  const Encoding *e = Find(encoding);
  if (e == nullptr) return false;
  const char *from = ReadingName(*e, bytes, size, external);
  if (IsAsciiBased(encoding) && IsAscii(bytes, size)) return WidenAscii(bytes, size, out);
  return DecodeWithIconv(bytes, size, from, out);
}

CFIndex EncodeUnits(const UniChar *units, CFIndex length, CFStringEncoding encoding, char *out,
                    CFIndex capacity) {
  const Encoding *e = Find(encoding);
  if (e == nullptr) return kInvalid;
  if (IsAsciiBased(encoding) && UnitsAreAscii(units, length)) {
    return NarrowAscii(units, length, out, capacity);
  }
  return EncodeWithIconv(units, length, e->iconv_name, out, capacity);
}

CFIndex MaximumBytesPerUnit(CFStringEncoding encoding) {
  const Encoding *e = Find(encoding);
  return e == nullptr ? 0 : e->bytes_per_unit;
}

CFIndex TerminatorSize(CFStringEncoding encoding) {
  CFIndex per_unit = MaximumBytesPerUnit(encoding);
  return per_unit == 2 || per_unit == 4 ? per_unit : 1;
}

}  // namespace cf::text

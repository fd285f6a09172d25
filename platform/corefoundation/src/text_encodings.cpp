#include "text_encodings.hpp"

#include <cstdint>

namespace cf::text {
namespace {

// Mac Roman bytes 0x80-0xFF as Unicode (0xDB is the euro sign, 0xF0 the Apple logo in the
// private use area, as on Mac OS X); bytes below 0x80 are ASCII.
constexpr UniChar kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// One UTF-8 sequence at p (before end): its code point and length, or length 0 when it is
// not a valid, shortest-form encoding of a scalar value.
struct Decoded {
  uint32_t code_point;
  std::size_t length;
};

Decoded DecodeUtf8(const unsigned char *p, const unsigned char *end) {
  unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || static_cast<std::size_t>(end - p) < length) return {0, 0};
  uint32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return {0, 0};
    code_point = (code_point << 6) | (p[i] & 0x3F);
  }
  static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kSmallest[length] || code_point > 0x10FFFF) return {0, 0};
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return {0, 0};
  return {code_point, length};
}

CFIndex CountUtf8Units(const char *bytes, std::size_t size) {
  auto *p = reinterpret_cast<const unsigned char *>(bytes);
  const unsigned char *end = p + size;
  CFIndex units = 0;
  while (p < end) {
    Decoded d = DecodeUtf8(p, end);
    if (d.length == 0) return kInvalid;
    units += d.code_point >= 0x10000 ? 2 : 1;
    p += d.length;
  }
  return units;
}

void DecodeUtf8Units(const char *bytes, std::size_t size, UniChar *out) {
  auto *p = reinterpret_cast<const unsigned char *>(bytes);
  const unsigned char *end = p + size;
  while (p < end) {
    Decoded d = DecodeUtf8(p, end);
    if (d.code_point >= 0x10000) {
      uint32_t v = d.code_point - 0x10000;
      *out++ = static_cast<UniChar>(0xD800 | (v >> 10));
      *out++ = static_cast<UniChar>(0xDC00 | (v & 0x3FF));
    } else {
      *out++ = static_cast<UniChar>(d.code_point);
    }
    p += d.length;
  }
}

// The byte for unit in a one-byte encoding, or -1 when the character set lacks it.
int ByteForUnit(UniChar unit, CFStringEncoding encoding) {
  if (unit < 0x80) return unit;
  switch (encoding) {
    case kCFStringEncodingISOLatin1:
      return unit <= 0xFF ? unit : -1;
    case kCFStringEncodingMacRoman:
      for (int i = 0; i < 128; ++i) {
        if (kMacRomanHigh[i] == unit) return 0x80 + i;
      }
      return -1;
    default:
      return -1;
  }
}

// Appends the bytes of one code point in UTF-8 to out at written, when out is not nil.
CFIndex PutUtf8(uint32_t code_point, char *out, CFIndex written, CFIndex capacity) {
  CFIndex length = code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
  if (out == nullptr) return length;
  if (written + length > capacity) return kInvalid;
  char *p = out + written;
  if (length == 1) {
    p[0] = static_cast<char>(code_point);
    return 1;
  }
  static constexpr unsigned char kLeadMarks[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (CFIndex i = length - 1; i > 0; --i) {
    p[i] = static_cast<char>(0x80 | (code_point & 0x3F));
    code_point >>= 6;
  }
  p[0] = static_cast<char>(kLeadMarks[length] | code_point);
  return length;
}

CFIndex EncodeUtf8(const UniChar *units, CFIndex length, char *out, CFIndex capacity) {
  CFIndex written = 0;
  for (CFIndex i = 0; i < length; ++i) {
    uint32_t code_point = units[i];
    if (IsLowSurrogate(code_point)) return kInvalid;
    if (IsHighSurrogate(code_point)) {
      if (i + 1 >= length || !IsLowSurrogate(units[i + 1])) return kInvalid;
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    CFIndex put = PutUtf8(code_point, out, written, capacity);
    if (put == kInvalid) return kInvalid;
    written += put;
  }
  return written;
}

CFIndex EncodeOneByte(const UniChar *units, CFIndex length, CFStringEncoding encoding, char *out,
                      CFIndex capacity) {
  if (out != nullptr && length > capacity) return kInvalid;
  for (CFIndex i = 0; i < length; ++i) {
    int byte = ByteForUnit(units[i], encoding);
    if (byte < 0) return kInvalid;
    if (out != nullptr) out[i] = static_cast<char>(byte);
  }
  return length;
}

}  // namespace

bool IsByteEncoding(CFStringEncoding encoding) {
  return encoding == kCFStringEncodingUTF8 || encoding == kCFStringEncodingMacRoman ||
         encoding == kCFStringEncodingASCII || encoding == kCFStringEncodingISOLatin1;
}

CFIndex CountUnits(const char *bytes, std::size_t size, CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
      return CountUtf8Units(bytes, size);
    case kCFStringEncodingASCII:
      for (std::size_t i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return kInvalid;
      }
      return static_cast<CFIndex>(size);
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingISOLatin1:
      return static_cast<CFIndex>(size);
    default:
      return kInvalid;
  }
}

void DecodeUnits(const char *bytes, std::size_t size, CFStringEncoding encoding, UniChar *out) {
  if (encoding == kCFStringEncodingUTF8) return DecodeUtf8Units(bytes, size, out);
  for (std::size_t i = 0; i < size; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    bool mac_high = encoding == kCFStringEncodingMacRoman && byte >= 0x80;
    out[i] = mac_high ? kMacRomanHigh[byte - 0x80] : byte;
  }
}

CFIndex EncodeUnits(const UniChar *units, CFIndex length, CFStringEncoding encoding, char *out,
                    CFIndex capacity) {
  if (encoding == kCFStringEncodingUTF8) return EncodeUtf8(units, length, out, capacity);
  if (!IsByteEncoding(encoding)) return kInvalid;
  return EncodeOneByte(units, length, encoding, out, capacity);
}

CFIndex MaximumBytesPerUnit(CFStringEncoding encoding) {
  if (encoding == kCFStringEncodingUTF8) return 3;  // a pair of units takes 4 bytes
  return IsByteEncoding(encoding) ? 1 : 0;
}

}  // namespace cf::text

// Conversions between the byte encodings that CFString knows and its UTF-16 units, done by
// iconv. Reading gives a buffer of units that the string adopts; writing goes straight into
// the caller's buffer, or only counts. Text that is pure ASCII in an ASCII-based encoding is
// copied without iconv, which is most text.
#pragma once

#include <cstddef>

#include "CoreFoundation/CFString.h"

namespace cf::text {

constexpr CFIndex kInvalid = -1;

// True for the encodings that strings can be read from bytes in and written in.
bool IsKnownEncoding(CFStringEncoding encoding);
// True for the encodings whose bytes below 0x80 are ASCII, one byte a character (UTF-8 and
// the one-byte encodings).
bool IsAsciiBased(CFStringEncoding encoding);

// Units read from bytes: a malloc'd buffer (nil when length is 0) that the reader owns.
struct Units {
  UniChar *data = nullptr;
  CFIndex length = 0;
};

// Reads size bytes in encoding into out. False when the bytes are not valid in it (also for
// an incomplete last character), the encoding is unknown, or memory runs out. For UTF-16 and
// UTF-32 without a stated byte order, a leading byte-order mark says the order and is dropped,
// and without one the machine's order is read; external also drops a leading UTF-8 mark.
bool DecodeBytes(const char *bytes, std::size_t size, CFStringEncoding encoding, bool external,
                 Units &out);

// Writes units in encoding into out (at most capacity bytes) and answers the bytes written;
// with out nil, only counts. kInvalid when a unit has no form in the encoding (a lone
// surrogate, a character outside the character set) or the bytes exceed capacity. UTF-16 and
// UTF-32 are written in the machine's order without a byte-order mark.
CFIndex EncodeUnits(const UniChar *units, CFIndex length, CFStringEncoding encoding, char *out,
                    CFIndex capacity);

// The most bytes one UTF-16 unit takes in encoding; 0 for an unknown encoding.
CFIndex MaximumBytesPerUnit(CFStringEncoding encoding);
// The width of the zero that ends a C string in encoding: 2 for UTF-16, 4 for UTF-32, else 1.
CFIndex TerminatorSize(CFStringEncoding encoding);

}  // namespace cf::text

// Conversions between byte encodings and UTF-16 units, for CFString. Reading is done in two
// passes (count, then decode into storage of the counted size) so that a string takes one
// allocation; writing goes straight into the caller's buffer, or only counts.
#pragma once

#include <cstddef>

#include "CoreFoundation/CFString.h"

namespace cf::text {

constexpr CFIndex kInvalid = -1;

// True for the encodings that strings can be read from bytes in and written in.
bool IsByteEncoding(CFStringEncoding encoding);

// The UTF-16 units that size bytes in encoding decode to; kInvalid when the bytes are not
// valid in it or the encoding is not a byte encoding.
CFIndex CountUnits(const char *bytes, std::size_t size, CFStringEncoding encoding);
// Decodes bytes that CountUnits accepted into out, which has room for that many units.
void DecodeUnits(const char *bytes, std::size_t size, CFStringEncoding encoding, UniChar *out);

// Writes units in encoding into out (at most capacity bytes) and answers the bytes written;
// with out nil, only counts. kInvalid when a unit has no form in the encoding (a lone
// surrogate in UTF-8, a character outside the character set) or the bytes exceed capacity.
CFIndex EncodeUnits(const UniChar *units, CFIndex length, CFStringEncoding encoding, char *out,
                    CFIndex capacity);

// The most bytes one UTF-16 unit takes in encoding; 0 for an unsupported encoding.
CFIndex MaximumBytesPerUnit(CFStringEncoding encoding);

}  // namespace cf::text

// The CFString C API over the NSString instance variables.
#include <cstring>
#include <string>

#include "CoreFoundation/CFString.h"
#include "objc/exception.hpp"
#include "string_class.hpp"
#include "text_encodings.hpp"

namespace {

// Subtracts instead of adding location and length, since that sum could overflow; location is
// tested first, so the difference is not negative. For 5 units, location 5 with length 0 is
// inside, while location 3 with length 3 is not, because 3 > 5 - 3.
void CheckRange(const cf::StringIvars &s, CFRange range, const char *function) {
  bool inside = range.location >= 0 && range.length >= 0 && range.location <= s.length &&
                range.length <= s.length - range.location;
  if (!inside) {
    objc::raise("NSRangeException",
                (std::string(function) + ": range or index out of bounds").c_str());
  }
}

}  // namespace

extern "C" CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8 *bytes, CFIndex numBytes,
                                               CFStringEncoding encoding,
                                               Boolean isExternalRepresentation) {
  // A null pointer is accepted only with a count of zero, which gives an empty string.
  if (numBytes < 0 || (bytes == nullptr && numBytes > 0)) return nullptr;
  if (!cf::text::IsKnownEncoding(encoding)) return nullptr;
  // The external flag matters only for UTF-8, whose byte-order mark is skipped when it is set.
  // Plain UTF-16 and UTF-32 skip their mark either way.
  return cf::NewDecodedString(reinterpret_cast<const char *>(bytes),
                              static_cast<std::size_t>(numBytes), encoding,
                              isExternalRepresentation != 0);
}

extern "C" CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char *cStr,
                                                 CFStringEncoding encoding) {
  if (cStr == nullptr || !cf::text::IsKnownEncoding(encoding)) return nullptr;
  return cf::NewDecodedString(cStr, std::strlen(cStr), encoding, false);
}

extern "C" CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar *chars,
                                                    CFIndex numChars) {
  if (numChars < 0 || (chars == nullptr && numChars > 0)) return nullptr;
  return cf::NewString(chars, numChars);
}

extern "C" CFIndex CFStringGetLength(CFStringRef theString) {
  if (theString == nullptr) return 0;
  return cf::CheckedString(theString, "CFStringGetLength").length;
}

extern "C" UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
  const cf::StringIvars &s = cf::CheckedString(theString, "CFStringGetCharacterAtIndex");
  // An index is checked as a range of one unit, so idx equal to the length is refused: 1 > length
  // - length.
  CheckRange(s, CFRangeMake(idx, 1), "CFStringGetCharacterAtIndex");
  return s.units[idx];
}

extern "C" void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar *buffer) {
  const cf::StringIvars &s = cf::CheckedString(theString, "CFStringGetCharacters");
  CheckRange(s, range, "CFStringGetCharacters");
  if (range.length > 0) {
    std::memcpy(buffer, s.units + range.location, range.length * sizeof(UniChar));
  }
}

extern "C" const UniChar *CFStringGetCharactersPtr(CFStringRef theString) {
  if (theString == nullptr) return nullptr;
  // This is the string's own buffer, not a copy: null for an empty string, and possibly moved or
  // freed by the next change to a mutable one.
  return cf::CheckedString(theString, "CFStringGetCharactersPtr").units;
}

extern "C" Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize,
                                      CFStringEncoding encoding) {
  if (buffer == nullptr || bufferSize <= 0) return false;
  // Done before the string is looked at, so the buffer reads as empty C text even when the string
  // is null or the check below raises.
  buffer[0] = '\0';
  if (theString == nullptr) return false;
  const cf::StringIvars &s = cf::CheckedString(theString, "CFStringGetCString");
  CFIndex terminator = cf::text::TerminatorSize(encoding);
  // Room for the terminator is set aside first. A 6-byte buffer holds at most 5 bytes of UTF-8
  // text; for UTF-16 the terminator takes 2 bytes, so a 1-byte buffer fails here instead of giving
  // a negative capacity.
  CFIndex written =
      bufferSize < terminator
          ? cf::text::kInvalid
          : cf::text::EncodeUnits(s.units, s.length, encoding, buffer, bufferSize - terminator);
  if (written == cf::text::kInvalid) {
    // The conversion may have written part of the text before it failed, so the buffer is emptied
    // again.
    buffer[0] = '\0';
    return false;
  }
  std::memset(buffer + written, 0, static_cast<std::size_t>(terminator));
  return true;
}

extern "C" const char *CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding) {
  if (theString == nullptr) return nullptr;
  const cf::StringIvars &s = cf::CheckedString(theString, "CFStringGetCStringPtr");
  // ASCII text has the same bytes in UTF-8 and in the one-byte encodings, so the one cached buffer
  // answers for all of them. Text with a unit of 0x80 or above is answered for UTF-8 only.
  bool answered =
      encoding == kCFStringEncodingUTF8 || (s.ascii && cf::text::IsAsciiBased(encoding));
  return answered ? cf::CachedUtf8(theString) : nullptr;
}

extern "C" CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  // Zero marks an unknown encoding. Ten units in UTF-8 give 30 bytes; a surrogate pair needs 4
  // bytes, within the 6 allowed for its two units. The terminator is not counted.
  CFIndex per_unit = cf::text::MaximumBytesPerUnit(encoding);
  return per_unit == 0 ? kCFNotFound : length * per_unit;
}

extern "C" Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) {
  return cf::text::IsKnownEncoding(encoding);
}

extern "C" CFStringRef qvx_CFStringMakeConstant(const char *cStr) {
  // A null literal shares the interned empty string.
  return cf::InternConstantString(cStr != nullptr ? cStr : "");
}

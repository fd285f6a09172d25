// The classes behind CFString: NSString (immutable UTF-16 text), NSMutableString (the same
// text that CFStringAppend and CFStringNormalize change) and NSConstantString (the interned,
// immortal strings of CFSTR), their instance variables and how they are made.
#pragma once

#include <cstddef>

#include "CoreFoundation/CFString.h"
#include "text_encodings.hpp"

namespace cf {

struct StringIvars {
  UniChar *units;  // length units, nil when empty; owned, except by constant strings
  CFIndex length;
  CFHashCode hash;  // of the units, computed when the string is made
  char *utf8;       // zero-terminated UTF-8 of the whole text, made on first request; owned
  Boolean ascii;    // every unit below 0x80, so the UTF-8 is also ASCII and Mac Roman
};

// What a mutable string adds: the room its units have, and the most it may hold.
struct MutableIvars {
  CFIndex capacity;    // units the buffer has room for
  CFIndex max_length;  // 0: no limit
};

Class StringClass();
Class MutableStringClass();
Class ConstantStringClass();
StringIvars &StringOf(CFStringRef string);

// The string's ivars, or NSInvalidArgumentException naming function when string is not an
// NSString.
const StringIvars &CheckedString(CFStringRef string, const char *function);

// The string's units are in place: computes what is kept about them (hash, ASCII mark) and
// forgets the UTF-8 made from earlier units.
CFStringRef SealUnits(id object);
// A new instance of cls (NSString or a subclass) that takes the units over; nil (and the units
// freed) when it cannot be made. No fault site: callers ask it.
CFStringRef NewStringAdopting(Class cls, text::Units units);
// A new string (cf.alloc) holding a copy of length units; nil when it cannot be made.
CFStringRef NewString(const UniChar *units, CFIndex length);
// A new string (cf.alloc) of size bytes in encoding (text::DecodeBytes says how they are
// read); nil when they are not valid in it or the string cannot be made.
CFStringRef NewDecodedString(const char *bytes, std::size_t size, CFStringEncoding encoding,
                             bool external);

// A new mutable string (cf.alloc) holding a copy of string's units, limited to max_length
// units (0: no limit); nil when it cannot be made or string is longer than the limit.
CFMutableStringRef NewMutableCopy(CFStringRef string, CFIndex max_length);
// The mutable string's ivars, or NSInvalidArgumentException naming function when string is not
// an NSMutableString.
StringIvars &CheckedMutableString(CFMutableStringRef string, const char *function);
// Appends count units. NSRangeException when the string would pass its limit,
// NSMallocException when memory runs out; the string is unchanged then.
void AppendUnits(CFMutableStringRef string, const UniChar *units, CFIndex count,
                 const char *function);
// Gives the string the units (adopted), as AppendUnits does when they are over the limit.
void ReplaceUnits(CFMutableStringRef string, text::Units units, const char *function);
// The interned constant string of a zero-terminated literal (UTF-8, else Mac Roman); nil only
// when the runtime cannot allocate it.
CFStringRef InternConstantString(const char *literal);

// The string's UTF-8 text, made and kept on first request; nil when the text has a lone
// surrogate (no UTF-8 form) or memory runs out.
const char *CachedUtf8(CFStringRef string);

// Registers NSString and NSConstantString (once; the library's constructor calls it, and so
// does anything that needs the classes before then), and NSMutableString (the constructor).
void RegisterStringClasses();
void RegisterMutableStringClass();

}  // namespace cf

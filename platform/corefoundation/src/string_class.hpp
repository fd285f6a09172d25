// The classes behind CFString: NSString (immutable UTF-16 text) and NSConstantString (the
// interned, immortal strings of CFSTR), their instance variables and how they are made.
#pragma once

#include <cstddef>

#include "CoreFoundation/CFString.h"

namespace cf {

struct StringIvars {
  UniChar *units;  // length units, nil when empty; owned, except by constant strings
  CFIndex length;
  CFHashCode hash;  // of the units, computed when the string is made
  char *utf8;       // zero-terminated UTF-8 of the whole text, made on first request; owned
  Boolean ascii;    // every unit below 0x80, so the UTF-8 is also ASCII and Mac Roman
};

Class StringClass();
Class ConstantStringClass();
StringIvars &StringOf(CFStringRef string);

// The string's ivars, or NSInvalidArgumentException naming function when string is not an
// NSString.
const StringIvars &CheckedString(CFStringRef string, const char *function);

// A new string (cf.alloc) holding a copy of length units; nil when it cannot be made.
CFStringRef NewString(const UniChar *units, CFIndex length);
// A new string (cf.alloc) of size bytes in a byte encoding; nil when they are not valid in it
// or the string cannot be made.
CFStringRef NewDecodedString(const char *bytes, std::size_t size, CFStringEncoding encoding);
// The interned constant string of a zero-terminated literal (UTF-8, else Mac Roman); nil only
// when the runtime cannot allocate it.
CFStringRef InternConstantString(const char *literal);

// The string's UTF-8 text, made and kept on first request; nil when the text has a lone
// surrogate (no UTF-8 form) or memory runs out.
const char *CachedUtf8(CFStringRef string);

// Registers NSString and NSConstantString (once; the library's constructor calls it, and so
// does anything that needs the classes before then).
void RegisterStringClasses();

}  // namespace cf

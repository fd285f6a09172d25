// The class behind CFURL: NSURL, whose instance variables are the URL's text as given, its
// base, and the text resolved against the base, each with its components.
#pragma once

#include <string_view>

#include "CoreFoundation/CFURL.h"
#include "url_syntax.hpp"

namespace cf {

struct UrlIvars {
  CFStringRef string;         // the text as given, retained
  CFURLRef base;              // retained; nil for none
  char *text;                 // the string's ASCII, zero-terminated; owned
  char *absolute;             // resolved against base; owned, or text itself without a base
  url::Parts parts;           // of text
  url::Parts absolute_parts;  // of absolute

  std::string_view own() const { return text; }
  std::string_view resolved() const { return absolute; }
};

Class UrlClass();

// A new URL (cf.alloc) of text relative to base (nil: none; a text with a scheme keeps none);
// nil when text is not a URL or the URL cannot be made.
CFURLRef NewUrl(std::string_view text, CFURLRef base);
// The URL's ivars, or NSInvalidArgumentException naming function when url is not an NSURL.
const UrlIvars &CheckedUrl(CFURLRef url, const char *function);
// The UTF-8 of text a URL is made of (a URL string, a path, a path component); nil when it has
// none (a lone surrogate) or holds a zero character, which no URL or path holds and where the
// zero-terminated UTF-8 would end. NSInvalidArgumentException naming function when text is not
// an NSString.
const char *UrlTextOf(CFStringRef text, const char *function);

void RegisterUrlClass();

}  // namespace cf

// The syntax of URLs (RFC 3986): splitting a URL reference into its five components while
// checking that every character is allowed where it stands, resolving a relative reference
// against an absolute base, and percent escapes. Valid URL text is ASCII, so it is handled as
// bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cf::url {

// Where a component lies in the text; present tells an empty component ("http://?") from an
// absent one.
struct Range {
  std::size_t start = 0;
  std::size_t length = 0;
  bool present = false;
  std::string_view in(std::string_view text) const { return text.substr(start, length); }
};

// scheme ":" "//" authority path "?" query "#" fragment; the path is always present.
struct Parts {
  Range scheme, authority, path, query, fragment;
};

// Splits text into parts; false when it is not a URL reference: empty, a character outside
// those a URL may hold (spaces, controls, non-ASCII, '"', '<', '>', '\', '^', '`', '{', '|',
// '}'), a '%' not followed by two hexadecimal digits, a character not allowed in its
// component ('#' in a fragment, '[' outside a host), a malformed scheme or port, or a relative
// path whose first segment has a ':'.
bool Parse(std::string_view text, Parts &out);

// The absolute URL that reference (with its parts) names against base (an absolute URL).
std::string Resolve(std::string_view base, const Parts &base_parts, std::string_view reference,
                    const Parts &reference_parts);

// Bytes with every byte outside the unreserved characters (letters, digits, "-._~") and,
// when keep_slash, '/' written as %XX (upper-case hexadecimal).
std::string PercentEncode(std::string_view bytes, bool keep_slash);
// Text with each %XX replaced by its byte. Parse has checked the escapes of URL text.
std::string PercentDecode(std::string_view text);

// True when the scheme is "file" (letter case aside).
bool IsFileScheme(std::string_view scheme);

}  // namespace cf::url

// Canonical type encodings (see internal/encoding.hpp). The parser is forgiving: a truncated
// or unbalanced encoding ends where the text ends, so a bad encoding gives a signature that no
// call matches instead of a crash.
#include "internal/encoding.hpp"

#include <cstring>

namespace objc::internal {
namespace {

bool is_qualifier(char c) { return c != '\0' && std::strchr("rnNoORV", c) != nullptr; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char *skip_digits(const char *p) {
  if (*p == '-' && is_digit(p[1])) ++p;  // offsets of stack arguments may be negative
  while (is_digit(*p)) ++p;
  return p;
}

// Past the bracketed type starting at p ("{...}", "(...)", "[...]"), nested brackets and quoted
// field names included.
const char *skip_bracketed(const char *p) {
  int depth = 0;
  do {
    char c = *p;
    if (c == '\0') return p;
    if (c == '"') {
      const char *close = std::strchr(p + 1, '"');
      p = close != nullptr ? close + 1 : p + std::strlen(p);
      continue;
    }
    if (c == '{' || c == '(' || c == '[') ++depth;
    if (c == '}' || c == ')' || c == ']') --depth;
    ++p;
  } while (depth > 0);
  return p;
}

// Past one type starting at p, qualifiers included.
const char *skip_type(const char *p) {
  while (is_qualifier(*p)) ++p;
  switch (*p) {
    case '\0':
      return p;
    case '^':
      return skip_type(p + 1);
    case '{':
    case '(':
    case '[':
      return skip_bracketed(p);
    case 'b':
      return skip_digits(p + 1);
    case '@':
      if (p[1] == '?') return p + 2;
      if (p[1] == '"') {
        const char *close = std::strchr(p + 2, '"');
        return close != nullptr ? close + 1 : p + std::strlen(p);
      }
      return p + 1;
    default:
      return p + 1;
  }
}

// Appends the canonical form of the type [begin, end) (qualifiers already skipped).
void append_canonical(std::string &out, const char *begin, const char *end) {
  switch (*begin) {
    case '^':
      out += '^';
      break;
    case '@':
      out += '@';
      break;
    default:
      out.append(begin, end);
  }
}

}  // namespace

CanonicalEncoding canonicalise(const char *types) {
  CanonicalEncoding result;
  if (types == nullptr) return result;
  const char *p = types;
  while (*p != '\0') {
    while (is_qualifier(*p)) ++p;
    if (*p == '\0') break;
    const char *end = skip_type(p);
    append_canonical(result.text, p, end);
    ++result.type_count;
    p = skip_digits(end);
  }
  return result;
}

}  // namespace objc::internal

// The splitting follows RFC 3986's appendix B; resolution is its section 5.2, remove_dot_segments
// included. Characters are checked component by component, as the grammar allows them.
#include "url_syntax.hpp"

#include <cstring>

namespace cf::url {
namespace {

// Checks, splits, resolves and escapes URL text, working on byte offsets rather than copies until
// a new string has to be built. Parse tests the characters and escapes of the whole text, lets
// Split cut it into ranges, and then tests each component against its own narrower rules. Resolve
// takes two texts with their ranges, picks each component from one or the other, and has Recompose
// join them. A range means something only together with the text it was cut from. The percent
// functions work on plain bytes and need no parse first.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsUnreserved(char c) { return IsAlpha(c) || IsDigit(c) || std::strchr("-._~", c) != nullptr; }
// strchr also finds a string's terminating zero, so without the first test a zero byte would count
// as a delimiter.
bool IsSubDelim(char c) { return c != '\0' && std::strchr("!$&'()*+,;=", c) != nullptr; }
bool IsGenDelim(char c) { return c != '\0' && std::strchr(":/?#[]@", c) != nullptr; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  // Needs a character IsHex accepts. Setting bit 0x20 folds upper case to lower: 'B' becomes 'b',
  // giving 11.
  return (c | 0x20) - 'a' + 10;
}

// Every character may appear in some URL, and every '%' starts an escape.
bool CharactersAllowed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2])) return false;
      i += 2;
    } else if (!IsUnreserved(c) && !IsSubDelim(c) && !IsGenDelim(c)) {
      return false;
    }
  }
  return true;
}

// Escapes were checked already, so '%' stands for one.
bool OnlyPcharsAnd(std::string_view text, const char *extra) {
  for (char c : text) {
    bool ok = IsUnreserved(c) || IsSubDelim(c) || c == '%' || c == ':' || c == '@' ||
              std::strchr(extra, c) != nullptr;
    if (!ok) return false;
  }
  return true;
}

// Split takes whatever precedes a leading ':' as the scheme, so "1a:b" is refused here and not
// reread as a path.
bool ValidScheme(std::string_view scheme) {
  if (scheme.empty() || !IsAlpha(scheme[0])) return false;
  for (char c : scheme) {
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool ValidHost(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    // At least one character must stand between the brackets, so "[]" fails. Inside them only the
    // characters are checked, not the form of the address.
    if (host.size() < 3 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2)) {
      if (!IsUnreserved(c) && !IsSubDelim(c) && c != ':') return false;
    }
    return true;
  }
  for (char c : host) {
    if (!IsUnreserved(c) && !IsSubDelim(c) && c != '%') return false;
  }
  return true;
}

// [ userinfo "@" ] host [ ":" port ]
bool ValidAuthority(std::string_view authority) {
  std::size_t at = authority.find('@');
  if (at != std::string_view::npos) {
    std::string_view userinfo = authority.substr(0, at);
    if (!OnlyPcharsAnd(userinfo, "") || userinfo.find('@') != std::string_view::npos) return false;
    // Cuts at the first '@'. A second one stays in the remainder, where the port or host check
    // refuses it, as in "u@v@h".
    authority.remove_prefix(at + 1);
  }
  std::size_t bracket = authority.rfind(']');
  std::size_t colon = authority.rfind(':');
  // Only a colon after the closing bracket starts a port: in "[::1]:80" the bracket is at 4 and
  // the colon at 5, while in "[::1]" the last colon, at 2, belongs to the address. An empty port,
  // as in "h:", passes.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    for (char c : authority.substr(colon + 1)) {
      if (!IsDigit(c)) return false;
    }
    authority = authority.substr(0, colon);
  }
  return ValidHost(authority);
}

bool ValidParts(std::string_view text, const Parts &p) {
  if (p.authority.present && !ValidAuthority(p.authority.in(text))) return false;
  std::string_view path = p.path.in(text);
  if (!OnlyPcharsAnd(path, "/")) return false;
  // Without a scheme, a ':' in the first segment would read as one.
  if (!p.scheme.present && path.substr(0, path.find('/')).find(':') != std::string_view::npos) {
    return false;
  }
  if (p.query.present && !OnlyPcharsAnd(p.query.in(text), "/?")) return false;
  return !p.fragment.present || OnlyPcharsAnd(p.fragment.in(text), "/?");
}

// The range from start up to the first of stops (or the end).
Range Until(std::string_view text, std::size_t start, const char *stops) {
  std::size_t end = text.find_first_of(stops, start);
  if (end == std::string_view::npos) end = text.size();
  return Range{start, end - start, true};
}

void Split(std::string_view text, Parts &p) {
  p = Parts{};
  std::size_t at = 0;
  std::size_t delimiter = text.find_first_of(":/?#");
  // A ':' counts only when it comes before any '/', '?' or '#', so "a/b:c" has no scheme.
  if (delimiter != std::string_view::npos && text[delimiter] == ':') {
    p.scheme = Range{0, delimiter, true};
    at = delimiter + 1;
  }
  if (text.substr(at, 2) == "//") {
    p.authority = Until(text, at + 2, "/?#");
    at = p.authority.start + p.authority.length;
  }
  p.path = Until(text, at, "?#");
  at = p.path.start + p.path.length;
  if (at < text.size() && text[at] == '?') {
    p.query = Until(text, at + 1, "#");
    at = p.query.start + p.query.length;
  }
  // Whatever is left must start with '#', since the path stops only at '?' or '#' and the query
  // only at '#'.
  if (at < text.size()) p.fragment = Range{at + 1, text.size() - at - 1, true};
}

// RFC 3986 5.2.4.
std::string RemoveDotSegments(std::string_view input) {
  std::string output;
  // Each pass shortens the input, so the loop ends. "/a/b/../c" moves "/a" and "/b" to the output,
  // then "/../c" takes "/b" off again and leaves "/c", giving "/a/c".
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      std::size_t last = output.rfind('/');
      // With no segment left to drop the output just stays empty, so "/../x" becomes "/x".
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // A segment moves with its leading slash, so the search starts past it; from 0 it would find
      // that slash, move nothing and loop forever.
      std::size_t next = input.find('/', input[0] == '/' ? 1 : 0);
      if (next == std::string_view::npos) next = input.size();
      output.append(input.substr(0, next));
      input.remove_prefix(next);
    }
  }
  return output;
}

// RFC 3986 5.2.3.
std::string Merge(std::string_view base, const Parts &b, std::string_view reference_path) {
  std::string_view base_path = b.path.in(base);
  if (b.authority.present && base_path.empty()) return "/" + std::string(reference_path);
  std::size_t slash = base_path.rfind('/');
  // Keeps the base path through its last slash: "/a/b" with "c" gives "/a/c". A base path without
  // a slash contributes nothing.
  std::string merged(slash == std::string_view::npos ? "" : base_path.substr(0, slash + 1));
  return merged + std::string(reference_path);
}

struct Target {
  std::string_view scheme, authority, query, fragment;
  bool has_scheme = false, has_authority = false, has_query = false, has_fragment = false;
  std::string path;
};

// RFC 3986 5.3.
std::string Recompose(const Target &t) {
  std::string out;
  if (t.has_scheme) out.append(t.scheme).append(":");
  if (t.has_authority) out.append("//").append(t.authority);
  out += t.path;
  if (t.has_query) out.append("?").append(t.query);
  if (t.has_fragment) out.append("#").append(t.fragment);
  return out;
}

}  // namespace

// The escape check has to come first, because the component checks accept any '%'. A failure after
// Split leaves out already overwritten, so its ranges are of use only when the answer is true.
bool Parse(std::string_view text, Parts &out) {
  if (text.empty() || !CharactersAllowed(text)) return false;
  Split(text, out);
  if (out.scheme.present && !ValidScheme(out.scheme.in(text))) return false;
  return ValidParts(text, out);
}

std::string Resolve(std::string_view base, const Parts &b, std::string_view reference,
                    const Parts &r) {
  Target t;
  // The reference's own scheme is not looked at; NewUrl drops the base when the text has one.
  t.scheme = b.scheme.in(base);
  t.has_scheme = b.scheme.present;
  std::string_view reference_path = r.path.in(reference);
  const Parts &from = r.authority.present ? r : b;
  // Chosen by the same test as the parts above, since ranges applied to the other text would cut
  // out the wrong bytes.
  std::string_view from_text = r.authority.present ? reference : base;
  t.authority = from.authority.in(from_text);
  t.has_authority = from.authority.present;
  if (r.authority.present || reference_path.starts_with("/")) {
    t.path = RemoveDotSegments(reference_path);
  } else if (reference_path.empty()) {
    t.path = std::string(b.path.in(base));
  } else {
    t.path = RemoveDotSegments(Merge(base, b, reference_path));
  }
  bool keep_base_query = !r.authority.present && reference_path.empty() && !r.query.present;
  const Parts &query_from = keep_base_query ? b : r;
  t.query = query_from.query.in(keep_base_query ? base : reference);
  t.has_query = query_from.query.present;
  t.fragment = r.fragment.in(reference);
  t.has_fragment = r.fragment.present;
  return Recompose(t);
}

std::string PercentEncode(std::string_view bytes, bool keep_slash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    if (IsUnreserved(c) || (keep_slash && c == '/')) {
      out += c;
    } else {
      // A plain char may be signed, and a byte such as 0xE9 would then shift to a negative index.
      // A '%' is escaped as well, so encoding text twice turns "%20" into "%2520".
      auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hexadecimal digits is copied as it stands. "%2F" gives 2 * 16 + 15 = 47, a
    // '/'. Decoded bytes are not looked at again, so "%2541" becomes "%41".
    if (text[i] == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsFileScheme(std::string_view scheme) {
  if (scheme.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    // Bit 0x20 folds 'F' to 'f'; the length test above keeps both indexes in range.
    if ((scheme[i] | 0x20) != "file"[i]) return false;
  }
  return true;
}

}  // namespace cf::url

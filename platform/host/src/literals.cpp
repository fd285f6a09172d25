// Literal values in declarations: parameter defaults and constant values.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/declaration.hpp"
#include "internal/literals.hpp"

namespace host {
namespace detail {
namespace {

bool all_of(std::string_view text, int (*pred)(int)) {
  // Empty text fails, so a lone "-" is no number once its sign has been removed.
  if (text.empty()) return false;
  for (char c : text) {
    // The character functions accept only unsigned char values or EOF; a plain char above 127
    // could be negative.
    if (!pred(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Takes digits already checked for the base, without sign or prefix. Decimal stops at 2147483647,
// or 2147483648 after a minus; other bases may fill all 32 bits, so &hFFFFFFFF passes.
bool fits_int32(std::string_view digits, int base, bool negative) {
  // strtoull sets errno on overflow but does not clear it on success, so an older error would
  // otherwise refuse good digits.
  errno = 0;
  std::string copy(digits);
  char *end = nullptr;
  unsigned long long v = std::strtoull(copy.c_str(), &end, base);
  if (errno != 0 || *end != '\0') return false;
  unsigned long long limit =
      base == 10 ? (negative ? 2147483648ull : 2147483647ull) : 0xFFFFFFFFull;
  return v <= limit;
}

int is_octal_digit(int c) { return c >= '0' && c <= '7'; }
int is_binary_digit(int c) { return c == '0' || c == '1'; }

}  // namespace

bool is_integer_literal(std::string_view text) {
  // A bare "&h" is too short for this branch and fails below, since '&' is not a digit. A sign
  // before the prefix, as in "-&hFF", fails there too.
  if (text.size() > 2 && text[0] == '&') {
    std::string_view digits = text.substr(2);
    switch (std::tolower(static_cast<unsigned char>(text[1]))) {
      case 'h':
        return all_of(digits, std::isxdigit) && fits_int32(digits, 16, false);
      case 'o':
        return all_of(digits, is_octal_digit) && fits_int32(digits, 8, false);
      case 'b':
        return all_of(digits, is_binary_digit) && fits_int32(digits, 2, false);
      default:
        return false;
    }
  }
  // The sign is noted before it is removed because it changes the limit: "-2147483648" passes and
  // "+2147483648" does not.
  bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  return all_of(text, std::isdigit) && fits_int32(text, 10, negative);
}

bool is_number_literal(std::string_view text) {
  if (is_integer_literal(text)) return true;
  // Keeps out forms that strtod would accept but the language does not list, such as "inf", "nan",
  // hexadecimal and leading blanks.
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos) {
    return false;
  }
  std::string copy(text);
  char *end = nullptr;
  std::strtod(copy.c_str(), &end);
  // The whole text must be used: for "1.5e" strtod stops at the "e", so it is refused.
  return end != copy.c_str() && *end == '\0';
}

bool is_boolean_literal(std::string_view text) {
  return same_name(text, "true") || same_name(text, "false");
}

// "..." with embedded quotes doubled, as the host language writes them.
bool is_string_literal(std::string_view text) {
  // The length test stops a single quote mark from counting as both the opening and the closing
  // one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  std::string_view inner = text.substr(1, text.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] != '"') continue;
    // A quote inside must be followed by another, and the pair is stepped over together: "a""b"
    // passes and "a"b" fails.
    if (i + 1 == inner.size() || inner[i + 1] != '"') return false;
    ++i;
  }
  return true;
}

// Call only with text that is_string_literal accepts; anything shorter than two characters would
// make the length wrap around. For "a""b" the loop keeps a, one quote and b.
std::string string_literal_text(std::string_view literal) {
  std::string out;
  std::string_view inner = literal.substr(1, literal.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    if (inner[i] == '"') ++i;
  }
  return out;
}

}  // namespace detail

bool literal_fits(std::string_view literal, const TypeRef &type) {
  // Arrays have no literal but nil, whatever their element type, so this comes before the switch
  // on kind.
  if (type.array) return same_name(literal, "nil");
  switch (type.kind) {
    case TypeKind::Integer:
      return detail::is_integer_literal(literal);
    case TypeKind::Double:
      return detail::is_number_literal(literal);
    case TypeKind::Boolean:
      return detail::is_boolean_literal(literal);
    case TypeKind::String:
      return detail::is_string_literal(literal);
    default:
      return same_name(literal, "nil");
  }
}

}  // namespace host

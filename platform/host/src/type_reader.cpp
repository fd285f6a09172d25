/*
 * Reads a host-language type, a word with an optional "()" after it, into a TypeRef. read_type
 * works in the middle of a longer declaration and leaves what follows to its caller, while
 * parse_type requires the text to end after the type. Errors come back as failed Parsed values
 * that carry the cursor's message. Words are matched through same_name, which ignores case.
 */
#include <array>
#include <cctype>

#include "internal/type_reader.hpp"

namespace host::detail {
namespace {

struct BuiltIn {
  std::string_view name;
  TypeKind kind;
};
constexpr std::array<BuiltIn, 7> kBuiltIns{{{"Integer", TypeKind::Integer},
                                            {"Double", TypeKind::Double},
                                            {"Boolean", TypeKind::Boolean},
                                            {"String", TypeKind::String},
                                            {"Picture", TypeKind::Picture},
                                            {"FolderItem", TypeKind::FolderItem},
                                            {"Variant", TypeKind::Variant}}};

// Host-language types whose values this host cannot pass: accepting them as class names
// would make the host pass a handle where the bundle expects a number or a structure.
constexpr std::array<std::string_view, 20> kNotServed{
    "Single",  "Color",   "Int8",     "Int16", "Int32", "Int64",   "UInt8",
    "UInt16",  "UInt32",  "UInt64",   "Byte",  "Short", "Ptr",     "CString",
    "PString", "WString", "Currency", "Text",  "Auto",  "Delegate"};

// Words that can't stand as a type name. Without this list read_type would take "ByRef" as a class
// called ByRef.
constexpr std::array<std::string_view, 8> kKeywords{"as",         "byval",   "byref",   "optional",
                                                    "paramarray", "assigns", "extends", "nil"};

bool is_not_served(std::string_view word) {
  for (std::string_view n : kNotServed) {
    if (same_name(word, n)) return true;
  }
  return false;
}

// A built-in gets the table's spelling, so "INTEGER" becomes Integer. Any other word becomes an
// Object type under the name as written, with no check that such a class exists; unwanted words
// must be refused before this call.
TypeRef type_named(std::string_view word) {
  for (const BuiltIn &b : kBuiltIns) {
    if (same_name(word, b.name)) return TypeRef{b.kind, std::string(b.name), false};
  }
  return TypeRef{TypeKind::Object, std::string(word), false};
}

}  // namespace

bool is_reserved_word(std::string_view word) {
  for (std::string_view k : kKeywords) {
    if (same_name(word, k)) return true;
  }
  return false;
}

Parsed<TypeRef> read_type(TextCursor &in) {
  std::string_view word = in.identifier();
  if (word.empty()) return Parsed<TypeRef>::fail(in.error("expected a type"));
  // Both refusals have to come before type_named, which accepts every word.
  if (is_reserved_word(word)) {
    return Parsed<TypeRef>::fail(in.error("'" + std::string(word) + "' is not a type"));
  }
  if (is_not_served(word)) {
    return Parsed<TypeRef>::fail(
        in.error("type '" + std::string(word) + "' is not served by this host"));
  }
  TypeRef type = type_named(word);
  // The parentheses must be empty, though blanks may stand before or between them: "Integer ( )"
  // is an array of Integer, while "Integer(5)" fails at the 5.
  if (in.take('(')) {
    if (!in.take(')')) return Parsed<TypeRef>::fail(in.error("expected ')' after '('"));
    type.array = true;
  }
  return Parsed<TypeRef>::ok(std::move(type));
}

}  // namespace host::detail

namespace host {

// The length test comes first, so the loop can index both views with one counter. Case is folded
// byte by byte with tolower.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string TypeRef::spelled() const { return array ? name + "()" : name; }

Parsed<TypeRef> parse_type(std::string_view text) {
  detail::TextCursor in(text);
  Parsed<TypeRef> type = detail::read_type(in);
  // at_end skips blanks first, so trailing blanks are accepted and the error column points at the
  // first stray character: "Integer() x" reports 'x' at column 11.
  if (type && !in.at_end()) {
    return Parsed<TypeRef>::fail(in.error("unexpected " + in.rest_for_message()));
  }
  return type;
}

}  // namespace host

// Declarations in the host language, as bundles write them in their method, property and
// constant records: "name(arg as type = default, ...) as type", "Name = value". The host parses
// every declaration at registration; calls are checked against the parsed form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/export.hpp"

namespace host {

// The value types the host passes. Every name that is not one of the built-in types is a
// class name (TypeKind::Object); the class need not be registered yet.
enum class TypeKind { Integer, Double, Boolean, String, Picture, FolderItem, Variant, Object };

struct TypeRef {
  TypeKind kind = TypeKind::Integer;
  std::string name;    // canonical spelling for built-in types ("Integer"), as written for classes
  bool array = false;  // "NSImageRepQVX()"
  // The host-language spelling: "Integer", "NSImageRepQVX()".
  HOST_API std::string spelled() const;
  bool operator==(const TypeRef &) const = default;
};

struct Parameter {
  std::string name;
  TypeRef type;
  std::optional<std::string> default_text;  // "nil" for "mask as picture=nil"
};

struct Declaration {
  std::string text;  // exactly as the record gives it
  std::string name;
  bool has_parens = false;
  std::vector<Parameter> params;
  std::optional<TypeRef> result;
};

// A constant: "NSImageRepMatchesDevice = 0", "Name as String = \"text\"". Without a type, the
// type follows from the value (Integer, Double, Boolean or String).
struct ConstantDeclaration {
  std::string text;
  std::string name;
  TypeRef type;
  std::string value;  // the literal as written; strings keep their quotes
};

// The outcome of a parse: the value, or a message that names what is wrong and where.
template <class T>
class Parsed {
 public:
  static Parsed ok(T value) { return Parsed(std::move(value), {}); }
  static Parsed fail(std::string message) { return Parsed(std::nullopt, std::move(message)); }
  explicit operator bool() const { return value_.has_value(); }
  const T &operator*() const { return *value_; }
  const T *operator->() const { return &*value_; }
  const std::string &error() const { return error_; }

 private:
  Parsed(std::optional<T> value, std::string error)
      : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

HOST_API Parsed<Declaration> parse_declaration(std::string_view text);
HOST_API Parsed<TypeRef> parse_type(std::string_view text);
HOST_API Parsed<ConstantDeclaration> parse_constant(std::string_view text);

// True when `literal` is a valid value of `type`: nil for pictures, folder items, variants and
// objects; integers (decimal or &h hex) for Integer; numbers for Double; true or false for
// Boolean; a quoted string for String.
HOST_API bool literal_fits(std::string_view literal, const TypeRef &type);

// Case-insensitive equality, as the host language compares names.
HOST_API bool same_name(std::string_view a, std::string_view b);

}  // namespace host

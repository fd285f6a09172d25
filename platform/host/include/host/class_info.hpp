// What the host keeps of each registered class: the record's 25 words as read, and every
// row of its method, shared method, property and constant tables in parsed form. Class
// information lives for the process, as the records it was read from do.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/declaration.hpp"
#include "host/export.hpp"
#include "rb/plugin_abi.h"

namespace host {

struct MethodRow {
  Declaration declaration;
  void *function = nullptr;  // the method, or the getter of an assignable row
  void *setter = nullptr;    // nil for a plain method
  uint32_t flags = 0;        // kept as the record gives it
  bool shared = false;
  std::size_t row = 0;  // 1-based position in its table
  // A row with a setter: the getter takes the receiver only, the setter the receiver and value.
  bool assignable() const { return setter != nullptr; }
};

// A property. A REAL_FIELD_ACCESS getter or setter means the host serves that side itself
// from the instance data at byte offset `param`; a function is called as
// getter(object, param) and setter(object, param, value).
struct PropertyInfo {
  std::string group;
  std::string name;
  TypeRef type;
  uint32_t flags = 0;
  void *getter = nullptr;
  void *setter = nullptr;
  int32_t param = 0;
  std::size_t row = 0;
  bool readable() const { return getter != nullptr; }
  bool writable() const { return setter != nullptr; }
  bool field_read() const { return getter == REAL_FIELD_ACCESS; }
  bool field_write() const { return setter == REAL_FIELD_ACCESS; }
};

struct ConstantInfo {
  ConstantDeclaration declaration;
  std::size_t row = 0;
  const std::string &name() const { return declaration.name; }
};

struct ClassInfo {
  static constexpr std::size_t kRecordWords = 25;

  std::string name;
  std::string bundle;  // path of the bundle that registered it; empty when registered directly
  const REALclassDefinition *record = nullptr;
  std::array<uint32_t, kRecordWords> words{};  // as read, with word 5 as the host wrote it
  std::vector<MethodRow> methods;
  std::vector<MethodRow> shared_methods;
  std::vector<PropertyInfo> properties;
  std::vector<ConstantInfo> constants;

  // Word n of the record, counted from 1 as the host's documentation counts them.
  uint32_t word(std::size_t n) const { return words.at(n - 1); }
  uint32_t data_size() const { return record->dataSize; }

  // Rows whose declaration text is `declaration` (compared case-insensitively), or nil.
  HOST_API const MethodRow *find_method(std::string_view declaration) const;
  HOST_API const MethodRow *find_shared(std::string_view declaration) const;
  HOST_API const PropertyInfo *find_property(std::string_view name) const;
  HOST_API const ConstantInfo *find_constant(std::string_view name) const;
};

}  // namespace host

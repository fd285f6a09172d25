// Reading a class record: every word of the 25-word layout, then each table row parsed and
// checked, so that a record the host cannot serve is refused at registration with a message
// naming the row, instead of failing later in a call.
#include <set>

#include "internal/classes.hpp"
#include "internal/diagnostics.hpp"
#include "internal/text_cursor.hpp"

namespace host::detail {
namespace {

constexpr uint32_t kClassFormat = REAL_CLASS_FORMAT;
// Instance data beyond this is a bundle's mistake (a pointer or a negative size in word 4).
constexpr uint32_t kMaxDataSize = 1u << 20;

// Holds only where pointers are four bytes wide: 25 words are then 100 bytes, and the word copy in
// read_class_record covers the record exactly.
static_assert(sizeof(REALclassDefinition) == ClassInfo::kRecordWords * sizeof(uint32_t),
              "class records are 25 words");

// Names within one table are unique, compared as the host language compares them.
bool first_use(std::set<std::string> &seen, std::string_view name) {
  return seen.insert(lowercase(name)).second;
}

std::string row_text(const char *table, std::size_t row) {
  return std::string(table) + " row " + std::to_string(row);
}

// A row with a setter is an assignable value whose function is its getter, so it needs a type and
// takes no parameter list: "title as String" may have a setter, "title() as String" may not. An
// empty answer means no problem.
std::string check_method(const REALmethodDefinition &def, const Declaration &decl, bool shared) {
  if (def.function == nullptr) return "no function";
  if (def.setter != nullptr && shared) return "a shared row has no setter";
  if (def.setter != nullptr && (decl.has_parens || !decl.result)) {
    return "a row with a setter is declared \"name as type\"";
  }
  return {};
}

// Stops at the first bad row and answers its message; rows added before it stay in `rows`, which
// is dropped with the refused class. A nil table is accepted when its count is 0.
std::string read_methods(const REALmethodDefinition *table, uint32_t count, bool shared,
                         std::vector<MethodRow> &rows) {
  const char *what = shared ? "shared method" : "method";
  if (table == nullptr && count > 0) return std::string(what) + " table is nil";
  std::set<std::string> seen;
  for (uint32_t i = 0; i < count; ++i) {
    const REALmethodDefinition &def = table[i];
    std::string row = row_text(what, i + 1);
    if (def.declaration == nullptr) return row + ": no declaration";
    Parsed<Declaration> decl = parse_declaration(def.declaration);
    if (!decl) return row + ": " + decl.error();
    row += " \"" + decl->text + "\"";
    if (std::string problem = check_method(def, *decl, shared); !problem.empty()) {
      return row + ": " + problem;
    }
    // The whole declaration is the key, so two rows may share a name if their parameters differ.
    if (!first_use(seen, decl->text)) return row + ": declared twice";
    rows.push_back(MethodRow{*decl, def.function, def.setter, def.flags, shared, i + 1});
  }
  return {};
}

// 0 marks a type that cannot be served from instance data. Arrays are tested first, so that an
// array of Integer is not taken for an Integer field.
std::size_t field_size(const TypeRef &type) {
  if (type.array) return 0;
  switch (type.kind) {
    case TypeKind::Integer:
      return sizeof(int32_t);
    case TypeKind::Double:
      return sizeof(double);
    case TypeKind::Boolean:
      return sizeof(RBBoolean);
    case TypeKind::String:
      return sizeof(REALstring);
    default:
      return 0;
  }
}

// A side served from the instance data needs a field type and a field inside the data.
std::string check_property(const PropertyInfo &p, uint32_t data_size) {
  if (!p.readable() && !p.writable()) return "no getter and no setter";
  // When neither side is a field, `param` is just a value handed to the functions, so its range is
  // not checked.
  if (!p.field_read() && !p.field_write()) return {};
  std::size_t size = field_size(p.type);
  if (size == 0) return "the host serves no " + p.type.spelled() + " field";
  // The negative test must come first: -1 widened to 64 bits, plus 4, would wrap to 3 and pass. In
  // 16 bytes of data an Integer at offset 12 ends at 16 and fits, while a Double there would end
  // at 20 and is refused.
  if (p.param < 0 || static_cast<uint64_t>(p.param) + size > data_size) {
    return "field at offset " + std::to_string(p.param) + " is outside the " +
           std::to_string(data_size) + " bytes of instance data";
  }
  return {};
}

std::string read_properties(const REALclassDefinition &record, std::vector<PropertyInfo> &rows) {
  if (record.properties == nullptr && record.propertyCount > 0) return "property table is nil";
  std::set<std::string> seen;
  for (uint32_t i = 0; i < record.propertyCount; ++i) {
    const REALpropertyDefinition &def = record.properties[i];
    std::string row = row_text("property", i + 1);
    // The name is checked before it joins the row text, so that later messages can quote it.
    if (def.name == nullptr || !is_identifier(def.name)) return row + ": no valid name";
    row += " \"" + std::string(def.name) + "\"";
    if (def.type == nullptr) return row + ": no type";
    Parsed<TypeRef> type = parse_type(def.type);
    if (!type) return row + ": " + type.error();
    PropertyInfo info{def.group ? def.group : "",
                      def.name,
                      *type,
                      def.flags,
                      def.getter,
                      def.setter,
                      def.param,
                      i + 1};
    if (std::string problem = check_property(info, record.dataSize); !problem.empty()) {
      return row + ": " + problem;
    }
    // Must come before the push below, which moves the name out of info.
    if (!first_use(seen, info.name)) return row + ": name used twice";
    rows.push_back(std::move(info));
  }
  return {};
}

std::string read_constants(const REALclassDefinition &record, std::vector<ConstantInfo> &rows) {
  if (record.constants == nullptr && record.constantCount > 0) return "constant table is nil";
  std::set<std::string> seen;
  for (uint32_t i = 0; i < record.constantCount; ++i) {
    const REALconstantDefinition &def = record.constants[i];
    std::string row = row_text("constant", i + 1);
    if (def.declaration == nullptr) return row + ": no declaration";
    Parsed<ConstantDeclaration> decl = parse_constant(def.declaration);
    if (!decl) return row + ": " + decl.error();
    // Only the name counts here: a second constant of the same name is refused even if its value
    // differs.
    if (!first_use(seen, decl->name)) return row + " \"" + decl->text + "\": name used twice";
    rows.push_back(ConstantInfo{*decl, i + 1});
  }
  return {};
}

// The format is tested first, since the other words have their known meaning only in the format
// this host reads. Instance data of exactly 1048576 bytes still passes.
std::string check_words(const REALclassDefinition &record) {
  if (record.format != kClassFormat) {
    return "record format " + std::to_string(record.format) + " (word 1); this host reads format " +
           std::to_string(kClassFormat);
  }
  if (record.superName != nullptr) {
    return "superclass \"" + std::string(record.superName) +
           "\" (word 3); this host has no class inheritance";
  }
  if (record.dataSize > kMaxDataSize) {
    return "instance data of " + std::to_string(record.dataSize) + " bytes (word 4)";
  }
  return {};
}

// Each step runs only while no problem has been found, so the first one is the one reported.
// check_words goes first, so the tables of a record in another format are not walked, and the data
// size is bounded before fields are checked against it.
std::string read_tables(const REALclassDefinition &record, ClassInfo &info) {
  std::string problem = check_words(record);
  if (problem.empty())
    problem = read_methods(record.methods, record.methodCount, false, info.methods);
  if (problem.empty()) {
    problem =
        read_methods(record.sharedMethods, record.sharedMethodCount, true, info.shared_methods);
  }
  if (problem.empty()) problem = read_properties(record, info.properties);
  if (problem.empty()) problem = read_constants(record, info.constants);
  return problem;
}

}  // namespace

Parsed<ClassInfo> read_class_record(const REALclassDefinition *record) {
  if (record == nullptr) return Parsed<ClassInfo>::fail("a nil class record refused");
  // Tested ahead of the tables because every later refusal quotes the class name; here the
  // record's address has to identify it.
  if (record->name == nullptr || !is_identifier(record->name)) {
    return Parsed<ClassInfo>::fail("class record at " + address_text(record) +
                                   " refused: no valid class name (word 2)");
  }
  ClassInfo info;
  info.name = record->name;
  // The record is kept by address, so it must stay in place as long as this pointer is used;
  // `words` is a copy, which later writes to the record do not reach.
  info.record = record;
  const auto *words = reinterpret_cast<const uint32_t *>(record);
  for (std::size_t i = 0; i < ClassInfo::kRecordWords; ++i) info.words[i] = words[i];
  // One bad row refuses the whole class: the partly filled info is dropped and only the message
  // goes back.
  if (std::string problem = read_tables(*record, info); !problem.empty()) {
    return Parsed<ClassInfo>::fail("class \"" + info.name + "\" refused: " + problem);
  }
  return Parsed<ClassInfo>::ok(std::move(info));
}

}  // namespace host::detail

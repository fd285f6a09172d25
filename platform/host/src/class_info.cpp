/*
 * Looks up the rows of a class by walking its tables in order and comparing with same_name; the
 * pointer returned leads into the ClassInfo's own vectors, and nil means that no row matches.
 */
#include "host/class_info.hpp"

namespace host {
namespace {

// Compares the whole declaration, not the bare name, so rows that share a name but differ in
// parameters stay apart.
const MethodRow *find_row(const std::vector<MethodRow> &rows, std::string_view declaration) {
  for (const MethodRow &row : rows) {
    if (same_name(row.declaration.text, declaration)) return &row;
  }
  return nullptr;
}

}  // namespace

const MethodRow *ClassInfo::find_method(std::string_view declaration) const {
  return find_row(methods, declaration);
}

const MethodRow *ClassInfo::find_shared(std::string_view declaration) const {
  return find_row(shared_methods, declaration);
}

const PropertyInfo *ClassInfo::find_property(std::string_view property) const {
  for (const PropertyInfo &p : properties) {
    if (same_name(p.name, property)) return &p;
  }
  return nullptr;
}

const ConstantInfo *ClassInfo::find_constant(std::string_view constant) const {
  for (const ConstantInfo &c : constants) {
    if (same_name(c.name(), constant)) return &c;
  }
  return nullptr;
}

}  // namespace host

// REALLoadObjectMethod: a method of a live object's class found by its signature. The host
// language finds a method by name, parameter types and result type; the parameter names and
// the spacing of the declaration do not matter.
#include "internal/diagnostics.hpp"
#include "internal/entries.hpp"
#include "internal/objects.hpp"

namespace host::detail {
namespace {

bool same_type(const TypeRef &a, const TypeRef &b) {
  return a.kind == b.kind && a.array == b.array && same_name(a.name, b.name);
}

bool same_signature(const Declaration &a, const Declaration &b) {
  if (!same_name(a.name, b.name) || a.params.size() != b.params.size()) return false;
  if (a.result.has_value() != b.result.has_value()) return false;
  if (a.result && !same_type(*a.result, *b.result)) return false;
  for (std::size_t i = 0; i < a.params.size(); ++i) {
    if (!same_type(a.params[i].type, b.params[i].type)) return false;
  }
  return true;
}

}  // namespace
}  // namespace host::detail

namespace host::entries {

void *REALLoadObjectMethod(REALobject object, const char *declaration) {
  detail::ObjectHeader *header = detail::live_header(object);
  if (header == nullptr) {
    if (object != nullptr) {
      detail::warn("REALLoadObjectMethod on " + detail::address_text(object) +
                   ", which is not a live host object: nil");
    }
    return nullptr;
  }
  if (declaration == nullptr) return nullptr;
  Parsed<Declaration> wanted = parse_declaration(declaration);
  if (!wanted) return nullptr;
  for (const MethodRow &row : header->cls->methods) {
    if (detail::same_signature(row.declaration, *wanted)) return row.function;
  }
  return nullptr;
}

}  // namespace host::entries

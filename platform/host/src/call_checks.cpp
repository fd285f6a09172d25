// Checks of a typed call against the row's declaration, before anything is called: a slip
// between the C++ types and the declared types would otherwise pass garbage to the bundle.
#include <stdexcept>

#include "host/call_traits.hpp"
#include "internal/objects.hpp"

namespace host::detail {
namespace {

const char *kind_name(CallKind kind) {
  switch (kind) {
    case CallKind::Void:
      return "void";
    case CallKind::Integer:
      return "int32_t";
    case CallKind::Double:
      return "double";
    case CallKind::Boolean:
      return "bool";
    case CallKind::String:
      return "a string";
    case CallKind::Object:
      return "an object";
    case CallKind::Picture:
      return "a picture";
    case CallKind::FolderItem:
      return "a folder item";
    case CallKind::Array:
      return "an array";
    case CallKind::Nil:
      return "nullptr";
  }
  return "?";
}

// The array flag is tested first, so an array type is passed as an array whatever its element
// kind. Kinds without a case of their own are passed as objects.
CallKind kind_for(const TypeRef &type) {
  if (type.array) return CallKind::Array;
  switch (type.kind) {
    case TypeKind::Integer:
      return CallKind::Integer;
    case TypeKind::Double:
      return CallKind::Double;
    case TypeKind::Boolean:
      return CallKind::Boolean;
    case TypeKind::String:
      return CallKind::String;
    case TypeKind::Picture:
      return CallKind::Picture;
    case TypeKind::FolderItem:
      return CallKind::FolderItem;
    default:
      return CallKind::Object;
  }
}

// Failed checks end here as a std::logic_error quoting the declaration, so the check functions
// need no return value.
[[noreturn]] void mismatch(const MethodRow &row, const std::string &what) {
  throw std::logic_error("call of \"" + row.declaration.text + "\": " + what);
}

// Numbers and Booleans have no nil; everything else takes nullptr.
bool accepts(const TypeRef &type, CallKind given) {
  CallKind wanted = kind_for(type);
  if (given == CallKind::Nil) {
    return wanted != CallKind::Integer && wanted != CallKind::Double && wanted != CallKind::Boolean;
  }
  // The kinds must be equal, with no conversion: an int32_t given for a Double is refused.
  return given == wanted;
}

// A nil handle passes as an absent object. Liveness is tested before the class is read from the
// header. Class names are compared only when the declared kind is Object; for another declared
// kind, being live is enough.
void check_object(const MethodRow &row, const TypeRef &type, const void *object,
                  const std::string &what) {
  if (object == nullptr) return;
  ObjectHeader *header = live_header(object);
  if (header == nullptr) mismatch(row, what + " is not a live host object");
  if (type.kind == TypeKind::Object && !same_name(header->cls->name, type.name)) {
    mismatch(row, what + " is a " + header->cls->name + ", not a " + type.name);
  }
}

// The index must lie within the declared parameters, which check_call ensures by comparing the
// counts first. Index 0 is reported as argument 1.
void check_argument(const MethodRow &row, std::size_t index, ArgCheck arg) {
  const Parameter &param = row.declaration.params[index];
  std::string what = "argument " + std::to_string(index + 1) + " (" + param.name + " as " +
                     param.type.spelled() + ")";
  if (!accepts(param.type, arg.kind)) mismatch(row, what + " given as " + kind_name(arg.kind));
  if (arg.kind == CallKind::Object) check_object(row, param.type, arg.object, what);
}

}  // namespace

// Throws at the first mismatch, in the order count, arguments, result; returning at all means that
// the call fits the row.
void check_call(const MethodRow &row, CallKind result, std::initializer_list<ArgCheck> args) {
  const Declaration &decl = row.declaration;
  if (args.size() != decl.params.size()) {
    mismatch(row, "declared with " + std::to_string(decl.params.size()) +
                      " arguments, called with " + std::to_string(args.size()));
  }
  for (std::size_t i = 0; i < args.size(); ++i) check_argument(row, i, args.begin()[i]);
  // A declaration without a result counts as Void. The comparison is exact: a call that expects
  // nothing from a row declared to give a value is refused, just as one expecting a value from a
  // Void row is.
  CallKind declared = decl.result ? kind_for(*decl.result) : CallKind::Void;
  if (result != declared) {
    mismatch(row, std::string("the result is ") + kind_name(declared) + ", the call expects " +
                      kind_name(result));
  }
}

// The row must declare a result, which is dereferenced unchecked; check_method refuses rows that
// have a setter but no result. The value is held to the same type that the getter gives.
void check_assign(const MethodRow &row, ArgCheck value) {
  const TypeRef &type = *row.declaration.result;
  std::string what = "the assigned value (" + type.spelled() + ")";
  if (!accepts(type, value.kind)) mismatch(row, what + " given as " + kind_name(value.kind));
  if (value.kind == CallKind::Object) check_object(row, type, value.object, what);
}

}  // namespace host::detail

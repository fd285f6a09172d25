// Calls whose values are known only at run time, built with libffi for the platform's C
// calling convention (cdecl on i386): a row's declaration gives the argument and result types.
#include <ffi.h>

#include <stdexcept>

#include "host/host.hpp"
#include "internal/objects.hpp"

namespace host {
namespace {

// Storage for one argument. libffi reads it through a pointer, as the type ffi_type_for names, so
// slot_for must fill the member that belongs to that type.
union Slot {
  int32_t integer;
  double number;
  RBBoolean boolean;
  void *pointer;
};

// Arrays are decided first because kind then describes the elements: an array of Integer travels
// as a pointer, not as a 32-bit number. Kinds without a case of their own, such as String and
// Picture, are pointers as well.
ffi_type *ffi_type_for(const TypeRef &type) {
  if (type.array) return &ffi_type_pointer;
  switch (type.kind) {
    case TypeKind::Integer:
      return &ffi_type_sint32;
    case TypeKind::Double:
      return &ffi_type_double;
    case TypeKind::Boolean:
      return &ffi_type_uint8;
    default:
      return &ffi_type_pointer;
  }
}

// Goes by what the Value holds, not by the declared type; value_fits has to have matched the two
// beforehand. Strings, objects and arrays give only their bare pointer, so the Value must outlive
// the call.
Slot slot_for(const Value &value) {
  Slot slot{};
  std::visit(
      [&](const auto &v) {
        using T = std::decay_t<decltype(v)>;
        // The branches are chosen at compile time for each alternative of Value, so the last one
        // has to compile only for the alternatives not named above it, which are stored as
        // pointers directly.
        if constexpr (std::is_same_v<T, int32_t>)
          slot.integer = v;
        else if constexpr (std::is_same_v<T, double>)
          slot.number = v;
        else if constexpr (std::is_same_v<T, bool>)
          slot.boolean = v ? 1 : 0;
        else if constexpr (std::is_same_v<T, String> || std::is_same_v<T, Object> ||
                           std::is_same_v<T, Array>)
          slot.pointer = v.get();
        else if constexpr (std::is_same_v<T, std::monostate>)
          slot.pointer = nullptr;
        else
          slot.pointer = v;
      },
      value);
  return slot;
}

// libffi widens integer results narrower than a register to a full ffi_arg, so the buffer must be
// at least that large. value_of reads Integer and Boolean from word and narrows them again.
union Returned {
  ffi_arg word;
  double number;
  void *pointer;
};

// Results that are objects, strings or arrays carry the reference the bundle handed over.
Value value_of(const std::optional<TypeRef> &type, const Returned &r) {
  if (!type) return std::monostate{};
  if (type->array) return Array::adopt(static_cast<REALarray>(r.pointer));
  switch (type->kind) {
    case TypeKind::Integer:
      return static_cast<int32_t>(r.word);
    case TypeKind::Double:
      return r.number;
    case TypeKind::Boolean:
      return static_cast<RBBoolean>(r.word) != 0;
    case TypeKind::String:
      return String::adopt(static_cast<REALstring>(r.pointer));
    case TypeKind::Picture:
      return static_cast<REALpicture>(r.pointer);
    case TypeKind::FolderItem:
      return static_cast<REALfolderItem>(r.pointer);
    default:
      if (r.pointer == nullptr) return std::monostate{};  // nil is monostate, as for arguments
      return Object::adopt(static_cast<REALobject>(r.pointer));
  }
}

// What call_ffi needs to know of a call. With receiver set, the object goes as an extra first
// pointer that params does not list.
struct Signature {
  bool receiver;
  std::vector<TypeRef> params;
  std::optional<TypeRef> result;
};

// Expects one entry in sig.params for each argument, already checked to fit; neither is tested
// here. The types, slots and pointers are built in the same order, receiver first.
Value call_ffi(void *function, const Signature &sig, REALobject receiver,
               const std::vector<Value> &args) {
  std::vector<ffi_type *> types;
  std::vector<Slot> slots;
  slots.reserve(args.size() + 1);
  if (sig.receiver) {
    types.push_back(&ffi_type_pointer);
    slots.push_back(Slot{.pointer = receiver});
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    types.push_back(ffi_type_for(sig.params[i]));
    slots.push_back(slot_for(args[i]));
  }
  std::vector<void *> values;
  // Addresses are taken only once slots is complete, because a vector that grows may move its
  // elements.
  for (Slot &slot : slots) values.push_back(&slot);
  ffi_cif cif;
  ffi_type *result = sig.result ? ffi_type_for(*sig.result) : &ffi_type_void;
  // The prepared cif keeps pointing at the types array, which therefore has to live until ffi_call
  // is done.
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(types.size()), result,
                   types.data()) != FFI_OK) {
    throw std::logic_error("libffi cannot describe the call");
  }
  Returned returned{};
  ffi_call(&cif, FFI_FN(function), &returned, values.data());
  return value_of(sig.result, returned);
}

// Never returns, so the code after a failed check can rely on the condition it tested.
[[noreturn]] void refuse(const MethodRow &row, const std::string &what) {
  throw std::logic_error("call of \"" + row.declaration.text + "\": " + what);
}

// Missing trailing arguments take their declared defaults; every value must fit its type.
std::vector<Value> complete_arguments(const MethodRow &row, std::vector<Value> args) {
  const std::vector<Parameter> &params = row.declaration.params;
  if (args.size() > params.size()) {
    refuse(row, "declared with " + std::to_string(params.size()) + " arguments, called with " +
                    std::to_string(args.size()));
  }
  // Starts at the first argument not given: with three parameters and one argument, it fills
  // positions 1 and 2. A gap in the middle cannot be expressed.
  for (std::size_t i = args.size(); i < params.size(); ++i) {
    if (!params[i].default_text) refuse(row, "no value for argument " + params[i].name);
    args.push_back(value_from_literal(*params[i].default_text, params[i].type));
  }
  // Runs over the defaults too, so what reaches slot_for has been checked whichever way it came.
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (!value_fits(args[i], params[i].type)) {
      refuse(row, "argument " + params[i].name + " (" + params[i].type.spelled() + ") given " +
                      describe(args[i]));
    }
  }
  return args;
}

// A shared row has no receiver; any other row passes the object first.
Signature signature_of(const MethodRow &row) {
  Signature sig{!row.shared, {}, row.declaration.result};
  for (const Parameter &p : row.declaration.params) sig.params.push_back(p.type);
  return sig;
}

}  // namespace

// The row is looked up through the receiver itself, and invoke_row then checks receiver and row
// again, since it also accepts rows found elsewhere.
Value Host::invoke(const Object &receiver, std::string_view declaration, std::vector<Value> args) {
  return invoke_row(receiver.get(), method_row(receiver.get(), declaration), std::move(args));
}

Value Host::invoke_shared(std::string_view class_name, std::string_view declaration,
                          std::vector<Value> args) {
  return invoke_row(nullptr, shared_row(class_name, declaration), std::move(args));
}

// All checks and defaults come before call_ffi, so a refused call never enters the bundle's
// function. A shared row skips the receiver checks.
Value Host::invoke_row(REALobject receiver, const MethodRow &row, std::vector<Value> args) {
  if (!row.shared) {
    detail::ObjectHeader *header = detail::live_header(receiver);
    if (header == nullptr) refuse(row, "the receiver is not a live host object");
    // Compares addresses, not texts: a row with the same declaration in another class is refused,
    // as its function would expect that class's instance data.
    if (header->cls->find_method(row.declaration.text) != &row) {
      refuse(row, "the row is not one of class " + header->cls->name);
    }
  }
  std::vector<Value> complete = complete_arguments(row, std::move(args));
  return call_ffi(row.function, signature_of(row), receiver, complete);
}

// Calls the row's setter with the object and the new value and expects nothing back. The row's
// result type doubles as the type of the value.
void Host::assign_row(const Object &object, const MethodRow &row, const Value &value) {
  if (!row.assignable()) refuse(row, "not an assignable row");
  if (detail::live_header(object.get()) == nullptr) refuse(row, "the receiver is not live");
  if (!value_fits(value, *row.declaration.result)) {
    refuse(row, "the assigned value (" + row.declaration.result->spelled() + ") given " +
                    describe(value));
  }
  call_ffi(row.setter, Signature{true, {*row.declaration.result}, std::nullopt}, object.get(),
           {value});
}

}  // namespace host

// Properties. Field sides read and write the instance data at byte offset `param`; a String
// field holds a reference to its string. Function sides are called as getter(object, param)
// and setter(object, param, value), the value passed as its declared type.
#include "internal/properties.hpp"

#include <cstring>

#include "internal/diagnostics.hpp"
#include "internal/entries.hpp"
#include "internal/objects.hpp"
#include "internal/strings.hpp"

namespace host::detail {
namespace {

// memcpy reads the field whatever its alignment, as the offset comes from the class record. T must
// have exactly the field's size.
template <class T>
T load_field(REALobject object, int32_t offset) {
  T value;
  std::memcpy(&value, instance_data(object) + offset, sizeof value);
  return value;
}

template <class T>
void store_field(REALobject object, int32_t offset, T value) {
  std::memcpy(instance_data(object) + offset, &value, sizeof value);
}

Value read_field(REALobject object, const PropertyInfo &p) {
  switch (p.type.kind) {
    case TypeKind::Integer:
      return load_field<int32_t>(object, p.param);
    case TypeKind::Double:
      return load_field<double>(object, p.param);
    case TypeKind::Boolean:
      return load_field<RBBoolean>(object, p.param) != 0;
    default:
      // The field keeps its own reference and the Value gets another, so later writes to the field
      // cannot free the string under the reader. Any kind not listed above is read as a string
      // pointer here.
      return String::retain(load_field<REALstring>(object, p.param));
  }
}

// R becomes part of the function type called, so it must match the getter's real result type.
// Booleans are therefore called with RBBoolean and converted afterwards, not called as bool.
template <class R>
R call_getter(const PropertyInfo &p, REALobject object) {
  return reinterpret_cast<R (*)(REALobject, int32_t)>(p.getter)(object, p.param);
}

Value read_through_getter(REALobject object, const PropertyInfo &p) {
  // The array flag is tested before the kind, which for an array describes only its elements.
  // adopt takes over the reference the getter returns, where read_field has to retain one.
  if (p.type.array) return Array::adopt(call_getter<REALarray>(p, object));
  switch (p.type.kind) {
    case TypeKind::Integer:
      return call_getter<int32_t>(p, object);
    case TypeKind::Double:
      return call_getter<double>(p, object);
    case TypeKind::Boolean:
      return call_getter<RBBoolean>(p, object) != 0;
    case TypeKind::String:
      return String::adopt(call_getter<REALstring>(p, object));
    case TypeKind::Picture:
      // Pictures and folder items travel in a Value as bare pointers, so the Value does not
      // release them; that is left to whoever receives it.
      return call_getter<REALpicture>(p, object);
    case TypeKind::FolderItem:
      return call_getter<REALfolderItem>(p, object);
    default:
      return Object::adopt(call_getter<REALobject>(p, object));
  }
}

// Expects a value that value_fits has accepted, since std::get throws when the variant holds
// another type.
void write_field(REALobject object, const PropertyInfo &p, const Value &value) {
  switch (p.type.kind) {
    case TypeKind::Integer:
      return store_field(object, p.param, std::get<int32_t>(value));
    case TypeKind::Double:
      return store_field(object, p.param, std::get<double>(value));
    case TypeKind::Boolean:
      return store_field<RBBoolean>(object, p.param, std::get<bool>(value) ? 1 : 0);
    default:
      break;
  }
  // A nil string arrives as the monostate, so text is null and the field is set to nil.
  const String *text = std::get_if<String>(&value);
  REALstring held = load_field<REALstring>(object, p.param);
  REALstring given = text ? text->get() : nullptr;
  // The new string is retained before the old one is released. When both are the same string with
  // one reference, the count goes 1, 2, 1; the other order would reach 0 and free it while the
  // field still points to it.
  retain_string(given, "a String field");
  store_field(object, p.param, given);
  release_string(held, "a String field");
}

// V fixes the parameter type of the setter being called, so it has to be the declared type; the
// Boolean case names RBBoolean for this reason.
template <class V>
void call_setter(const PropertyInfo &p, REALobject object, V value) {
  reinterpret_cast<void (*)(REALobject, int32_t, V)>(p.setter)(object, p.param, value);
}

// Nil for a pointer type is the monostate; everything else is held as its own alternative.
template <class H>
auto raw_of(const Value &value) {
  // The pointer is only borrowed: the Value keeps its reference, and a setter that stores the
  // pointer needs one of its own.
  const H *h = std::get_if<H>(&value);
  return h ? h->get() : nullptr;
}

template <class P>
P pointer_of(const Value &value) {
  const P *p = std::get_if<P>(&value);
  return p ? *p : nullptr;
}

// Mirrors read_through_getter: the array flag decides first, then the kind, and what is left is
// passed as an object.
void write_through_setter(REALobject object, const PropertyInfo &p, const Value &value) {
  if (p.type.array) return call_setter(p, object, raw_of<Array>(value));
  switch (p.type.kind) {
    case TypeKind::Integer:
      return call_setter(p, object, std::get<int32_t>(value));
    case TypeKind::Double:
      return call_setter(p, object, std::get<double>(value));
    case TypeKind::Boolean:
      return call_setter<RBBoolean>(p, object, std::get<bool>(value));
    case TypeKind::String:
      return call_setter(p, object, raw_of<String>(value));
    case TypeKind::Picture:
      return call_setter(p, object, pointer_of<REALpicture>(value));
    case TypeKind::FolderItem:
      return call_setter(p, object, pointer_of<REALfolderItem>(value));
    default:
      return call_setter(p, object, raw_of<Object>(value));
  }
}

}  // namespace

// Nil means either that the object is not live or that its class has no such property;
// entry_property separates the two cases.
const PropertyInfo *property_of(REALobject object, std::string_view name) {
  ObjectHeader *header = live_header(object);
  return header == nullptr ? nullptr : header->cls->find_property(name);
}

// No value at all means the property cannot be read, which differs from a Value holding nil. A
// field side is preferred, so a getter is called only where there is none.
std::optional<Value> read_property_value(REALobject object, const PropertyInfo &property) {
  if (!property.readable()) return std::nullopt;
  if (property.field_read()) return read_field(object, property);
  return read_through_getter(object, property);
}

bool write_property_value(REALobject object, const PropertyInfo &property, const Value &value) {
  // value_fits is what makes the std::get calls in both writers below valid, so it must come
  // before either of them.
  if (!property.writable() || !value_fits(value, property.type)) return false;
  if (property.field_write()) {
    write_field(object, property, value);
  } else {
    write_through_setter(object, property, value);
  }
  // True says the value was stored or the setter was called; a setter returns nothing, so whether
  // it accepted the value is not known here.
  return true;
}

}  // namespace host::detail

namespace host::entries {
namespace {

// Only an object that is not live, nil included, brings a warning. A missing or unknown property
// name yields nil silently, and the entries turn that into 0.
const PropertyInfo *entry_property(REALobject object, const char *name, const char *entry) {
  if (detail::live_header(object) == nullptr) {
    detail::warn(std::string(entry) + " on " + detail::address_text(object) +
                 ", which is not a live host object: ignored");
    return nullptr;
  }
  return name == nullptr ? nullptr : detail::property_of(object, name);
}

}  // namespace

RBBoolean REALSetPropValueString(REALobject object, const char *property, REALstring value) {
  const PropertyInfo *p = entry_property(object, property, "REALSetPropValueString");
  if (p == nullptr || p->type.array || p->type.kind != TypeKind::String) return 0;
  if (value != nullptr && !detail::is_live_string(value)) {
    detail::warn("REALSetPropValueString with " + detail::address_text(value) +
                 ", which is not a live host string: ignored");
    return 0;
  }
  // The Value holds a reference of its own during the write, so the string outlives the setter
  // call. Nil becomes an empty Value.
  Value text = value ? Value(String::retain(value)) : Value();
  return detail::write_property_value(object, *p, text) ? 1 : 0;
}

RBBoolean REALGetPropValueInt(REALobject object, const char *property, int32_t *value) {
  const PropertyInfo *p = entry_property(object, property, "REALGetPropValueInt");
  // All refusals come before the read, so no getter runs for a call that cannot deliver its
  // result, and *value is left unchanged whenever 0 is returned.
  if (p == nullptr || value == nullptr || p->type.array || p->type.kind != TypeKind::Integer) {
    return 0;
  }
  std::optional<Value> read = detail::read_property_value(object, *p);
  if (!read) return 0;
  *value = std::get<int32_t>(*read);
  return 1;
}

}  // namespace host::entries

// The C++ facade over the host's tables and entries.
#include "host/host.hpp"

#include <stdexcept>

#include "host/resolver.hpp"
#include "internal/bundles.hpp"
#include "internal/classes.hpp"
#include "internal/diagnostics.hpp"
#include "internal/exceptions.hpp"
#include "internal/objects.hpp"
#include "internal/properties.hpp"
#include "internal/resolver_state.hpp"
#include "internal/shortages.hpp"

namespace host {
namespace {

// `what` opens the error message, so callers pass the operation they are attempting.
const ClassInfo &live_class(REALobject object, std::string_view what) {
  detail::ObjectHeader *header = detail::live_header(object);
  if (header == nullptr) {
    throw std::logic_error(std::string(what) + " on " + detail::address_text(object) +
                           ", which is not a live host object");
  }
  return *header->cls;
}

// Looks the property up in the object's own class at run time; the reference stays good because
// class information is never freed.
const PropertyInfo &property_named(const Object &object, std::string_view name) {
  const ClassInfo &cls = live_class(object.get(), "property \"" + std::string(name) + "\"");
  const PropertyInfo *p = cls.find_property(name);
  if (p == nullptr) {
    throw std::logic_error("class " + cls.name + " has no property \"" + std::string(name) + "\"");
  }
  return *p;
}

}  // namespace

// The registered classes, the pending exception and the message box capture live in host::detail,
// so they are shared by the whole process.
Host &Host::instance() {
  static Host host;
  return host;
}

LoadResult Host::load_bundle(const std::string &path) { return detail::load_bundle_at(path); }

std::vector<BundleInfo> Host::bundles() const { return detail::loaded_bundles(); }

// The pointers stay valid while further classes register, since the table is a deque that only
// grows.
std::vector<const ClassInfo *> Host::classes() const { return detail::all_classes(); }

const ClassInfo *Host::find_class(std::string_view name) const { return detail::find_class(name); }

// Gives the refusal message, or an empty string when accepted. A refusal is also kept for
// registration_errors(), but no warning is printed as it is when a bundle registers through
// PluginRegisterClass.
std::string Host::register_class(REALclassDefinition *record) {
  return detail::register_class(record);
}

std::vector<std::string> Host::registration_errors() const { return detail::registration_errors(); }

// Every caller gets the same function, so a resolver fetched earlier also follows later calls of
// answer_nil_for and answer_all_entries.
REALResolver Host::resolver() const { return &resolve_entry; }

void Host::answer_nil_for(const std::vector<std::string> &entries) {
  detail::deny_entries(entries);
}

void Host::answer_all_entries() { detail::allow_all_entries(); }

// An unknown class name throws before anything is created; the new object's first reference passes
// to the handle.
Object Host::make(std::string_view class_name) {
  return Object::adopt(detail::new_object(class_named(class_name)));
}

// An empty optional means the property cannot be read and throws; a property that holds nil is an
// ordinary result, the monostate Value.
Value Host::property(const Object &object, std::string_view name) {
  const PropertyInfo &p = property_named(object, name);
  std::optional<Value> value = detail::read_property_value(object.get(), p);
  if (!value) throw std::logic_error("property \"" + p.name + "\" cannot be read");
  return std::move(*value);
}

// Checks run from the name, to whether the property is writable, to whether the value is accepted,
// so the message names the first obstacle.
void Host::set_property(const Object &object, std::string_view name, const Value &value) {
  const PropertyInfo &p = property_named(object, name);
  if (!p.writable()) throw std::logic_error("property \"" + p.name + "\" cannot be assigned");
  if (!detail::write_property_value(object.get(), p, value)) {
    throw std::logic_error("property \"" + p.name + "\" (" + p.type.spelled() +
                           ") cannot be assigned " + describe(value));
  }
}

// Besides the logic errors of a failed lookup, text() throws std::runtime_error when the bytes do
// not fit their encoding.
std::string Host::string_property(const Object &object, std::string_view name) {
  return property_as<String>(object, name).text();
}

// Looks the property up again to spell its declared type, so the object must still be live;
// otherwise the error is about the object instead.
void Host::throw_wrong_property_type(const Object &object, std::string_view name) const {
  throw std::logic_error("property \"" + std::string(name) + "\" of " + object.class_name() +
                         " is a " + property_named(object, name).type.spelled() +
                         ", not the type asked for");
}

const ConstantInfo &Host::constant(std::string_view class_name, std::string_view name) const {
  const ClassInfo &cls = class_named(class_name);
  const ConstantInfo *c = cls.find_constant(name);
  if (c == nullptr) {
    throw std::logic_error("class " + cls.name + " has no constant \"" + std::string(name) + "\"");
  }
  return *c;
}

// The literal is converted anew on each call: a constant declared as "&hFF" with an integer type
// comes back as 255.
Value Host::constant_value(std::string_view class_name, std::string_view name) const {
  const ConstantDeclaration &decl = constant(class_name, name).declaration;
  return value_from_literal(decl.value, decl.type);
}

// Empties the slot, so a second call gives nullopt until something raises again. Take the
// exception after each call that may raise: a later raise replaces and releases an untaken one,
// and while one waits, array inserts at a bad index are refused without a warning.
std::optional<Object> Host::take_exception() {
  REALobject pending = detail::take_pending_exception();
  if (pending == nullptr) return std::nullopt;
  return Object::adopt(pending);
}

std::optional<std::string> Host::take_shortage() { return detail::take_shortage(); }

// RuntimeMsgBox calls a copy of the capture after dropping its lock, so the capture may itself set
// or release the capture.
void Host::capture_msgbox(std::function<void(const std::string &)> capture) {
  detail::set_msgbox_capture(std::move(capture));
}

// An empty function sends later messages to standard error again.
void Host::release_msgbox() { detail::set_msgbox_capture(nullptr); }

// The throwing form of find_class, for callers that cannot go on without the class.
const ClassInfo &Host::class_named(std::string_view class_name) const {
  const ClassInfo *cls = detail::find_class(class_name);
  if (cls == nullptr) throw std::logic_error("no class \"" + std::string(class_name) + "\"");
  return *cls;
}

// Rows are found by declaration, not by bare name, in the class of the live receiver. The message
// prefix is built first because both failures use it.
const MethodRow &Host::method_row(REALobject receiver, std::string_view declaration) const {
  std::string call = "call of \"" + std::string(declaration) + "\"";
  const ClassInfo &cls = live_class(receiver, call);
  const MethodRow *row = cls.find_method(declaration);
  if (row == nullptr) throw std::logic_error(call + ": class " + cls.name + " has no such row");
  return *row;
}

// Shared rows have no receiver, so the class comes from its name and no object has to be live.
const MethodRow &Host::shared_row(std::string_view class_name, std::string_view declaration) const {
  const ClassInfo &cls = class_named(class_name);
  const MethodRow *row = cls.find_shared(declaration);
  if (row == nullptr) {
    throw std::logic_error("call of \"" + std::string(declaration) + "\": class " + cls.name +
                           " has no such shared row");
  }
  return *row;
}

// method_row has already refused a dead receiver or an unknown row, so only the kind of row is
// left to check.
const MethodRow &Host::assignable_row(REALobject receiver, std::string_view declaration) const {
  const MethodRow &row = method_row(receiver, declaration);
  if (!row.assignable()) {
    throw std::logic_error("\"" + row.declaration.text + "\" is a method, not an assignable row");
  }
  return row;
}

// A row passes only if it is named Constructor and declares no result; one with that name that
// gives a value back is refused.
void Host::require_constructor(REALobject receiver, std::string_view declaration) const {
  const MethodRow &row = method_row(receiver, declaration);
  if (!same_name(row.declaration.name, "Constructor") || row.declaration.result) {
    throw std::logic_error("\"" + row.declaration.text + "\" is not a Constructor row");
  }
}

}  // namespace host

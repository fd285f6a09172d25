// The host runtime for C++ code: loads bundles, keeps the classes they register, makes host
// objects and calls the rows of their classes by declaration, reads and assigns properties,
// and shows what a call raised and what is alive. Bundles never see this API; they reach the
// host only through the resolver (host/resolver.hpp).
//
// Typed calls check the C++ argument and result types against the parsed declaration before
// anything is called (int32_t for Integer, double for Double, bool for Boolean, String or
// REALstring for String, Object or REALobject for objects and Variant, REALpicture,
// REALfolderItem, Array or REALarray for array types, nullptr for any nil); a mismatch, an
// unknown row or class throws std::logic_error naming the declaration. Results that are
// objects, strings or arrays carry the reference the bundle handed over: a handle owns it, a
// raw REALobject/REALstring/REALarray result leaves it to the caller.
//
// Fault sites (platform/fault): "host.object.alloc" (PluginNewInstance), "host.string.alloc"
// (REALBuildString, REALConvertString), "host.string.convert" (REALConvertString's iconv),
// "host.array.alloc" (RuntimeArrayCreateSingleDimBoundedArray), "host.array.insert" (the
// array insert procedure); each failure of the first three is also kept as a shortage
// (take_shortage).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/call_traits.hpp"
#include "host/class_info.hpp"
#include "host/counts.hpp"
#include "host/export.hpp"
#include "host/handles.hpp"
#include "host/value.hpp"
#include "rb/plugin_abi.h"

namespace host {

struct LoadResult {
  bool ok = false;
  std::string error;                 // why the bundle could not be loaded
  std::vector<std::string> refused;  // classes the bundle registered that the host refused
  explicit operator bool() const { return ok; }
};

struct BundleInfo {
  std::string path;
  std::optional<int32_t> version;  // as announced with RegisterPluginVersion
};

class HOST_API Host {
 public:
  static Host &instance();
  Host(const Host &) = delete;
  Host &operator=(const Host &) = delete;

  // Bundles: dlopen, then REALPluginMain with the resolver. Bundles stay loaded.
  LoadResult load_bundle(const std::string &path);
  std::vector<BundleInfo> bundles() const;

  // Classes, in registration order. Names compare case-insensitively.
  std::vector<const ClassInfo *> classes() const;
  const ClassInfo *find_class(std::string_view name) const;
  // Registers a record as PluginRegisterClass does; the message when refused, else empty.
  std::string register_class(REALclassDefinition *record);
  // Every refusal so far, in order.
  std::vector<std::string> registration_errors() const;

  // The resolver that bundles get, and the entries it is told to answer nil for.
  REALResolver resolver() const;
  void answer_nil_for(const std::vector<std::string> &entries);
  void answer_all_entries();

  // A new object of the class, its class constructor run; empty when the host cannot make it.
  Object make(std::string_view class_name);

  template <class R = void, class... A>
  R call(REALobject receiver, std::string_view declaration, const A &...args) {
    const MethodRow &row = method_row(receiver, declaration);
    detail::check_call(row, detail::traits<R>::kind, {detail::arg_check(args)...});
    return detail::call_function<R>(row.function, receiver, args...);
  }
  template <class R = void, class... A>
  R call(const Object &receiver, std::string_view declaration, const A &...args) {
    return call<R>(receiver.get(), declaration, args...);
  }
  template <class R = void, class... A>
  R call_shared(std::string_view class_name, std::string_view declaration, const A &...args) {
    const MethodRow &row = shared_row(class_name, declaration);
    detail::check_call(row, detail::traits<R>::kind, {detail::arg_check(args)...});
    return detail::call_function<R>(row.function, args...);
  }

  // Runs a "Constructor(...)" row on an existing object, as `New Class(args)` does after the
  // class constructor; make_with does both.
  template <class... A>
  void construct(const Object &object, std::string_view declaration, const A &...args) {
    require_constructor(object.get(), declaration);
    call<void>(object, declaration, args...);
  }
  template <class... A>
  Object make_with(std::string_view class_name, std::string_view declaration, const A &...args) {
    Object object = make(class_name);
    if (object) construct(object, declaration, args...);
    return object;
  }

  // Assignable rows ("cacheMode as integer" with a getter and a setter).
  template <class R>
  R get(const Object &object, std::string_view declaration) {
    const MethodRow &row = assignable_row(object.get(), declaration);
    detail::check_call(row, detail::traits<R>::kind, {});
    return detail::call_function<R>(row.function, object.get());
  }
  template <class V>
  void set(const Object &object, std::string_view declaration, const V &value) {
    const MethodRow &row = assignable_row(object.get(), declaration);
    detail::check_assign(row, detail::arg_check(value));
    detail::call_function<void>(row.setter, object.get(), value);
  }

  // Properties by name, served from the instance data or through their functions.
  Value property(const Object &object, std::string_view name);
  void set_property(const Object &object, std::string_view name, const Value &value);
  template <class R>
  R property_as(const Object &object, std::string_view name) {
    Value value = property(object, name);
    if (R *typed = std::get_if<R>(&value)) return std::move(*typed);
    if constexpr (std::is_default_constructible_v<R> && !std::is_arithmetic_v<R>) {
      if (std::holds_alternative<std::monostate>(value)) return R();
    }
    throw_wrong_property_type(object, name);
  }
  // A String property's text as UTF-8 ("" when nil): the Message of an exception object.
  std::string string_property(const Object &object, std::string_view name);

  const ConstantInfo &constant(std::string_view class_name, std::string_view name) const;
  Value constant_value(std::string_view class_name, std::string_view name) const;

  // Calls whose values are known at run time, through libffi; missing trailing arguments take
  // their declared defaults. The same checks as the typed calls.
  Value invoke(const Object &receiver, std::string_view declaration, std::vector<Value> args);
  Value invoke_shared(std::string_view class_name, std::string_view declaration,
                      std::vector<Value> args);
  Value invoke_row(REALobject receiver, const MethodRow &row, std::vector<Value> args);
  void assign_row(const Object &object, const MethodRow &row, const Value &value);

  // The exception a bundle raised with RuntimeRaiseException since it was last taken.
  std::optional<Object> take_exception();

  // What the host could not make for lack of memory since this was last asked: the first of
  // "a host string", "a host object" and "a host array". The real host raises an out-of-memory
  // exception in the program then, however the plug-in goes on (an insert into an array does
  // raise its OutOfMemoryException); a host program asks after a call, having asked before to
  // start afresh.
  std::optional<std::string> take_shortage();

  // RuntimeMsgBox writes to standard error unless a capture is installed.
  void capture_msgbox(std::function<void(const std::string &)> capture);
  void release_msgbox();

  Counts counts() const { return current_counts(); }

  // The rows a call would use; std::logic_error when there is none.
  const MethodRow &method_row(REALobject receiver, std::string_view declaration) const;
  const MethodRow &shared_row(std::string_view class_name, std::string_view declaration) const;

 private:
  Host() = default;
  const ClassInfo &class_named(std::string_view class_name) const;
  const MethodRow &assignable_row(REALobject receiver, std::string_view declaration) const;
  void require_constructor(REALobject receiver, std::string_view declaration) const;
  [[noreturn]] void throw_wrong_property_type(const Object &object, std::string_view name) const;
};

}  // namespace host

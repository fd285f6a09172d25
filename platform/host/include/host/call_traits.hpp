// How C++ types travel through a typed call to a bundle's function: which declared types each
// one may stand for, the type the function really takes or gives (one byte for Boolean), and
// the handles that own what comes back. Used by the templates of host/host.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "host/class_info.hpp"
#include "host/export.hpp"
#include "host/handles.hpp"

namespace host::detail {

// The C++ side of a call, compared with the declaration before anything is called.
enum class CallKind {
  Void,
  Integer,
  Double,
  Boolean,
  String,
  Object,
  Picture,
  FolderItem,
  Array,
  Nil
};

struct ArgCheck {
  CallKind kind;
  const void *object;  // an object argument, for the class check; nil otherwise
};

template <class T>
struct call_type {
  static_assert(sizeof(T) == 0,
                "no host type for this C++ type: use int32_t, double, bool, host::String, "
                "host::Object, host::Array, REALstring, REALobject, REALpicture, "
                "REALfolderItem, REALarray or nullptr");
};

template <CallKind K, class T>
struct plain_type {
  static constexpr CallKind kind = K;
  using abi = T;
  static abi to_abi(T v) { return v; }
  static T from_abi(abi v) { return v; }
  static const void *object(T) { return nullptr; }
};

template <>
struct call_type<void> {
  static constexpr CallKind kind = CallKind::Void;
  using abi = void;
};
template <>
struct call_type<int32_t> : plain_type<CallKind::Integer, int32_t> {};
template <>
struct call_type<double> : plain_type<CallKind::Double, double> {};
template <>
struct call_type<REALstring> : plain_type<CallKind::String, REALstring> {};
template <>
struct call_type<REALpicture> : plain_type<CallKind::Picture, REALpicture> {};
template <>
struct call_type<REALfolderItem> : plain_type<CallKind::FolderItem, REALfolderItem> {};
template <>
struct call_type<REALarray> : plain_type<CallKind::Array, REALarray> {};
template <>
struct call_type<std::nullptr_t> : plain_type<CallKind::Nil, void *> {
  static void *to_abi(std::nullptr_t) { return nullptr; }
};

template <>
struct call_type<REALobject> : plain_type<CallKind::Object, REALobject> {
  static const void *object(REALobject v) { return v; }
};

// Booleans travel as one byte; any non-zero byte coming back is true.
template <>
struct call_type<bool> {
  static constexpr CallKind kind = CallKind::Boolean;
  using abi = RBBoolean;
  static abi to_abi(bool v) { return v ? 1 : 0; }
  static bool from_abi(abi v) { return v != 0; }
  static const void *object(bool) { return nullptr; }
};

// Handles are passed borrowed and adopt the reference a result hands over.
template <class H, CallKind K, class Raw>
struct handle_type {
  static constexpr CallKind kind = K;
  using abi = Raw;
  static abi to_abi(const H &h) { return h.get(); }
  static H from_abi(abi v) { return H::adopt(v); }
  static const void *object(const H &h) {
    if constexpr (K == CallKind::Object) return h.get();
    return nullptr;
  }
};
template <>
struct call_type<String> : handle_type<String, CallKind::String, REALstring> {};
template <>
struct call_type<Object> : handle_type<Object, CallKind::Object, REALobject> {};
template <>
struct call_type<Array> : handle_type<Array, CallKind::Array, REALarray> {};

template <class T>
using traits = call_type<std::remove_cvref_t<T>>;

template <class T>
ArgCheck arg_check(const T &arg) {
  return ArgCheck{traits<T>::kind, traits<T>::object(arg)};
}

// Throws std::logic_error naming the declaration when the C++ types of a call do not agree
// with the row's declaration, or an object argument is not a live host object of the
// declared class.
HOST_API void check_call(const MethodRow &row, CallKind result,
                         std::initializer_list<ArgCheck> args);
// The same for assigning an assignable row: the value against the row's result type.
HOST_API void check_assign(const MethodRow &row, ArgCheck value);

template <class R, class... A>
R call_function(void *function, const A &...args) {
  using Fn = typename traits<R>::abi (*)(typename traits<A>::abi...);
  Fn fn = reinterpret_cast<Fn>(function);
  if constexpr (std::is_void_v<R>) {
    fn(traits<A>::to_abi(args)...);
  } else {
    return traits<R>::from_abi(fn(traits<A>::to_abi(args)...));
  }
}

}  // namespace host::detail

// Typed message sends from C++.
//
// send<R>(receiver, selector, args...) finds the method through the receiver class's cache and
// calls its implementation as R(*)(id, SEL, Args...). A nil receiver answers a zeroed R (also
// for structures such as NSSize). A receiver that is not a live object, and a selector that the
// class does not answer, raise NSInvalidArgumentException. Each call site's C++ types are
// turned into a type signature at compile time and checked against the method's encoding
// (offsets and qualifiers aside), so that passing a double where the method takes a float, or
// a bool where it takes a BOOL, is caught at the first call instead of corrupting arguments.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

#include "objc/runtime.h"

namespace objc {

// encoding<T>::value: the type code of T as a method encoding spells it. Foundation adds the
// geometry structures (NSSize, NSPoint, NSRect); other code may add its own.
template <class T, class = void>
struct encoding;

#define QVX_OBJC_ENCODING(type, code)          \
  template <>                                  \
  struct encoding<type> {                      \
    static constexpr const char *value = code; \
  }
QVX_OBJC_ENCODING(void, "v");
QVX_OBJC_ENCODING(signed char, "c");
QVX_OBJC_ENCODING(char, "c");
QVX_OBJC_ENCODING(unsigned char, "C");
QVX_OBJC_ENCODING(short, "s");
QVX_OBJC_ENCODING(unsigned short, "S");
QVX_OBJC_ENCODING(int, "i");
QVX_OBJC_ENCODING(unsigned int, "I");
QVX_OBJC_ENCODING(long, "l");
QVX_OBJC_ENCODING(unsigned long, "L");
QVX_OBJC_ENCODING(long long, "q");
QVX_OBJC_ENCODING(unsigned long long, "Q");
QVX_OBJC_ENCODING(float, "f");
QVX_OBJC_ENCODING(double, "d");
QVX_OBJC_ENCODING(bool, "B");
QVX_OBJC_ENCODING(Class, "#");
QVX_OBJC_ENCODING(SEL, ":");
QVX_OBJC_ENCODING(char *, "*");
QVX_OBJC_ENCODING(const char *, "*");

template <class T>
struct encoding<T *, std::enable_if_t<std::is_base_of_v<objc_object, T>>> {
  static constexpr const char *value = "@";
};
template <class T>
struct encoding<
    T *, std::enable_if_t<
             !std::is_base_of_v<objc_object, T> && !std::is_same_v<std::remove_cv_t<T>, char> &&
             !std::is_same_v<T, objc_class> && !std::is_same_v<T, const objc_selector>>> {
  static constexpr const char *value = "^";
};

namespace detail {

constexpr std::size_t length(const char *s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// The canonical signature of a call: result, then "@:" for self and _cmd, then each argument.
template <class R, class... A>
struct signature {
  static constexpr std::size_t size =
      length(encoding<R>::value) + 2 + (length(encoding<A>::value) + ... + 0);
  static constexpr std::array<char, size + 1> make() {
    std::array<char, size + 1> out{};
    std::size_t i = 0;
    auto put = [&](const char *s) {
      while (*s != '\0') out[i++] = *s++;
    };
    put(encoding<R>::value);
    put("@:");
    (put(encoding<A>::value), ...);
    out[i] = '\0';
    return out;
  }
  static constexpr std::array<char, size + 1> text = make();
};

// Finds the implementation for a send: checks that the receiver is live, that its class
// answers the selector and that the call's signature matches the method's encoding. Raises
// NSInvalidArgumentException for the first two; a signature mismatch is a programming error
// and ends the process with a message naming both encodings.
IMP lookup(id receiver, SEL selector, const char *call_signature);
// As lookup, for a message to super: the method is searched from the superclass of
// defining_class (see send_super), with the same checks.
IMP lookup_super(id receiver, Class defining_class, SEL selector, const char *call_signature);

}  // namespace detail

template <class R, class... A>
R send(id receiver, SEL selector, A... args) {
  if (receiver == nullptr) {
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      return R{};
    }
  }
  IMP imp = detail::lookup(receiver, selector, detail::signature<R, A...>::text.data());
  auto fn = reinterpret_cast<R (*)(id, SEL, A...)>(imp);
  return fn(receiver, selector, args...);
}

template <class R, class... A>
R send(Class receiver, SEL selector, A... args) {
  return send<R, A...>(reinterpret_cast<id>(receiver), selector, args...);
}

// A message to super ([super dealloc]): runs the implementation that defining_class's
// superclass would, on receiver. defining_class is the class whose method is sending, also in
// a class method (the runtime then searches the metaclasses).
template <class R, class... A>
R send_super(id receiver, Class defining_class, SEL selector, A... args) {
  if (receiver == nullptr) {
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      return R{};
    }
  }
  IMP imp = detail::lookup_super(receiver, defining_class, selector,
                                 detail::signature<R, A...>::text.data());
  auto fn = reinterpret_cast<R (*)(id, SEL, A...)>(imp);
  return fn(receiver, selector, args...);
}

// A selector interned once per call site: sel<"initWithSize:">().
template <std::size_t N>
struct selector_name {
  char text[N];
  constexpr selector_name(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};
template <selector_name Name>
SEL sel() {
  static const SEL interned = sel_registerName(Name.text);
  return interned;
}

// A class looked up once per call site: cls<"NSImage">(). Nil until the class is registered.
template <selector_name Name>
Class cls() {
  static std::atomic<Class> found{nullptr};  // call sites may run on several threads
  Class known = found.load(std::memory_order_relaxed);
  if (known == nullptr) {
    known = objc_getClass(Name.text);
    found.store(known, std::memory_order_relaxed);
  }
  return known;
}

}  // namespace objc

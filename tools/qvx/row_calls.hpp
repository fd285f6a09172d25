// Calls of the plug-in's rows for the image commands, each followed by a look for the
// NSExceptionQVX exception it may have raised: a raised exception makes the call a failure
// whose reason is the exception's Message. Outcomes are the host's value-or-message type.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "host/host.hpp"

namespace qvx {

template <class T>
using Outcome = host::Parsed<T>;

// The Message of the exception the last call raised, taken from the host; empty when none.
std::string take_raised_message();

// A method row: host.call<R>(receiver, declaration, args...).
template <class R, class... A>
Outcome<R> call_row(const host::Object &receiver, std::string_view declaration, const A &...args) {
  R value = host::Host::instance().call<R>(receiver, declaration, args...);
  if (std::string raised = take_raised_message(); !raised.empty()) {
    return Outcome<R>::fail(std::move(raised));
  }
  return Outcome<R>::ok(std::move(value));
}

// A method row without a result ("setSize(width as double, height as double)"): true.
template <class... A>
Outcome<bool> call_action(const host::Object &receiver, std::string_view declaration,
                          const A &...args) {
  host::Host::instance().call<void>(receiver, declaration, args...);
  if (std::string raised = take_raised_message(); !raised.empty()) {
    return Outcome<bool>::fail(std::move(raised));
  }
  return Outcome<bool>::ok(true);
}

// The getter of an assignable row ("pixelsWide as integer").
template <class R>
Outcome<R> get_row(const host::Object &receiver, std::string_view declaration) {
  R value = host::Host::instance().get<R>(receiver, declaration);
  if (std::string raised = take_raised_message(); !raised.empty()) {
    return Outcome<R>::fail(std::move(raised));
  }
  return Outcome<R>::ok(std::move(value));
}

}  // namespace qvx

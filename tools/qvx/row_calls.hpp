// Calls of the plug-in's rows for the image commands, each followed by a look for the
// NSExceptionQVX exception it may have raised and for what the host could not make during the
// call: a raised exception makes the call a failure whose reason is the exception's Message,
// and so does a host string, object or array the host ran out of memory for (the plug-in then
// answers with what it has, which would be a report with facts missing). Outcomes are the
// host's value-or-message type.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "host/host.hpp"

namespace qvx {

template <class T>
using Outcome = host::Parsed<T>;

// Forgets what the host could not make before the call that follows.
void start_row_call();
// The Message of the exception the last call raised, taken from the host, else what the host
// could not make during it; empty when neither.
std::string take_raised_message();

// A method row: host.call<R>(receiver, declaration, args...).
template <class R, class... A>
Outcome<R> call_row(const host::Object &receiver, std::string_view declaration, const A &...args) {
  start_row_call();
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
  start_row_call();
  host::Host::instance().call<void>(receiver, declaration, args...);
  if (std::string raised = take_raised_message(); !raised.empty()) {
    return Outcome<bool>::fail(std::move(raised));
  }
  return Outcome<bool>::ok(true);
}

// The getter of an assignable row ("pixelsWide as integer").
template <class R>
Outcome<R> get_row(const host::Object &receiver, std::string_view declaration) {
  start_row_call();
  R value = host::Host::instance().get<R>(receiver, declaration);
  if (std::string raised = take_raised_message(); !raised.empty()) {
    return Outcome<R>::fail(std::move(raised));
  }
  return Outcome<R>::ok(std::move(value));
}

}  // namespace qvx

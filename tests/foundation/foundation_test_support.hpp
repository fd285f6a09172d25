// Small helpers of the Foundation tests: sending to classes by name, reading strings back as
// UTF-8, and catching the NSException a call raises.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Foundation/Foundation.h"
#include "fault/fault.h"
#include "leak_checked_test.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

inline id AsId(CFTypeRef cf) { return static_cast<id>(const_cast<void *>(cf)); }

// The UTF-8 text of an NSString; "<nil>" for nil.
inline std::string TextOf(id string) {
  if (string == nullptr) return "<nil>";
  const char *text = objc::send<const char *>(string, objc::sel<"UTF8String">());
  return text != nullptr ? text : "<no UTF-8>";
}

// An autoreleased NSString of UTF-8 text.
inline id Str(const char *text) {
  return objc::send<id>(objc::cls<"NSString">(), objc::sel<"stringWithUTF8String:">(), text);
}

// What [NSString stringWithFormat:format, args...] gives, as UTF-8.
template <class... A>
std::string Format(const char *format, A... args) {
  return TextOf(objc::send<id>(objc::cls<"NSString">(), objc::sel<"stringWithFormat:">(),
                               Str(format), args...));
}

// The name of the NSException that body raised; "<none>" when it returned normally, and a
// failure when it threw something that is not an NSException.
template <class Body>
std::string NameOfRaised(Body body) {
  try {
    body();
  } catch (const objc::Exception &e) {
    if (!objc::is_kind_of(e.object(), objc::cls<"NSException">())) {
      ADD_FAILURE() << "raised an object that is not an NSException";
      return "<not an NSException>";
    }
    return TextOf(objc::send<id>(e.object(), objc::sel<"name">()));
  }
  return "<none>";
}

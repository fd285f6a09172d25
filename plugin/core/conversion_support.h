// Small helpers shared by the conversions: CF references as objects, autorelease of a CF result.
#pragma once

#include "objc/runtime.h"
#include "objc/send.hpp"

inline id AsId(const void *object) { return static_cast<id>(const_cast<void *>(object)); }

inline id Autorelease(id object) {
  return object != nullptr ? objc::send<id>(object, objc::sel<"autorelease">()) : nullptr;
}

// Answers told without addresses, so that two calls of a row can be compared.
#pragma once

#include "driver.hpp"
#include "host/value.hpp"
#include "objc/runtime.h"

namespace sweep {

// A host value: "nil", "12", "1.5", "true", "string of 340 bytes #9e3779b9", "array of 3",
// "picture 8x8", the class of an object. Neutral: nil, 0, false, the empty string or array.
Outcome DescribeHostValue(const host::Value &value);
// A Cocoa object: "nil", the class and for data its length and hash, for images their size,
// for representations their pixels. Neutral: nil.
Outcome DescribeCocoaObject(id object);

}  // namespace sweep

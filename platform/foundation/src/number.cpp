// NSNumber: the value as a double or a 64-bit integer, with the kind it was made as, which
// decides its description and how it compares.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "CoreFoundation/ClassDefinition.hpp"
#include "CoreFoundation/CoreFoundation.h"
#include "foundation_internal.hpp"
#include "objc/exception.hpp"

namespace {

enum class NumberKind : int32_t { kBool, kInt, kFloat, kDouble };

// The kind says which field counts; the makers below set the other to 0. No field holds an object,
// so the class needs no dealloc of its own.
struct NumberIvars {
  NumberKind kind;
  int32_t integer;  // kBool, kInt
  double real;      // kFloat (already rounded to float), kDouble
};

cf::IvarSlot<NumberIvars> number_slot;
Class number_class = nullptr;

bool IsIntegral(const NumberIvars &n) {
  return n.kind == NumberKind::kBool || n.kind == NumberKind::kInt;
}
// A double holds any 32-bit integer exactly, so comparing and hashing through it loses nothing.
double AsDouble(const NumberIvars &n) { return IsIntegral(n) ? n.integer : n.real; }

// A new autoreleased number of receiver's class. As Cocoa's factories do, a number whose memory
// cannot be had raises NSMallocException rather than answering nil.
id MakeNumber(id receiver, NumberIvars value) {
  id made = ns::NewInstance(cf::AsClass(receiver));
  if (made == nullptr)
    ns::Raise("NSMallocException", "*** +[NSNumber numberWith...]: out of memory");
  number_slot.Of(made) = value;
  return objc_autorelease(made);
}

// YES and NO as NSNumber, made once when the class is, as Cocoa's are: asking for one never
// allocates and so never fails.
id shared_booleans[2] = {nullptr, nullptr};

id NumberWithBool(id self, SEL, BOOL value) {
  const int index = value != NO ? 1 : 0;
  if (cf::AsClass(self) == number_class && shared_booleans[index] != nullptr) {
    return shared_booleans[index];
  }
  return MakeNumber(self, {NumberKind::kBool, index, 0});
}

void MakeSharedBooleans() {
  for (int index = 0; index < 2; ++index) {
    shared_booleans[index] = class_createInstance(number_class, 0);
    if (shared_booleans[index] != nullptr) {
      number_slot.Of(shared_booleans[index]) = {NumberKind::kBool, index, 0};
    }
  }
}
id NumberWithInt(id self, SEL, int value) { return MakeNumber(self, {NumberKind::kInt, value, 0}); }
id NumberWithFloat(id self, SEL, float value) {
  return MakeNumber(self, {NumberKind::kFloat, 0, value});
}
id NumberWithDouble(id self, SEL, double value) {
  return MakeNumber(self, {NumberKind::kDouble, 0, value});
}

// C's conversions, except that a value outside int's range (or NaN) gives its nearest bound
// (0 for NaN) instead of undefined behaviour.
int IntOf(const NumberIvars &n) {
  if (IsIntegral(n)) return n.integer;
  // NaN must be caught first: both comparisons below are false for it, and it would reach the
  // cast.
  if (std::isnan(n.real)) return 0;
  if (n.real >= 2147483647.0) return INT32_MAX;
  if (n.real <= -2147483648.0) return INT32_MIN;
  // Now in range, the value is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<int>(n.real);
}

// The test is on the full value, not on intValue: 0.5 answers YES here although its intValue is 0.
BOOL BoolValue(id self, SEL) { return AsDouble(number_slot.Of(self)) != 0 ? YES : NO; }
int IntValue(id self, SEL) { return IntOf(number_slot.Of(self)); }
// A float has 24 bits of precision, so the integer 16777217 comes back as 16777216.
float FloatValue(id self, SEL) { return static_cast<float>(AsDouble(number_slot.Of(self))); }
double DoubleValue(id self, SEL) { return AsDouble(number_slot.Of(self)); }

// Kinds are ignored, so YES, 1 and 1.0 are equal. The identity test comes first, which makes a NaN
// number equal to itself though not to another NaN.
BOOL NumberIsEqual(id self, SEL, id other) {
  if (self == other) return YES;
  if (!objc::is_kind_of(other, number_class)) return NO;
  return AsDouble(number_slot.Of(self)) == AsDouble(number_slot.Of(other)) ? YES : NO;
}

// Equal numbers have equal hashes: integral values hash as themselves, so 2 and 2.0 agree.
unsigned NumberHash(id self, SEL) {
  double value = AsDouble(number_slot.Of(self));
  // NaN and infinity fail this test and are hashed by their bits. Negative zero passes and hashes
  // to 0 like zero, which it equals.
  if (value == std::floor(value) && std::fabs(value) < 4294967296.0) {
    // The step through int64_t keeps negative values defined: -1 becomes 4294967295, where a
    // direct cast from a negative double to unsigned would be undefined.
    return static_cast<unsigned>(static_cast<int64_t>(value));
  }
  uint64_t bits;
  static_assert(sizeof bits == sizeof value);
  __builtin_memcpy(&bits, &value, sizeof bits);
  // Folds the high half into the low one, so that both affect the 32-bit hash.
  return static_cast<unsigned>(bits ^ (bits >> 32));
}

// "1", "42", "2.5": shortest text that reads back as the value in its precision.
id NumberDescription(id self, SEL) {
  const NumberIvars &n = number_slot.Of(self);
  // The longest text is a double such as -1.234567890123456e-308, 23 characters, which leaves room
  // to spare.
  char text[40];
  if (IsIntegral(n)) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(n.integer));
  } else {
    // %g drops trailing zeros, so a double 3.0 prints as "3". Seven digits hide the widening of a
    // float: 0.1f prints as "0.1".
    std::snprintf(text, sizeof text, n.kind == NumberKind::kFloat ? "%.7g" : "%.16g", n.real);
  }
  return ns::Autoreleased(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
}

// No method here changes a number once it is made, so a copy can be the same object with one more
// reference, which the caller owns.
id NumberCopy(id self, SEL, void *) { return objc_retain(self); }

}  // namespace

namespace ns {

void RegisterNumberClass() {
  Class root = objc_getClass("NSObject");
  number_class = cf::DefineClass({"NSNumber",
                                  root,
                                  number_slot.Reserve(root),
                                  {
                                      {"boolValue", cf::Imp(BoolValue), "c8@0:4"},
                                      {"intValue", cf::Imp(IntValue), "i8@0:4"},
                                      {"floatValue", cf::Imp(FloatValue), "f8@0:4"},
                                      {"doubleValue", cf::Imp(DoubleValue), "d8@0:4"},
                                      {"isEqual:", cf::Imp(NumberIsEqual), "c12@0:4@8"},
                                      {"hash", cf::Imp(NumberHash), "I8@0:4"},
                                      {"description", cf::Imp(NumberDescription), "@8@0:4"},
                                      {"copyWithZone:", cf::Imp(NumberCopy), "@12@0:4^{_NSZone=}8"},
                                  },
                                  {
                                      {"numberWithBool:", cf::Imp(NumberWithBool), "@12@0:4c8"},
                                      {"numberWithInt:", cf::Imp(NumberWithInt), "@12@0:4i8"},
                                      {"numberWithFloat:", cf::Imp(NumberWithFloat), "@12@0:4f8"},
                                      {"numberWithDouble:", cf::Imp(NumberWithDouble), "@16@0:4d8"},
                                  }});
  MakeSharedBooleans();
}

}  // namespace ns

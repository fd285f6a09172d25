// NSMutableString: an NSString whose units change in place. Its buffer grows by doubling so
// that a run of appends costs linear time; every change recomputes what the string keeps about
// its units and drops its UTF-8, so a pointer from CFStringGetCStringPtr lasts only until the
// next change, as on the platform.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CoreFoundation/ClassDefinition.hpp"
#include "fault/fault.h"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "string_class.hpp"

namespace cf {
namespace {

IvarSlot<MutableIvars> mutable_slot;
Class mutable_class = nullptr;

// A mutable string's copy is an immutable string of its units.
id MutableCopy(id self, SEL, void *) {
  // NSString's own copy only retains self. These units can still change, so the copy needs a
  // buffer of its own.
  const StringIvars &s = StringOf(static_cast<CFStringRef>(self));
  return const_cast<qvx_CFString *>(NewString(s.units, s.length));
}

// The limit passed on is 0, so the copy is unlimited even when the source has a maximum.
id MutableCopyOfString(id self, SEL, void *) {
  return NewMutableCopy(static_cast<CFStringRef>(self), 0);
}

[[noreturn]] void Refuse(const char *name, const char *function, const char *why) {
  objc::raise(name, (std::string(function) + ": " + why).c_str());
}

// A limit of 0 means none, and a length equal to the limit still passes: with a limit of 5, 5
// units are accepted and 6 raise.
void CheckLimit(CFMutableStringRef string, CFIndex length, const char *function) {
  CFIndex limit = mutable_slot.Of(string).max_length;
  if (limit > 0 && length > limit) {
    Refuse("NSRangeException", function, "the string would pass its maximum length");
  }
}

}  // namespace

Class MutableStringClass() { return mutable_class; }

void RegisterMutableStringClass() {
  // NSString must be registered by now: it is the superclass, and it also receives
  // mutableCopyWithZone: below, which its subclasses inherit.
  Class string = StringClass();
  mutable_class = DefineClass({"NSMutableString",
                               string,
                               mutable_slot.Reserve(string),
                               {
                                   {"copyWithZone:", Imp(MutableCopy), "@12@0:4^{_NSZone=}8"},
                               },
                               {}});
  AddInstanceMethods(string,
                     {
                         {"mutableCopyWithZone:", Imp(MutableCopyOfString), "@12@0:4^{_NSZone=}8"},
                     });
}

CFMutableStringRef NewMutableCopy(CFStringRef string, CFIndex max_length) {
  const StringIvars &source = StringOf(string);
  if (max_length < 0 || (max_length > 0 && source.length > max_length)) return nullptr;
  // Asked here because NewStringAdopting leaves the fault site to its callers.
  if (qvx_fault_hit("cf.alloc")) return nullptr;
  text::Units units;
  // An empty source allocates nothing and starts with capacity 0; the first append makes the
  // buffer.
  if (source.length > 0) {
    units.data = static_cast<UniChar *>(std::malloc(source.length * sizeof(UniChar)));
    if (units.data == nullptr) return nullptr;
    std::memcpy(units.data, source.units, source.length * sizeof(UniChar));
    units.length = source.length;
  }
  auto *made = const_cast<qvx_CFString *>(NewStringAdopting(mutable_class, units));
  // The buffer is exactly as long as the text, so the first append to any copy reallocates.
  if (made != nullptr) mutable_slot.Of(made) = {units.length, max_length};
  return made;
}

StringIvars &CheckedMutableString(CFMutableStringRef string, const char *function) {
  if (!objc::is_kind_of(string, mutable_class)) {
    Refuse("NSInvalidArgumentException", function, "not a mutable string");
  }
  return StringOf(string);
}

void AppendUnits(CFMutableStringRef string, const UniChar *units, CFIndex count,
                 const char *function) {
  StringIvars &s = StringOf(string);
  MutableIvars &m = mutable_slot.Of(string);
  if (count <= 0) return;
  // Checked before anything changes, so a raise leaves the string intact.
  CheckLimit(string, s.length + count, function);
  if (s.length + count > m.capacity) {
    // The units may be the string's own (a string appended to itself).
    bool own = units >= s.units && units < s.units + s.length;
    // Kept as an offset because realloc may move the buffer, after which the old units pointer
    // would dangle.
    std::ptrdiff_t offset = own ? units - s.units : 0;
    // Doubles, or takes what the append needs if that is more. With 5 units in a capacity of 5,
    // adding 3 gives max(8, 10) = 10, and adding 20 gives max(25, 10) = 25.
    CFIndex capacity = std::max(s.length + count, m.capacity * 2);
    void *grown = std::realloc(s.units, capacity * sizeof(UniChar));
    // A failed realloc leaves the old block alone, and s.units still points to it.
    if (grown == nullptr) Refuse("NSMallocException", function, "out of memory");
    s.units = static_cast<UniChar *>(grown);
    m.capacity = capacity;
    if (own) units = s.units + offset;
  }
  // A self-append reads units before the old end and writes from the old end on, so the two ranges
  // do not overlap.
  std::memcpy(s.units + s.length, units, count * sizeof(UniChar));
  s.length += count;
  SealUnits(string);
}

void ReplaceUnits(CFMutableStringRef string, text::Units units, const char *function) {
  try {
    CheckLimit(string, units.length, function);
  } catch (...) {
    // The call has already taken the units over, so a refusal must free them too.
    std::free(units.data);
    throw;
  }
  StringIvars &s = StringOf(string);
  // The old buffer goes only after the limit check has passed. The new units must not point into
  // it.
  std::free(s.units);
  s.units = units.data;
  s.length = units.length;
  mutable_slot.Of(string).capacity = units.length;
  SealUnits(string);
}

}  // namespace cf

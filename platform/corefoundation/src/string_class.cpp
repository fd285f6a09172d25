// NSString instances own their units and their UTF-8 cache; NSConstantString instances are
// made once per distinct literal and never deallocated, so their reference counting is a
// no-op. The UTF-8 cache is published with a compare-and-swap so that two threads asking at
// once both get the same buffer.
#include "string_class.hpp"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "CoreFoundation/ClassDefinition.hpp"
#include "fault/fault.h"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "text_encodings.hpp"

namespace cf {
namespace {

IvarSlot<StringIvars> string_slot;
Class string_class = nullptr;
Class constant_string_class = nullptr;

// Equal units give equal hashes, which StringIsEqual relies on to reject early. The multiplication
// is meant to wrap at 32 bits, and an empty text keeps the starting value.
CFHashCode HashOfUnits(const UniChar *units, CFIndex length) {
  uint32_t hash = 2166136261u;  // FNV-1a over the units' 16-bit values
  for (CFIndex i = 0; i < length; ++i) {
    hash = (hash ^ units[i]) * 16777619u;
  }
  return hash;
}

// Frees both buffers as the string's own. A constant string's UTF-8 may be the literal itself, but
// its release does nothing, so it does not come here.
void StringDealloc(id self, SEL) {
  StringIvars &s = string_slot.Of(self);
  std::free(s.units);
  std::free(s.utf8);
  // The superclass is looked up from string_class, not from the object's class. For an
  // NSMutableString instance the latter would lead back into this method without end.
  objc::send_super<void>(self, string_class, objc::sel<"dealloc">());
}

BOOL StringIsEqual(id self, SEL, id other) {
  if (self == other) return YES;
  // Subclasses pass this test, so a mutable, a constant and a plain string with the same units are
  // equal.
  if (!objc::is_kind_of(other, string_class)) return NO;
  const StringIvars &a = string_slot.Of(self);
  const StringIvars &b = string_slot.Of(other);
  // A different hash proves the texts differ; an equal one proves nothing, so the units are still
  // compared. Empty strings skip memcmp, as their units are null.
  if (a.length != b.length || a.hash != b.hash) return NO;
  return a.length == 0 || std::memcmp(a.units, b.units, a.length * sizeof(UniChar)) == 0;
}

unsigned StringHash(id self, SEL) { return static_cast<unsigned>(string_slot.Of(self).hash); }
id StringCopy(id self, SEL, void *) { return objc_retain(self); }  // immutable: a copy is itself
id StringDescription(id self, SEL) { return self; }

// Registered for both retain and autorelease, so a constant string never enters an autorelease
// pool.
id ImmortalRetain(id self, SEL) { return self; }
void ImmortalRelease(id, SEL) {}
unsigned ImmortalRetainCount(id, SEL) { return UINT_MAX; }

// NSString is defined first because NSConstantString names it as superclass. The latter overrides
// only reference counting and inherits equality, hash, copy and description.
bool DefineStringClasses() {
  Class root = objc_getClass("NSObject");
  string_class = DefineClass({"NSString",
                              root,
                              string_slot.Reserve(root),
                              {
                                  {"dealloc", Imp(StringDealloc), "v8@0:4"},
                                  {"isEqual:", Imp(StringIsEqual), "c12@0:4@8"},
                                  {"hash", Imp(StringHash), "I8@0:4"},
                                  {"copyWithZone:", Imp(StringCopy), "@12@0:4^{_NSZone=}8"},
                                  {"description", Imp(StringDescription), "@8@0:4"},
                              },
                              {}});
  constant_string_class = DefineClass({"NSConstantString",
                                       string_class,
                                       0,
                                       {
                                           {"retain", Imp(ImmortalRetain), "@8@0:4"},
                                           {"release", Imp(ImmortalRelease), "Vv8@0:4"},
                                           {"autorelease", Imp(ImmortalRetain), "@8@0:4"},
                                           {"retainCount", Imp(ImmortalRetainCount), "I8@0:4"},
                                       },
                                       {}});
  return true;
}

// Allocates an instance of cls with room for length units; nil when memory runs out.
id AllocateString(Class cls, CFIndex length) {
  // A new instance starts with zeroed instance variables, so with length 0 it already is a valid
  // empty string that needs no buffer.
  id object = class_createInstance(cls, 0);
  if (object == nullptr || length == 0) return object;
  StringIvars &s = string_slot.Of(object);
  s.units = static_cast<UniChar *>(std::malloc(length * sizeof(UniChar)));
  if (s.units == nullptr) {
    // StringDealloc runs on the half-made object; both buffers are still null, and freeing null
    // does nothing.
    objc_release(object);
    return nullptr;
  }
  s.length = length;
  return object;
}

}  // namespace

// Must run after every change to the units or length: equality, hash and the encoding shortcuts
// trust the values stored here.
CFStringRef SealUnits(id object) {
  StringIvars &s = string_slot.Of(object);
  s.hash = HashOfUnits(s.units, s.length);
  s.ascii = true;
  // Stops at the first unit of 0x80 or above; an empty text counts as ASCII.
  for (CFIndex i = 0; i < s.length && s.ascii; ++i) s.ascii = s.units[i] < 0x80;
  // The field is cleared as its buffer is freed, so CachedUtf8 builds the text afresh instead of
  // returning a freed pointer.
  std::free(std::exchange(s.utf8, nullptr));
  return static_cast<CFStringRef>(object);
}

CFStringRef NewStringAdopting(Class cls, text::Units units) {
  id object = class_createInstance(cls, 0);
  if (object == nullptr) {
    // The units belong to this function from the call on, so failure frees them and callers must
    // not.
    std::free(units.data);
    return nullptr;
  }
  StringIvars &s = string_slot.Of(object);
  s.units = units.data;
  s.length = units.length;
  return SealUnits(object);
}

namespace {

CFStringRef NewDecodedOfClass(Class cls, const char *bytes, std::size_t size,
                              CFStringEncoding encoding, bool external) {
  text::Units units;
  if (!text::DecodeBytes(bytes, size, encoding, external, units)) return nullptr;
  return NewStringAdopting(cls, units);
}

// The lock guards the map. Keys are copies of the literal's text, so equal literals at different
// addresses find the same string.
struct ConstantTable {
  std::mutex lock;
  std::unordered_map<std::string, CFStringRef> strings;
};

// Never destroyed: constant strings outlive every static destructor that might use them.
ConstantTable &Constants() {
  static ConstantTable *table = new ConstantTable;
  return *table;
}

CFStringRef NewConstantString(const char *literal) {
  std::size_t size = std::strlen(literal);
  bool utf8 = true;
  // UTF-8 is tried first. A literal holding the lone byte 0x8E is not valid UTF-8, so it is read
  // again as Mac Roman, where every byte maps to a character.
  CFStringRef made =
      NewDecodedOfClass(constant_string_class, literal, size, kCFStringEncodingUTF8, false);
  if (made == nullptr) {
    utf8 = false;
    made =
        NewDecodedOfClass(constant_string_class, literal, size, kCFStringEncodingMacRoman, false);
  }
  // A Mac Roman literal's bytes are not its UTF-8 form, so its cache stays empty and CachedUtf8
  // converts on request.
  if (made != nullptr && utf8) {
    // Has to follow the sealing done while the string was made, since SealUnits frees whatever
    // utf8 holds.
    StringOf(made).utf8 = const_cast<char *>(literal);  // the literal is the process's too
  }
  return made;
}

}  // namespace

void RegisterStringClasses() {
  // A local static is initialised once even when several threads arrive together, so repeated
  // calls do not define the classes again.
  static const bool defined = DefineStringClasses();
  (void)defined;
}

Class StringClass() { return string_class; }
Class ConstantStringClass() { return constant_string_class; }
StringIvars &StringOf(CFStringRef string) { return string_slot.Of(string); }

const StringIvars &CheckedString(CFStringRef string, const char *function) {
  if (!objc::is_kind_of(const_cast<qvx_CFString *>(string), string_class)) {
    objc::raise("NSInvalidArgumentException", (std::string(function) + ": not a string").c_str());
  }
  return string_slot.Of(string);
}

CFStringRef NewString(const UniChar *units, CFIndex length) {
  if (qvx_fault_hit("cf.alloc")) return nullptr;
  id object = AllocateString(string_class, length);
  if (object == nullptr) return nullptr;
  // Skipped for length 0, where both pointers may be null.
  if (length > 0) std::memcpy(string_slot.Of(object).units, units, length * sizeof(UniChar));
  return SealUnits(object);
}

CFStringRef NewDecodedString(const char *bytes, std::size_t size, CFStringEncoding encoding,
                             bool external) {
  if (qvx_fault_hit("cf.alloc")) return nullptr;
  return NewDecodedOfClass(string_class, bytes, size, encoding, external);
}

CFStringRef InternConstantString(const char *literal) {
  // Needed when a literal is interned before the load-time constructor has run; afterwards it does
  // nothing.
  RegisterStringClasses();
  ConstantTable &table = Constants();
  // Held from the lookup to the insertion; otherwise two threads with the same literal could each
  // make a string and the pointers would differ.
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.strings.find(literal);
  if (found != table.strings.end()) return found->second;
  CFStringRef made = NewConstantString(literal);
  // A failure is not remembered, so the next call for the literal tries again.
  if (made != nullptr) table.strings.emplace(literal, made);
  return made;
}

const char *CachedUtf8(CFStringRef string) {
  StringIvars &s = StringOf(string);
  // Readers take no lock. The acquire load pairs with the release in the exchange below, so a
  // thread that sees the pointer also sees the finished bytes.
  std::atomic_ref<char *> cache(s.utf8);
  char *cached = cache.load(std::memory_order_acquire);
  if (cached != nullptr) return cached;
  // Encodes twice: with no output buffer to count the bytes, then into a block of that size plus
  // the zero. The single unit 0x00E9 counts 2, so 3 bytes are allocated.
  CFIndex size = text::EncodeUnits(s.units, s.length, kCFStringEncodingUTF8, nullptr, 0);
  if (size == text::kInvalid) return nullptr;
  char *made = static_cast<char *>(std::malloc(size + 1));
  if (made == nullptr) return nullptr;
  text::EncodeUnits(s.units, s.length, kCFStringEncodingUTF8, made, size);
  made[size] = '\0';
  // On failure the exchange loads the other thread's pointer into cached. This thread's buffer was
  // never published, so it can be freed and the shared one returned.
  if (cache.compare_exchange_strong(cached, made, std::memory_order_acq_rel)) return made;
  std::free(made);
  return cached;
}

}  // namespace cf

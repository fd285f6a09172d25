// NSURL instances: made whole by NewUrl (a half-made one is released, and -dealloc frees
// whatever it got), equal when their texts and bases are.
#include "url_class.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CoreFoundation/ClassDefinition.hpp"
#include "CoreFoundation/TextBuilder.hpp"
#include "fault/fault.h"
#include "objc/exception.hpp"
#include "objc/send.hpp"
#include "string_class.hpp"

namespace cf {
namespace {

// Builds, compares and frees NSURL objects whose state is a UrlIvars block reached through
// url_slot. RegisterUrlClass has to run first, since it reserves that block and sets url_class,
// which creation and the type checks use. NewUrl parses the text, creates the instance and has
// FillUrl copy the text and resolve it against the base. The resolved form is kept beside the
// given text, so a relative URL can itself be the base of another.
IvarSlot<UrlIvars> url_slot;
Class url_class = nullptr;

id AsObject(const void *object) { return static_cast<id>(const_cast<void *>(object)); }

void UrlDealloc(id self, SEL) {
  UrlIvars &u = url_slot.Of(self);
  // Without a base FillUrl lets absolute point at text, so the pointers are compared first;
  // freeing both would free one block twice.
  if (u.absolute != u.text) std::free(u.absolute);
  std::free(u.text);
  CFRelease(u.string);
  CFRelease(u.base);
  // Goes last, because NSObject's -dealloc gives back the memory that u refers to.
  objc::send_super<void>(self, url_class, objc::sel<"dealloc">());
}

BOOL UrlIsEqual(id self, SEL, id other) {
  if (self == other) return YES;
  if (!objc::is_kind_of(other, url_class)) return NO;
  const UrlIvars &a = url_slot.Of(self);
  const UrlIvars &b = url_slot.Of(other);
  return a.own() == b.own() && CFEqual(a.base, b.base) ? YES : NO;
}

// Equal URLs have equal strings, so leaving the base out keeps the hash consistent with isEqual:;
// the same text on two bases merely collides.
unsigned UrlHash(id self, SEL) { return static_cast<unsigned>(CFHash(url_slot.Of(self).string)); }
id UrlCopy(id self, SEL, void *) { return objc_retain(self); }  // immutable: a copy is itself

// The text, and for a relative URL " -- " and the base's description, as Cocoa writes it.
id UrlDescription(id self, SEL) {
  const UrlIvars &u = url_slot.Of(self);
  if (u.base == nullptr) return objc_autorelease(objc_retain(AsObject(u.string)));
  TextBuilder text;
  text.AppendString(u.string);
  text.AppendAscii(" -- ");
  text.AppendDescriptionOf(AsObject(u.base));
  CFStringRef made = text.Create();
  return made != nullptr ? objc_autorelease(AsObject(made)) : nullptr;
}

char *CopyText(std::string_view text) {
  char *copy = static_cast<char *>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  // The terminator is needed because own() and resolved() find the length by it.
  copy[text.size()] = '\0';
  return copy;
}

// Fills a new URL's ivars; false when memory runs out (what was filled is freed by -dealloc).
bool FillUrl(UrlIvars &u, std::string_view text, const url::Parts &parts, CFURLRef base) {
  u.parts = parts;
  u.text = CopyText(text);
  text::Units units;
  if (u.text == nullptr ||
      !text::DecodeBytes(text.data(), text.size(), kCFStringEncodingASCII, false, units)) {
    return false;
  }
  u.string = NewStringAdopting(StringClass(), units);
  if (u.string == nullptr) return false;
  if (base == nullptr) {
    u.absolute = u.text;
    u.absolute_parts = parts;
    return true;
  }
  const UrlIvars &b = url_slot.Of(base);
  // Works from the base's resolved text, so a base that is itself relative needs no walk up its
  // chain.
  std::string absolute = url::Resolve(b.resolved(), b.absolute_parts, text, parts);
  u.absolute = CopyText(absolute);
  // Parsed afresh because ranges are offsets into one text, and those of the given text do not fit
  // the resolved one.
  if (u.absolute == nullptr || !url::Parse(absolute, u.absolute_parts)) return false;
  u.base = static_cast<CFURLRef>(CFRetain(base));
  return true;
}

}  // namespace

Class UrlClass() { return url_class; }

void RegisterUrlClass() {
  Class root = objc_getClass("NSObject");
  url_class = DefineClass({"NSURL",
                           root,
                           url_slot.Reserve(root),
                           {
                               {"dealloc", Imp(UrlDealloc), "v8@0:4"},
                               {"isEqual:", Imp(UrlIsEqual), "c12@0:4@8"},
                               {"hash", Imp(UrlHash), "I8@0:4"},
                               {"copyWithZone:", Imp(UrlCopy), "@12@0:4^{_NSZone=}8"},
                               {"description", Imp(UrlDescription), "@8@0:4"},
                           },
                           {}});
}

CFURLRef NewUrl(std::string_view text, CFURLRef base) {
  url::Parts parts;
  if (!url::Parse(text, parts)) return nullptr;
  // Comes before the check below, so a base that the text makes irrelevant is not checked at all.
  if (parts.scheme.present) base = nullptr;
  if (base != nullptr) CheckedUrl(base, "CFURLCreateWithString");
  if (qvx_fault_hit("cf.alloc")) return nullptr;
  id object = class_createInstance(url_class, 0);
  if (object == nullptr) return nullptr;
  if (!FillUrl(url_slot.Of(object), text, parts, base)) {
    // class_createInstance zeroes the ivars, so -dealloc finds null in the pointers FillUrl did
    // not reach.
    objc_release(object);
    return nullptr;
  }
  return static_cast<CFURLRef>(object);
}

const UrlIvars &CheckedUrl(CFURLRef url, const char *function) {
  if (!objc::is_kind_of(AsObject(url), url_class)) {
    objc::raise("NSInvalidArgumentException", (std::string(function) + ": not a URL").c_str());
  }
  return url_slot.Of(url);
}

const char *UrlTextOf(CFStringRef text, const char *function) {
  const StringIvars &string = CheckedString(text, function);
  const UniChar *const begin = string.units, *const end = begin + string.length;
  if (std::find(begin, end, UniChar{0}) != end) return nullptr;
  return CachedUtf8(text);
}

}  // namespace cf

// NSString's Foundation methods, added to Core Foundation's NSString class. Initialisers
// answer a new string and release the receiver that +alloc made, as Cocoa's class clusters
// do: the storage of a string is only known once its text is.
#include <cstdarg>

#include "CoreFoundation/ClassDefinition.hpp"
#include "CoreFoundation/CoreFoundation.h"
#include "foundation_internal.hpp"
#include "objc/send.hpp"
#include "string_format.hpp"

namespace {

// A cast without a check or a retain, so the object must be a string.
CFStringRef AsString(id object) { return static_cast<CFStringRef>(object); }

// A null text raises, naming the method that was called; bytes that are not valid UTF-8 give nil
// instead. The result is owned by the caller.
CFStringRef CreateFromUtf8(const char *text, const char *method) {
  if (text == nullptr) ns::Raise("NSInvalidArgumentException", "*** %s: NULL cString", method);
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

id StringEmpty(id, SEL) {
  // With a length of 0 no characters are read, so the null pointer is allowed.
  return ns::Autoreleased(CFStringCreateWithCharacters(nullptr, nullptr, 0));
}

id StringWithUtf8(id, SEL, const char *text) {
  // A nil result passes through the autorelease as nil.
  return ns::Autoreleased(CreateFromUtf8(text, "+[NSString stringWithUTF8String:]"));
}

id InitWithUtf8(id self, SEL, const char *text) {
  // Released before the text is looked at, so the receiver does not leak if CreateFromUtf8 raises.
  // self must not be touched after this; the new string's +1 takes the place of the one from
  // +alloc.
  objc_release(self);
  return ns::AsObject(CreateFromUtf8(text, "-[NSString initWithUTF8String:]"));
}

// The nil test has to come before CreateFormattedString, which asks the format for its length at
// once. Both format methods pass through here and differ in the name put in the message and in who
// owns the result.
CFStringRef CreateFormatted(id format, va_list arguments, const char *method) {
  if (format == nullptr) ns::Raise("NSInvalidArgumentException", "*** %s: nil format", method);
  return ns::CreateFormattedString(AsString(format), arguments);
}

id StringWithFormat(id, SEL, id format, ...) {
  va_list arguments;
  va_start(arguments, format);
  CFStringRef made = CreateFormatted(format, arguments, "+[NSString stringWithFormat:]");
  va_end(arguments);
  return ns::Autoreleased(made);
}

id InitWithFormat(id self, SEL, id format, ...) {
  // The receiver goes first for the same reason as in InitWithUtf8: a nil format raises below.
  objc_release(self);
  va_list arguments;
  va_start(arguments, format);
  CFStringRef made = CreateFormatted(format, arguments, "-[NSString initWithFormat:]");
  va_end(arguments);
  return ns::AsObject(made);
}

// The UTF-8 lives in the string; keeping the string until the pool drains keeps it valid.
const char *Utf8String(id self, SEL) {
  objc_autorelease(objc_retain(self));
  return CFStringGetCStringPtr(AsString(self), kCFStringEncodingUTF8);
}

// Counts UTF-16 units, so a character outside the basic plane counts as two.
unsigned StringLength(id self, SEL) { return CFStringGetLength(AsString(self)); }

UniChar CharacterAtIndex(id self, SEL, unsigned index) {
  CFIndex length = CFStringGetLength(AsString(self));
  // Compared as unsigned, before the index becomes a CFIndex: for length 3 the indexes 0 to 2
  // pass, and a caller's -1 arrives as 4294967295 and raises. An empty string has no valid index.
  if (index >= static_cast<unsigned>(length)) {
    ns::Raise("NSRangeException", "-[NSString characterAtIndex:]: Range or index out of bounds");
  }
  return CFStringGetCharacterAtIndex(AsString(self), static_cast<CFIndex>(index));
}

BOOL IsEqualToString(id self, SEL, id other) {
  // nil is ruled out before CFEqual is called, and the answer is then NO.
  return other != nullptr && CFEqual(AsString(self), AsString(other)) ? YES : NO;
}

}  // namespace

namespace ns {

// NSString must already exist, since it is looked up by name and added to, not defined here. The
// trailing true goes with the variadic methods, whose arguments after the format do not appear in
// the type string.
void RegisterStringMethods() {
  Class string = objc_getClass("NSString");
  cf::AddInstanceMethods(string,
                         {
                             {"initWithUTF8String:", cf::Imp(InitWithUtf8), "@12@0:4r*8"},
                             {"initWithFormat:", cf::Imp(InitWithFormat), "@12@0:4@8", true},
                             {"UTF8String", cf::Imp(Utf8String), "r*8@0:4"},
                             {"length", cf::Imp(StringLength), "I8@0:4"},
                             {"characterAtIndex:", cf::Imp(CharacterAtIndex), "S12@0:4I8"},
                             {"isEqualToString:", cf::Imp(IsEqualToString), "c12@0:4@8"},
                         });
  cf::AddClassMethods(string,
                      {
                          {"string", cf::Imp(StringEmpty), "@8@0:4"},
                          {"stringWithUTF8String:", cf::Imp(StringWithUtf8), "@12@0:4r*8"},
                          {"stringWithFormat:", cf::Imp(StringWithFormat), "@12@0:4@8", true},
                      });
}

}  // namespace ns

// NSDictionary's Foundation methods, added to Core Foundation's dictionary classes: CF-type
// dictionaries, made immutable or mutable after the class the factory is sent to.
#include <cstdarg>
#include <vector>

#include "CoreFoundation/ClassDefinition.hpp"
#include "CoreFoundation/CoreFoundation.h"
#include "foundation_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

// Adds methods to two dictionary classes that already exist, looked up by name at registration,
// and stores everything through CFDictionary calls on the object itself. The factories gather
// their pairs into parallel key and object lists, and MakeDictionary turns those into an immutable
// or mutable dictionary according to the receiver's class. Both class pointers are nil until
// RegisterDictionaryMethods has run, and the factories depend on the mutable one to choose.
Class dictionary_class = nullptr;
Class mutable_dictionary_class = nullptr;

CFDictionaryRef AsDictionary(id object) { return static_cast<CFDictionaryRef>(object); }
// A bare cast with no check: it relies on the mutating methods being registered on the mutable
// class alone.
CFMutableDictionaryRef AsMutable(id object) { return static_cast<CFMutableDictionaryRef>(object); }

// Walks up the superclasses, so a subclass of NSMutableDictionary counts as mutable too.
bool IsMutableClass(id receiver) {
  for (Class c = cf::AsClass(receiver); c != nullptr; c = class_getSuperclass(c)) {
    if (c == mutable_dictionary_class) return true;
  }
  return false;
}

// The factories' answer: autoreleased; a dictionary whose memory could not be had raises
// NSMallocException, as Cocoa's factories do, rather than answering nil.
id Made(CFTypeRef made) {
  if (made == nullptr)
    ns::Raise("NSMallocException", "*** +[NSDictionary dictionary]: out of memory");
  return ns::Autoreleased(made);
}

// A new autoreleased dictionary of the pairs; objects[i] is stored under keys[i].
id MakeDictionary(id receiver, const std::vector<const void *> &keys,
                  const std::vector<const void *> &objects) {
  CFIndex count = static_cast<CFIndex>(keys.size());
  // Only mutability is taken from the receiver: a subclass gets a plain CF dictionary, not an
  // instance of itself.
  if (!IsMutableClass(receiver)) {
    return Made(CFDictionaryCreate(
        nullptr, const_cast<const void **>(keys.data()), const_cast<const void **>(objects.data()),
        count, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  }
  CFMutableDictionaryRef made = CFDictionaryCreateMutable(
      nullptr, count, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // A failed creation skips the loop and is left for Made to raise. Setting replaces, so among
  // pairs with equal keys the last one stays.
  for (CFIndex i = 0; made != nullptr && i < count; ++i) {
    CFDictionarySetValue(made, keys[i], objects[i]);
  }
  return Made(made);
}

// The object is tested first, so when both are nil the error names the object.
void CheckPair(id object, id key, const char *method) {
  if (object == nullptr)
    ns::Raise("NSInvalidArgumentException", "*** %s: object cannot be nil", method);
  if (key == nullptr) ns::Raise("NSInvalidArgumentException", "*** %s: key cannot be nil", method);
}

id EmptyDictionary(id self, SEL) { return MakeDictionary(self, {}, {}); }

id DictionaryWithObjectForKey(id self, SEL, id object, id key) {
  CheckPair(object, key, "+[NSDictionary dictionaryWithObject:forKey:]");
  return MakeDictionary(self, {key}, {object});
}

// Pairs of object then key, up to the first nil object; a pair without its key is an error.
id DictionaryWithObjectsAndKeys(id self, SEL, id first, ...) {
  std::vector<const void *> keys, objects;
  bool key_missing = false;
  va_list rest;
  va_start(rest, first);
  // With v1, k1, v2, k2, nil the lists become {v1, v2} and {k1, k2}. A nil first object ends the
  // loop before any further argument is read, giving an empty dictionary.
  for (id object = first; object != nullptr; object = va_arg(rest, id)) {
    id key = va_arg(rest, id);
    key_missing = key == nullptr;
    // Leaves before the loop step, which would read an argument beyond the nil key.
    if (key_missing) break;
    objects.push_back(object);
    keys.push_back(key);
  }
  va_end(rest);
  // Raised only after va_end, since Raise does not return; no partial dictionary is made.
  if (key_missing) {
    ns::Raise("NSInvalidArgumentException",
              "+[NSDictionary dictionaryWithObjectsAndKeys:]: second object of each pair must "
              "be non-nil");
  }
  return MakeDictionary(self, keys, objects);
}

id ObjectForKey(id self, SEL, id key) {
  // An absent key gives nil. The value is not retained for the caller, so it is only sure to last
  // while the dictionary holds it.
  return ns::AsObject(CFDictionaryGetValue(AsDictionary(self), key));
}

unsigned DictionaryCount(id self, SEL) {
  return static_cast<unsigned>(CFDictionaryGetCount(AsDictionary(self)));
}

void SetObjectForKey(id self, SEL, id object, id key) {
  CheckPair(object, key, "-[NSMutableDictionary setObject:forKey:]");
  // The message passes the object first, while CF takes the key first.
  CFDictionarySetValue(AsMutable(self), key, object);
}

void RemoveObjectForKey(id self, SEL, id key) {
  if (key == nullptr) {
    ns::Raise("NSInvalidArgumentException",
              "*** -[NSMutableDictionary removeObjectForKey:]: key cannot be nil");
  }
  CFDictionaryRemoveValue(AsMutable(self), key);
}

}  // namespace

namespace ns {

void RegisterDictionaryMethods() {
  dictionary_class = objc_getClass("NSDictionary");
  mutable_dictionary_class = objc_getClass("NSMutableDictionary");
  cf::AddInstanceMethods(dictionary_class,
                         {
                             {"objectForKey:", cf::Imp(ObjectForKey), "@12@0:4@8"},
                             {"count", cf::Imp(DictionaryCount), "I8@0:4"},
                         });
  // Added to NSDictionary only; sent to NSMutableDictionary, the same functions run and
  // IsMutableClass tells the two apart.
  cf::AddClassMethods(
      dictionary_class,
      {
          {"dictionary", cf::Imp(EmptyDictionary), "@8@0:4"},
          {"dictionaryWithObject:forKey:", cf::Imp(DictionaryWithObjectForKey), "@16@0:4@8@12"},
          {"dictionaryWithObjectsAndKeys:", cf::Imp(DictionaryWithObjectsAndKeys), "@12@0:4@8",
           true},
      });
  cf::AddInstanceMethods(mutable_dictionary_class,
                         {
                             {"setObject:forKey:", cf::Imp(SetObjectForKey), "v16@0:4@8@12"},
                             {"removeObjectForKey:", cf::Imp(RemoveObjectForKey), "v12@0:4@8"},
                         });
}

}  // namespace ns

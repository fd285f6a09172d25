// NSArray and NSMutableArray: a growable vector of retained objects. Removal takes the
// element out before releasing it, so that a -dealloc it runs finds the array consistent.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CoreFoundation/ClassDefinition.hpp"
#include "CoreFoundation/TextBuilder.hpp"
#include "Foundation/NSObjCRuntime.h"
#include "fault/fault.h"
#include "foundation_internal.hpp"
#include "objc/send.hpp"

namespace {

// The first count entries of items are retained and never nil; slots from count up to capacity
// hold nothing meaningful. Insert and RemoveAt are the two places that change count.
struct ArrayIvars {
  id *items;
  unsigned count;
  unsigned capacity;
};

// Where the ivars sit in an instance. RegisterArrayClasses reserves the place, so Of() is for use
// after that.
cf::IvarSlot<ArrayIvars> array_slot;
Class array_class = nullptr;
Class mutable_array_class = nullptr;

// Identity is tested first, so an object matches itself without a message being sent.
bool Equal(id a, id b) { return a == b || objc::send<BOOL>(a, objc::sel<"isEqual:">(), b) != NO; }

// Room for one more element; raises NSMallocException when the storage cannot grow.
void Reserve(ArrayIvars &a, unsigned wanted) {
  if (wanted <= a.capacity) return;
  // Doubling from 4 (4, 8, 16) keeps repeated -addObject: from reallocating at each call.
  unsigned capacity = a.capacity < 4 ? 4 : a.capacity * 2;
  if (capacity < wanted) capacity = wanted;
  // The result goes to a separate pointer because a failed realloc leaves the old block allocated:
  // items and capacity still describe it when the raise happens.
  void *grown = std::realloc(a.items, capacity * sizeof(id));
  if (grown == nullptr) ns::Raise("NSMallocException", "*** NSArray: cannot grow to %u", capacity);
  a.items = static_cast<id *>(grown);
  a.capacity = capacity;
}

// Raises unless index < limit. Reads and removals pass count as the limit, insertion count + 1:
// with 3 elements, inserting at 3 appends, while reading at 3 raises "index 3 beyond bounds [0 ..
// 2]".
void CheckIndex(const ArrayIvars &a, unsigned index, unsigned limit, const char *method) {
  if (index < limit) return;
  // An empty array has its own message, since count - 1 would wrap round to the largest unsigned.
  if (a.count == 0)
    ns::Raise("NSRangeException", "*** %s: index %u beyond bounds for empty array", method, index);
  ns::Raise("NSRangeException", "*** %s: index %u beyond bounds [0 .. %u]", method, index,
            a.count - 1);
}

void Insert(id array, id object, unsigned index, const char *method) {
  if (object == nullptr)
    ns::Raise("NSInvalidArgumentException", "*** %s: object cannot be nil", method);
  ArrayIvars &a = array_slot.Of(array);
  CheckIndex(a, index, a.count + 1, method);
  // Everything that can raise comes before the memmove and the retain, so a failed insertion
  // leaves the list as it was and the object without an extra retain.
  Reserve(a, a.count + 1);
  std::memmove(a.items + index + 1, a.items + index, (a.count - index) * sizeof(id));
  a.items[index] = objc_retain(object);
  ++a.count;
}

// Does not check the index: it must be below count, or count - index - 1 wraps and the memmove
// runs far past the storage. Callers check first.
void RemoveAt(id array, unsigned index) {
  ArrayIvars &a = array_slot.Of(array);
  id gone = a.items[index];
  std::memmove(a.items + index, a.items + index + 1, (a.count - index - 1) * sizeof(id));
  --a.count;
  objc_release(gone);
}

// A new autoreleased array of the receiver's class holding objects (none nil).
id MakeArray(id receiver, const std::vector<id> &objects, const char *method) {
  id made = ns::NewInstance(cf::AsClass(receiver));
  if (made == nullptr) return nullptr;
  ArrayIvars &a = array_slot.Of(made);
  // Stands for a failure of the first storage. An empty array needs none, so it does not count a
  // call on the site here.
  if (!objects.empty() && qvx_fault_hit("ns.alloc")) {
    objc_release(made);
    return nullptr;
  }
  objc_autorelease(made);  // a raise from Insert then leaves nothing behind
  for (id object : objects) Insert(made, object, a.count, method);
  return made;
}

id EmptyArray(id self, SEL) { return MakeArray(self, {}, "+[NSArray array]"); }
id ArrayWithObject(id self, SEL, id object) {
  // A nil object still makes a list of one element, so Insert raises for it instead of an empty
  // array coming back.
  return MakeArray(self, {object}, "+[NSArray arrayWithObject:]");
}
id ArrayWithObjects(id self, SEL, id first, ...) {
  std::vector<id> objects;
  va_list rest;
  va_start(rest, first);
  // The first nil ends the list, so a nil first argument gives an empty array, and a call without
  // the closing nil would read past its arguments.
  for (id object = first; object != nullptr; object = va_arg(rest, id)) objects.push_back(object);
  va_end(rest);
  return MakeArray(self, objects, "+[NSArray arrayWithObjects:]");
}

void ArrayDealloc(id self, SEL) {
  ArrayIvars &a = array_slot.Of(self);
  while (a.count > 0) RemoveAt(self, a.count - 1);
  std::free(a.items);
  // The class passed is the one this method is defined on, not the receiver's own: for an
  // NSMutableArray, the superclass of its own class is NSArray, which would lead back here.
  objc::send_super<void>(self, array_class, objc::sel<"dealloc">());
}

unsigned ArrayCount(id self, SEL) { return array_slot.Of(self).count; }

id ObjectAtIndex(id self, SEL, unsigned index) {
  const ArrayIvars &a = array_slot.Of(self);
  CheckIndex(a, index, a.count, "-[NSArray objectAtIndex:]");
  // The element is not retained for the caller, who must retain it to keep it beyond its removal
  // from the array.
  return a.items[index];
}

id LastObject(id self, SEL) {
  const ArrayIvars &a = array_slot.Of(self);
  return a.count > 0 ? a.items[a.count - 1] : nullptr;
}

unsigned IndexOfObject(id self, SEL, id object) {
  const ArrayIvars &a = array_slot.Of(self);
  if (object == nullptr) return NSNotFound;
  // count and items are read again at each step, because isEqual: runs the element's own code,
  // which may change the array.
  for (unsigned i = 0; i < a.count; ++i) {
    if (Equal(a.items[i], object)) return i;
  }
  return NSNotFound;
}

BOOL ContainsObject(id self, SEL, id object) {
  return IndexOfObject(self, nullptr, object) != static_cast<unsigned>(NSNotFound) ? YES : NO;
}

// Never nil, as in Cocoa: an enumerator that cannot be made raises NSMallocException, so that a
// caller walking the array cannot take the failure for an empty array.
id ObjectEnumerator(id self, SEL) {
  id made = ns::NewIndexEnumerator(self);
  if (made == nullptr)
    ns::Raise("NSMallocException", "*** -[NSArray objectEnumerator]: out of memory");
  return objc_autorelease(made);
}

// "(\n    a,\n    b\n)", as the platform prints arrays.
id ArrayDescription(id self, SEL) {
  const ArrayIvars &a = array_slot.Of(self);
  cf::TextBuilder text;
  text.AppendAscii("(");
  for (unsigned i = 0; i < a.count; ++i) {
    // The separator goes before each element, so no comma follows the last one; an empty array
    // comes out as "()".
    text.AppendAscii(i == 0 ? "\n    " : ",\n    ");
    text.AppendDescriptionOf(a.items[i]);
  }
  text.AppendAscii(a.count > 0 ? "\n)" : ")");
  return ns::Autoreleased(text.Create());
}

void AddObject(id self, SEL, id object) {
  Insert(self, object, array_slot.Of(self).count, "-[NSMutableArray addObject:]");
}

void InsertObjectAtIndex(id self, SEL, id object, unsigned index) {
  Insert(self, object, index, "-[NSMutableArray insertObject:atIndex:]");
}

void RemoveObjectAtIndex(id self, SEL, unsigned index) {
  CheckIndex(array_slot.Of(self), index, array_slot.Of(self).count,
             "-[NSMutableArray removeObjectAtIndex:]");
  RemoveAt(self, index);
}

// Removes every element for which matches(element) holds, from the end backwards.
template <class Matches>
void RemoveMatching(id self, Matches matches) {
  // Going backwards, a removal shifts only elements already visited: in [a, b, a], removing a
  // takes index 2, keeps 1, then takes 0. The test against the current count is needed because
  // isEqual: or a -dealloc run by RemoveAt may have shortened the array meanwhile.
  for (unsigned i = array_slot.Of(self).count; i-- > 0;) {
    if (i < array_slot.Of(self).count && matches(array_slot.Of(self).items[i])) RemoveAt(self, i);
  }
}

void RemoveObject(id self, SEL, id object) {
  if (object != nullptr) RemoveMatching(self, [&](id element) { return Equal(element, object); });
}

void RemoveObjectIdenticalTo(id self, SEL, id object) {
  RemoveMatching(self, [&](id element) { return element == object; });
}

// Releases the elements from last to first and keeps the storage, so refilling the array up to its
// old capacity does not reallocate.
void RemoveAllObjects(id self, SEL) {
  RemoveMatching(self, [](id) { return true; });
}

}  // namespace

namespace ns {

// NSObject must be registered before this runs, and NSArray is defined before NSMutableArray,
// which takes it as superclass and inherits its methods. Each encoding has to match its function:
// "@12@0:4I8" is an object returned, 12 bytes of arguments, self at 0, the selector at 4 and an
// unsigned at 8.
void RegisterArrayClasses() {
  Class root = objc_getClass("NSObject");
  array_class =
      cf::DefineClass({"NSArray",
                       root,
                       array_slot.Reserve(root),
                       {
                           {"dealloc", cf::Imp(ArrayDealloc), "v8@0:4"},
                           {"count", cf::Imp(ArrayCount), "I8@0:4"},
                           {"objectAtIndex:", cf::Imp(ObjectAtIndex), "@12@0:4I8"},
                           {"lastObject", cf::Imp(LastObject), "@8@0:4"},
                           {"indexOfObject:", cf::Imp(IndexOfObject), "I12@0:4@8"},
                           {"containsObject:", cf::Imp(ContainsObject), "c12@0:4@8"},
                           {"objectEnumerator", cf::Imp(ObjectEnumerator), "@8@0:4"},
                           {"description", cf::Imp(ArrayDescription), "@8@0:4"},
                       },
                       {
                           {"array", cf::Imp(EmptyArray), "@8@0:4"},
                           {"arrayWithObject:", cf::Imp(ArrayWithObject), "@12@0:4@8"},
                           {"arrayWithObjects:", cf::Imp(ArrayWithObjects), "@12@0:4@8", true},
                       }});
  mutable_array_class = cf::DefineClass(
      {"NSMutableArray",
       array_class,
       0,
       {
           {"addObject:", cf::Imp(AddObject), "v12@0:4@8"},
           {"insertObject:atIndex:", cf::Imp(InsertObjectAtIndex), "v16@0:4@8I12"},
           {"removeObjectAtIndex:", cf::Imp(RemoveObjectAtIndex), "v12@0:4I8"},
           {"removeObject:", cf::Imp(RemoveObject), "v12@0:4@8"},
           {"removeObjectIdenticalTo:", cf::Imp(RemoveObjectIdenticalTo), "v12@0:4@8"},
           {"removeAllObjects", cf::Imp(RemoveAllObjects), "v8@0:4"},
       },
       {}});
}

}  // namespace ns

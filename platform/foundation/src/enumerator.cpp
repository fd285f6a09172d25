// NSEnumerator over any collection that answers count and objectAtIndex:, walking it by index
// and asking the count afresh each time, so a collection that changes meanwhile never makes it
// read past the end.
#include "CoreFoundation/ClassDefinition.hpp"
#include "foundation_internal.hpp"
#include "objc/send.hpp"

namespace {

struct EnumeratorIvars {
  id collection;  // retained
  unsigned next;
};

cf::IvarSlot<EnumeratorIvars> enumerator_slot;
Class enumerator_class = nullptr;

id NextObject(id self, SEL) {
  EnumeratorIvars &e = enumerator_slot.Of(self);
  if (e.next >= objc::send<unsigned>(e.collection, objc::sel<"count">())) return nullptr;
  return objc::send<id>(e.collection, objc::sel<"objectAtIndex:">(), e.next++);
}

void EnumeratorDealloc(id self, SEL) {
  objc_release(enumerator_slot.Of(self).collection);
  objc::send_super<void>(self, enumerator_class, objc::sel<"dealloc">());
}

}  // namespace

namespace ns {

id NewIndexEnumerator(id collection) {
  id made = NewInstance(enumerator_class);
  if (made != nullptr) enumerator_slot.Of(made).collection = objc_retain(collection);
  return made;
}

void RegisterEnumeratorClass() {
  Class root = objc_getClass("NSObject");
  enumerator_class = cf::DefineClass({"NSEnumerator",
                                      root,
                                      enumerator_slot.Reserve(root),
                                      {
                                          {"nextObject", cf::Imp(NextObject), "@8@0:4"},
                                          {"dealloc", cf::Imp(EnumeratorDealloc), "v8@0:4"},
                                      },
                                      {}});
}

}  // namespace ns

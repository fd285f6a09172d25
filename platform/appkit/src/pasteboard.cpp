// NSPasteboard: the one general pasteboard of the process, holding declared types and the data
// written for them. Types keep the order they were declared in; a type written without having
// been declared is added at the end (the newer pasteboard API's behaviour). Every change of
// contents counts one more in the change count.
#include <atomic>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "AppKit/NSPasteboard.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "fault/fault.h"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

struct Entry {
  id type;  // retained NSString
  id data;  // retained NSData, or nil while only declared
};

struct Contents {
  std::mutex mutex;
  std::vector<Entry> entries;
  int change_count = 0;
};

struct PasteboardIvars {
  Contents *contents;  // never freed: the general pasteboard lives as long as the process
};

cf::IvarSlot<PasteboardIvars> pasteboard_slot;
Class pasteboard_class = nullptr;

Contents &ContentsOf(id self) { return *pasteboard_slot.Of(self).contents; }

bool SameType(id a, id b) { return objc::send<BOOL>(a, objc::sel<"isEqualToString:">(), b) != NO; }

Entry *FindLocked(Contents &c, id type) {
  for (Entry &e : c.entries) {
    if (SameType(e.type, type)) return &e;
  }
  return nullptr;
}

void ClearLocked(Contents &c) {
  for (Entry &e : c.entries) {
    objc_release(e.type);
    objc_release(e.data);
  }
  c.entries.clear();
}

// Appends the types of `list` (an NSArray of NSString) not there yet.
void AddTypesLocked(Contents &c, id list) {
  for (unsigned n = objc::send<unsigned>(list, objc::sel<"count">()), k = 0; k < n; ++k) {
    id type = objc::send<id>(list, objc::sel<"objectAtIndex:">(), k);
    if (!objc::is_kind_of(type, objc::cls<"NSString">())) {
      objc::raise("NSInvalidArgumentException", "-[NSPasteboard declareTypes:owner:]: not a type");
    }
    if (FindLocked(c, type) == nullptr) c.entries.push_back({objc_retain(type), nullptr});
  }
}

int DeclareTypes(id self, SEL, id types, id) {
  Contents &c = ContentsOf(self);
  std::lock_guard<std::mutex> lock(c.mutex);
  ClearLocked(c);
  AddTypesLocked(c, types);
  return ++c.change_count;
}

int AddTypes(id self, SEL, id types, id) {
  Contents &c = ContentsOf(self);
  std::lock_guard<std::mutex> lock(c.mutex);
  AddTypesLocked(c, types);
  return c.change_count;
}

int ClearContents(id self, SEL) {
  Contents &c = ContentsOf(self);
  std::lock_guard<std::mutex> lock(c.mutex);
  ClearLocked(c);
  return ++c.change_count;
}

int ChangeCount(id self, SEL) {
  Contents &c = ContentsOf(self);
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.change_count;
}

BOOL SetDataForType(id self, SEL, id data, id type) {
  if (data == nullptr || type == nullptr || !objc::is_kind_of(type, objc::cls<"NSString">()) ||
      !objc::is_kind_of(data, objc::cls<"NSData">())) {
    return NO;
  }
  Contents &c = ContentsOf(self);
  std::lock_guard<std::mutex> lock(c.mutex);
  Entry *entry = FindLocked(c, type);
  if (entry == nullptr) {
    c.entries.push_back({objc_retain(type), nullptr});
    entry = &c.entries.back();
  }
  objc_retain(data);
  objc_release(std::exchange(entry->data, data));
  return YES;
}

id DataForType(id self, SEL, id type) {
  if (type == nullptr) return nullptr;
  Contents &c = ContentsOf(self);
  id data = nullptr;
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    Entry *entry = FindLocked(c, type);
    if (entry != nullptr) data = objc_retain(entry->data);
  }
  return objc_autorelease(data);
}

id Types(id self, SEL) {
  Contents &c = ContentsOf(self);
  id list = objc::send<id>(objc::cls<"NSMutableArray">(), objc::sel<"array">());
  std::lock_guard<std::mutex> lock(c.mutex);
  for (const Entry &e : c.entries) objc::send<void>(list, objc::sel<"addObject:">(), e.type);
  return list;
}

id AvailableTypeFromArray(id self, SEL, id wanted) {
  Contents &c = ContentsOf(self);
  std::lock_guard<std::mutex> lock(c.mutex);
  for (unsigned n = objc::send<unsigned>(wanted, objc::sel<"count">()), k = 0; k < n; ++k) {
    id type = objc::send<id>(wanted, objc::sel<"objectAtIndex:">(), k);
    if (FindLocked(c, type) != nullptr) return type;
  }
  return nullptr;
}

// Made once, thread-safely, and kept; nil only when the first attempts could not allocate it.
id GeneralPasteboard(id, SEL) {
  static std::atomic<id> shared{nullptr};
  id found = shared.load(std::memory_order_acquire);
  if (found != nullptr || qvx_fault_hit("appkit.pasteboard.alloc")) return found;
  Contents *contents = new (std::nothrow) Contents();
  id made = contents != nullptr ? class_createInstance(pasteboard_class, 0) : nullptr;
  if (made == nullptr) {
    delete contents;
    return nullptr;
  }
  pasteboard_slot.Of(made).contents = contents;
  id expected = nullptr;
  if (shared.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return made;
  objc_release(made);  // another thread's is kept
  delete contents;
  return expected;
}

}  // namespace

namespace appkit {

void RegisterPasteboardClass() {
  Class root = objc_getClass("NSObject");
  pasteboard_class = cf::DefineClass(
      {"NSPasteboard",
       root,
       pasteboard_slot.Reserve(root),
       {
           {"declareTypes:owner:", cf::Imp(DeclareTypes), "i16@0:4@8@12"},
           {"addTypes:owner:", cf::Imp(AddTypes), "i16@0:4@8@12"},
           {"clearContents", cf::Imp(ClearContents), "i8@0:4"},
           {"changeCount", cf::Imp(ChangeCount), "i8@0:4"},
           {"setData:forType:", cf::Imp(SetDataForType), "c16@0:4@8@12"},
           {"dataForType:", cf::Imp(DataForType), "@12@0:4@8"},
           {"types", cf::Imp(Types), "@8@0:4"},
           {"availableTypeFromArray:", cf::Imp(AvailableTypeFromArray), "@12@0:4@8"},
       },
       {
           {"generalPasteboard", cf::Imp(GeneralPasteboard), "@8@0:4"},
       }});
}

}  // namespace appkit

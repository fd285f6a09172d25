// NSData: an owned copy of the bytes, or bytes taken over without a copy (freed, released by
// the owner's function, or left alone when the data ends). Empty data holds no buffer, so
// -bytes answers nil.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CoreFoundation/ClassDefinition.hpp"
#include "CoreFoundation/TextBuilder.hpp"
#include "Foundation/DataOverBytes.hpp"
#include "fault/fault.h"
#include "foundation_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

struct DataIvars {
  void *bytes;  // nil when length is 0
  unsigned length;
  ns::BytesRelease release;  // run on bytes' owner when the data ends; nil: nothing to do
  void *owner;
};

void FreeBytes(void *bytes) { std::free(bytes); }

cf::IvarSlot<DataIvars> data_slot;
Class data_class = nullptr;

// Copies length bytes into the zeroed data object; false when the buffer cannot be had.
bool FillData(id data, const void *bytes, unsigned length) {
  if (length == 0) return true;
  void *copy = qvx_fault_hit("ns.alloc") ? nullptr : std::malloc(length);
  if (copy == nullptr) return false;
  std::memcpy(copy, bytes, length);
  data_slot.Of(data) = {copy, length, FreeBytes, copy};
  return true;
}

// Hands the bytes to the zeroed data object, or to their owner at once when there are none.
void TakeBytes(id data, void *bytes, unsigned length, ns::BytesRelease release, void *owner) {
  if (length == 0) {
    if (release != nullptr) release(owner);
    return;
  }
  data_slot.Of(data) = {bytes, length, release, owner};
}

void CheckBytes(const void *bytes, unsigned length, const char *method) {
  if (bytes == nullptr && length > 0) {
    ns::Raise("NSInvalidArgumentException", "*** %s: nil bytes with length %u", method, length);
  }
}

id InitWithBytes(id self, SEL, const void *bytes, unsigned length) {
  DataIvars &d = data_slot.Of(self);
  if (d.bytes != nullptr) return self;  // already holds its bytes: data is immutable
  if (bytes == nullptr && length > 0) objc_release(self);
  CheckBytes(bytes, length, "-[NSData initWithBytes:length:]");
  if (!FillData(self, bytes, length)) {
    objc_release(self);
    return nullptr;
  }
  return self;
}

id DataWithBytes(id self, SEL, const void *bytes, unsigned length) {
  CheckBytes(bytes, length, "+[NSData dataWithBytes:length:]");
  id made = ns::NewInstance(cf::AsClass(self));
  if (made == nullptr || !FillData(made, bytes, length)) {
    objc_release(made);
    return nullptr;
  }
  return objc_autorelease(made);
}

id EmptyData(id self, SEL) { return DataWithBytes(self, nullptr, nullptr, 0); }

// The no-copy initialisers take the caller's malloc'd bytes: freed with the data when asked,
// and freed at once when the object cannot be made (the caller gave them away either way).
id InitWithBytesNoCopy(id self, SEL, void *bytes, unsigned length, BOOL free_when_done) {
  if (bytes == nullptr && length > 0) objc_release(self);
  CheckBytes(bytes, length, "-[NSData initWithBytesNoCopy:length:freeWhenDone:]");
  if (data_slot.Of(self).bytes != nullptr) {  // already holds its bytes: data is immutable
    if (free_when_done) std::free(bytes);
    return self;
  }
  TakeBytes(self, bytes, length, free_when_done ? FreeBytes : nullptr, bytes);
  return self;
}

id InitWithBytesNoCopyFreeing(id self, SEL, void *bytes, unsigned length) {
  return InitWithBytesNoCopy(self, nullptr, bytes, length, YES);
}

id DataWithBytesNoCopy(id self, SEL, void *bytes, unsigned length, BOOL free_when_done) {
  CheckBytes(bytes, length, "+[NSData dataWithBytesNoCopy:length:freeWhenDone:]");
  id made = ns::NewInstance(cf::AsClass(self));
  if (made == nullptr) {
    if (free_when_done) std::free(bytes);
    return nullptr;
  }
  TakeBytes(made, bytes, length, free_when_done ? FreeBytes : nullptr, bytes);
  return objc_autorelease(made);
}

id DataWithBytesNoCopyFreeing(id self, SEL, void *bytes, unsigned length) {
  return DataWithBytesNoCopy(self, nullptr, bytes, length, YES);
}

void DataDealloc(id self, SEL) {
  const DataIvars &d = data_slot.Of(self);
  if (d.release != nullptr) d.release(d.owner);
  objc::send_super<void>(self, data_class, objc::sel<"dealloc">());
}

const void *DataBytes(id self, SEL) { return data_slot.Of(self).bytes; }
unsigned DataLength(id self, SEL) { return data_slot.Of(self).length; }

BOOL DataIsEqual(id self, SEL, id other) {
  if (self == other) return YES;
  if (!objc::is_kind_of(other, data_class)) return NO;
  const DataIvars &a = data_slot.Of(self);
  const DataIvars &b = data_slot.Of(other);
  return a.length == b.length && (a.length == 0 || std::memcmp(a.bytes, b.bytes, a.length) == 0)
             ? YES
             : NO;
}

// The length mixed with the first bytes: enough to spread data in a dictionary cheaply.
unsigned DataHash(id self, SEL) {
  const DataIvars &d = data_slot.Of(self);
  uint32_t hash = 2166136261u ^ d.length;
  const auto *bytes = static_cast<const unsigned char *>(d.bytes);
  for (unsigned i = 0; i < d.length && i < 80; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

// "<01020304 05>": hexadecimal, a space after every four bytes.
id DataDescription(id self, SEL) {
  const DataIvars &d = data_slot.Of(self);
  const auto *bytes = static_cast<const unsigned char *>(d.bytes);
  static const char kHex[] = "0123456789abcdef";
  cf::TextBuilder text;
  text.AppendUnit('<');
  for (unsigned i = 0; i < d.length; ++i) {
    if (i > 0 && i % 4 == 0) text.AppendUnit(' ');
    text.AppendUnit(kHex[bytes[i] >> 4]);
    text.AppendUnit(kHex[bytes[i] & 0xF]);
  }
  text.AppendUnit('>');
  return ns::Autoreleased(text.Create());
}

// Data is immutable, so a copy is the same object, except over bytes the caller still owns
// (no-copy data that does not free them): those may go once the caller is done with the
// data, so the copy, which may be kept longer, holds bytes of its own. Nil when they cannot
// be had.
id DataCopy(id self, SEL, void *) {
  const DataIvars &d = data_slot.Of(self);
  if (d.bytes == nullptr || d.release != nullptr) return objc_retain(self);
  id made = ns::NewInstance(data_class);
  if (made == nullptr) return nullptr;
  if (!FillData(made, d.bytes, d.length)) {
    objc_release(made);
    return nullptr;
  }
  return made;
}

}  // namespace

namespace ns {

void RegisterDataClass() {
  Class root = objc_getClass("NSObject");
  data_class = cf::DefineClass(
      {"NSData",
       root,
       data_slot.Reserve(root),
       {
           {"initWithBytes:length:", cf::Imp(InitWithBytes), "@16@0:4r^v8I12"},
           {"initWithBytesNoCopy:length:", cf::Imp(InitWithBytesNoCopyFreeing), "@16@0:4^v8I12"},
           {"initWithBytesNoCopy:length:freeWhenDone:", cf::Imp(InitWithBytesNoCopy),
            "@20@0:4^v8I12c16"},
           {"dealloc", cf::Imp(DataDealloc), "v8@0:4"},
           {"bytes", cf::Imp(DataBytes), "r^v8@0:4"},
           {"length", cf::Imp(DataLength), "I8@0:4"},
           {"isEqual:", cf::Imp(DataIsEqual), "c12@0:4@8"},
           {"hash", cf::Imp(DataHash), "I8@0:4"},
           {"description", cf::Imp(DataDescription), "@8@0:4"},
           {"copyWithZone:", cf::Imp(DataCopy), "@12@0:4^{_NSZone=}8"},
       },
       {
           {"data", cf::Imp(EmptyData), "@8@0:4"},
           {"dataWithBytes:length:", cf::Imp(DataWithBytes), "@16@0:4r^v8I12"},
           {"dataWithBytesNoCopy:length:", cf::Imp(DataWithBytesNoCopyFreeing), "@16@0:4^v8I12"},
           {"dataWithBytesNoCopy:length:freeWhenDone:", cf::Imp(DataWithBytesNoCopy),
            "@20@0:4^v8I12c16"},
       }});
}

id DataOverBytes(const void *bytes, unsigned length, BytesRelease release, void *owner) {
  if (bytes == nullptr && length > 0) {
    if (release != nullptr) release(owner);
    return nullptr;
  }
  id made = NewInstance(data_class);
  if (made == nullptr) {
    if (release != nullptr) release(owner);
    return nullptr;
  }
  TakeBytes(made, const_cast<void *>(bytes), length, release, owner);
  return objc_autorelease(made);
}

}  // namespace ns

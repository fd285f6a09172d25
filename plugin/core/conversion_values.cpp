// Conversions that need only the host and the Objective-C runtime: data, sizes, arrays.
#include <cstring>

#include "core/conversions.h"
#include "core/environment.h"
#include "family/host_entries.h"
#include "family/host_ref.h"
#include "family/instance.h"
#include "objc/send.hpp"

// Nil data and empty data end the same way: StringFromBytes answers nil for a null pointer or a
// count of 0, so no length check is needed here.
REALstring StringFromNSData(id data) {
  if (data == nullptr) return nullptr;
  const void *bytes = objc::send<const void *>(data, objc::sel<"bytes">());
  auto length = objc::send<unsigned int>(data, objc::sel<"length">());
  // kEncodingNone is neither of the two wide encodings that StringFromBytes converts to UTF-8, so
  // the bytes arrive unchanged.
  return StringFromBytes(bytes, static_cast<int32_t>(length), kEncodingNone);
}

id NSDataFromString(REALstring string) {
  if (string == nullptr) return nullptr;
  const auto *record = reinterpret_cast<const REALstringRecord *>(string);
  // NSData copies the bytes, so the result does not depend on how long the host string lives.
  return objc::send<id>(objc::cls<"NSData">(), objc::sel<"dataWithBytes:length:">(),
                        static_cast<const void *>(record->buffer + 1),
                        static_cast<unsigned int>(record->length));
}

REALobject NewSizeObject(double width, double height) {
  REALobject size = rb::PluginNewInstance(family::kSizeClass);
  if (size == nullptr) return nullptr;
  SizeOf(size) = {width, height};
  return size;
}

// The pair is returned by value; a caller that changes it does not change the object.
family::SizeData SizeFromSizeObject(REALobject size) {
  if (size == nullptr) return {0.0, 0.0};
  return SizeOf(size);
}

void FillImageRepArray(REALarray array, id representations) {
  if (representations == nullptr) return;
  id enumerator = objc::send<id>(representations, objc::sel<"objectEnumerator">());
  int32_t index = 0;
  for (id rep = objc::send<id>(enumerator, objc::sel<"nextObject">()); rep != nullptr;
       rep = objc::send<id>(enumerator, objc::sel<"nextObject">())) {
    // The array takes a reference of its own; ours goes with the iteration.
    auto wrapper = rb::HostObject::adopt(WrapperForImageRep(rep));
    REALArrayInsertProc insert = rb::RuntimeArrayDirectGetInsertProc(array);
    if (insert != nullptr) insert(array, index, wrapper.get());
    // Counts even when nothing was inserted, so positions match the list: if the second of three
    // wrappers fails, nil goes to 1 and the third still goes to 2.
    ++index;
  }
}

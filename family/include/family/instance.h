// The instance layouts of the family's classes and the names they are registered under, shared
// by every bundle of the family: a bundle that makes or reads another bundle's objects finds
// their layout here, never by copying it.
//
// NSImageQVX, NSImageRepQVX, NSColorQVX: word 0 holds the retained Cocoa object (an NSImage,
// NSImageRep or NSColor), or nil; word 1 is never used. NSSizeQVX: a width and a height as
// doubles. NSExceptionQVX: three host-served String fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "family/host_entries.h"
#include "objc/runtime.h"

namespace family {

inline constexpr const char kImageClass[] = "NSImageQVX";
inline constexpr const char kImageRepClass[] = "NSImageRepQVX";
inline constexpr const char kColorClass[] = "NSColorQVX";
inline constexpr const char kSizeClass[] = "NSSizeQVX";
inline constexpr const char kExceptionClass[] = "NSExceptionQVX";

// Word 0 and the unused word 1 of a wrapper class.
inline constexpr uint32_t kWrapperDataSize = 8;

struct SizeData {
  double width;
  double height;
};
static_assert(sizeof(SizeData) == 16 && offsetof(SizeData, height) == 8);

struct ExceptionData {
  REALstring message;
  REALstring name;
  REALstring reason;
};
static_assert(sizeof(ExceptionData) == 12);

}  // namespace family

// The Handle property serves word 0 as a 32-bit Integer: the address of the held object must
// fit it whole.
static_assert(sizeof(id) == sizeof(int32_t), "Handle stores an object address in 32 bits");

inline id &HeldObject(REALobject wrapper) { return *static_cast<id *>(rb::InstanceData(wrapper)); }

inline family::SizeData &SizeOf(REALobject size) {
  return *static_cast<family::SizeData *>(rb::InstanceData(size));
}

// Values between the host and Cocoa. No conversion raises or reports: one that cannot be done
// gives nil. Names beginning with CF give a new Core Foundation object the caller releases;
// names beginning with NS an autoreleased object; host strings and objects come with one host
// reference for the caller.
#pragma once

#include <cstdint>

#include "Foundation/NSGeometry.h"
#include "family/instance.h"
#include "objc/runtime.h"
#include "rb/plugin_abi.h"

constexpr uint32_t kEncodingMacRoman = 0;
constexpr uint32_t kEncodingUnicode = 0x0100;  // UTF-16 in the machine's byte order
constexpr uint32_t kEncodingUTF8 = 0x08000100;
constexpr uint32_t kEncodingUTF32 = 0x0C000100;
constexpr uint32_t kEncodingNone = 0xFFFF;  // bytes without a text encoding

REALstring StringFromBytes(const void *bytes, int32_t count, uint32_t encoding);
// A CFString or NSString (nil allowed) as a new UTF-8 host string; nil for nil or empty text.
REALstring StringFromCFString(id string);
// Bytes of an NSData as a host string without a text encoding; nil for nil or empty data.
REALstring StringFromNSData(id data);
// A host string as a new CFString (encoding 0xFFFF read as Mac Roman), or nil.
id CFStringFromString(REALstring string);
id NSStringFromString(REALstring string);
// The host string's bytes as an autoreleased NSData (empty data for an empty, non-nil string).
id NSDataFromString(REALstring string);
id CFURLFromString(REALstring string);
id NSURLFromString(REALstring string);
id CFURLFromFolderItem(REALfolderItem item);
id NSURLFromFolderItem(REALfolderItem item);
// A new NSSizeQVX host object holding the two doubles, or nil.
REALobject NewSizeObject(double width, double height);
// The two doubles of an NSSizeQVX object; 0 and 0 for nil.
family::SizeData SizeFromSizeObject(REALobject size);
// Two host doubles as Cocoa's size of two single-precision floats.
inline NSSize NarrowedSize(double width, double height) {
  return NSMakeSize(static_cast<float>(width), static_cast<float>(height));
}
// Appends one NSImageRepQVX wrapper per representation of the list, in order, at indices
// 0, 1, 2...; a wrapper that cannot be made is inserted as nil.
void FillImageRepArray(REALarray array, id representations);

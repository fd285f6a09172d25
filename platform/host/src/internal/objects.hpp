// Host objects: a 24-byte header, then the zeroed instance data, reference counted. Every
// live object is in the host's table, so that entries can tell a real object from an
// address a bundle made up.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/class_info.hpp"
#include "rb/plugin_abi.h"

namespace host::detail {

struct ObjectHeader {
  uint32_t magic;  // kObjectMagic while the object lives
  const ClassInfo *cls;
  int32_t references;
  uint32_t serial;  // order of making, for messages
  uint32_t data_size;
  uint32_t dying;  // set while the destructor runs
};
static_assert(sizeof(ObjectHeader) == REAL_INSTANCE_DATA_OFFSET,
              "host objects are laid out in 32-bit words");

// A new object with one reference; its class constructor has run. Nil when out of memory.
REALobject new_object(const ClassInfo &cls);
// The same without asking fault site "host.object.alloc": for the objects the host itself makes
// to report that memory ran out.
REALobject new_object_unchecked(const ClassInfo &cls);
// The header of a live object, or nil.
ObjectHeader *live_header(const void *object);
// Add and drop one reference; `entry` names the caller in warnings about bogus objects.
void retain_object(REALobject object, const char *entry);
void release_object(REALobject object, const char *entry);
unsigned char *instance_data(REALobject object);
std::map<std::string, std::size_t> live_objects_by_class();

}  // namespace host::detail

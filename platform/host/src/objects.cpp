// Host objects and their references. The table lock guards the table and the counts only;
// constructors and destructors run outside it, because they call back into the host.
#include "internal/objects.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "fault/fault.h"
#include "internal/classes.hpp"
#include "internal/diagnostics.hpp"
#include "internal/entries.hpp"
#include "internal/shortages.hpp"
#include "internal/strings.hpp"

namespace host::detail {
namespace {

// Written when an object is made and zeroed just before its memory is freed. Lookups here go by
// the address in the table and don't read this word.
constexpr uint32_t kObjectMagic = 0x6F585651;  // "QVXo" in memory

std::mutex table_mutex;
std::unordered_map<const void *, ObjectHeader *> live_objects;
uint32_t next_serial = 1;

// The caller must hold table_mutex. The address is only compared as a key, never dereferenced, so
// a made-up pointer is harmless here.
ObjectHeader *lookup_locked(const void *object) {
  auto it = live_objects.find(object);
  return it == live_objects.end() ? nullptr : it->second;
}

void warn_not_live(const void *object, const char *entry) {
  warn(std::string(entry) + " of " + address_text(object) +
       ", which is not a live host object: ignored");
}

// String fields served by the host hold a reference of their own.
void release_string_fields(REALobject object, const ClassInfo &cls) {
  for (const PropertyInfo &p : cls.properties) {
    // Properties served by functions alone are skipped: for them the host keeps no reference in
    // the instance data.
    if (p.type.kind != TypeKind::String || !(p.field_read() || p.field_write())) continue;
    REALstring held = nullptr;
    std::memcpy(&held, instance_data(object) + p.param, sizeof held);
    if (held != nullptr) release_string(held, "a String field of a destroyed object");
  }
}

void destroy(ObjectHeader *header) {
  REALobject object = reinterpret_cast<REALobject>(header);
  // With the count at 0, a lock and unlock pair inside the destructor takes it 0, 1, 0. This flag
  // keeps that second 0 from starting destroy again.
  header->dying = 1;
  if (header->cls->record->destructor != nullptr) header->cls->record->destructor(object);
  {
    std::lock_guard<std::mutex> lock(table_mutex);
    if (header->references > 0) {
      // Cleared so that the next drop to zero destroys the object, running its destructor once
      // more.
      header->dying = 0;
      warn("the destructor of " + header->cls->name + " " + address_text(object) +
           " took a reference to it: the object lives on");
      return;
    }
    live_objects.erase(header);
  }
  // Comes after the destructor, which may still read these fields, and after the check above, so
  // an object that lives on keeps its strings.
  release_string_fields(object, *header->cls);
  header->magic = 0;
  std::free(header);
}

}  // namespace

REALobject new_object(const ClassInfo &cls) {
  // Asked before anything is allocated, so a forced failure runs no constructor and leaves no
  // table entry.
  if (qvx_fault_hit("host.object.alloc")) {
    note_shortage("a host object");
    return nullptr;
  }
  REALobject object = new_object_unchecked(cls);
  if (object == nullptr) note_shortage("a host object");
  return object;
}

REALobject new_object_unchecked(const ClassInfo &cls) {
  // calloc supplies the zeroed instance data; the placement new below fills in the header alone.
  // With 4 bytes of data the block is 24 + 4 = 28 bytes.
  void *memory = std::calloc(1, sizeof(ObjectHeader) + cls.data_size());
  if (memory == nullptr) return nullptr;
  auto *header = new (memory) ObjectHeader{kObjectMagic, &cls, 1, 0, cls.data_size(), 0};
  {
    std::lock_guard<std::mutex> lock(table_mutex);
    header->serial = next_serial++;
    // Entered before the constructor runs, so that entries it calls with this object find it live.
    live_objects.emplace(header, header);
  }
  REALobject object = reinterpret_cast<REALobject>(header);
  if (cls.record->constructor != nullptr) cls.record->constructor(object);
  return object;
}

ObjectHeader *live_header(const void *object) {
  std::lock_guard<std::mutex> lock(table_mutex);
  return lookup_locked(object);
}

void retain_object(REALobject object, const char *entry) {
  if (object == nullptr) return;
  std::lock_guard<std::mutex> lock(table_mutex);
  if (ObjectHeader *header = lookup_locked(object)) {
    ++header->references;
  } else {
    warn_not_live(object, entry);
  }
}

void release_object(REALobject object, const char *entry) {
  if (object == nullptr) return;
  ObjectHeader *last = nullptr;
  {
    std::lock_guard<std::mutex> lock(table_mutex);
    ObjectHeader *header = lookup_locked(object);
    if (header == nullptr || header->references <= 0) {
      warn_not_live(object, entry);
      return;
    }
    // From 2 references a release leaves 1 and nothing more happens; from 1 it reaches 0 and the
    // object is destroyed, but only once the lock is given back, since destroy takes it again.
    if (--header->references == 0 && !header->dying) last = header;
  }
  if (last != nullptr) destroy(last);
}

unsigned char *instance_data(REALobject object) {
  return reinterpret_cast<unsigned char *>(object) + REAL_INSTANCE_DATA_OFFSET;
}

std::map<std::string, std::size_t> live_objects_by_class() {
  std::lock_guard<std::mutex> lock(table_mutex);
  std::map<std::string, std::size_t> counts;
  // An object whose destructor is still running is counted too, as it leaves the table only
  // afterwards.
  for (const auto &[address, header] : live_objects) ++counts[header->cls->name];
  return counts;
}

}  // namespace host::detail

namespace host::entries {

REALobject PluginNewInstance(const char *class_name) {
  if (class_name == nullptr) return nullptr;
  const ClassInfo *cls = detail::find_class(class_name);
  // Nil stands both for a name find_class doesn't know and for a failed allocation; only the
  // latter is noted as a shortage here.
  return cls == nullptr ? nullptr : detail::new_object(*cls);
}

void REALLockObject(REALobject object) { detail::retain_object(object, "REALLockObject"); }

void REALUnlockObject(REALobject object) { detail::release_object(object, "REALUnlockObject"); }

}  // namespace host::entries

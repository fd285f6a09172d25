// Objects: making and disposing of instances, the live table and live counts, and reference
// counts kept in the hidden header in front of each instance.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "fault/fault.h"
#include "internal/object_header.hpp"
#include "internal/objects.hpp"
#include "internal/runtime_state.hpp"
#include "objc/debug.hpp"
#include "objc/send.hpp"

namespace objc::internal {

// Relaxed order is enough here: the count only goes up, and no other memory is read on the
// strength of the new value.
void retain_instance(id object) {
  header_of(object)->retain_count.fetch_add(1, std::memory_order_relaxed);
}

void release_instance(id object) {
  std::atomic<uint32_t> &count = header_of(object)->retain_count;
  uint32_t seen = count.load(std::memory_order_relaxed);
  // A plain subtraction would wrap a zero count round to 4294967295, so the loop stores seen - 1
  // only while the count still equals seen; a failed exchange reloads seen and the zero test runs
  // again.
  do {
    if (seen == 0) return;  // already being deallocated
  } while (!count.compare_exchange_weak(seen, seen - 1, std::memory_order_acq_rel));
  // seen is the count before this release: 2 becomes 1 and nothing is sent, 1 becomes 0 and this
  // one caller sends -dealloc.
  if (seen == 1) send<void>(object, sel<"dealloc">());
}

unsigned retain_count_of(id object) {
  return header_of(object)->retain_count.load(std::memory_order_relaxed);
}

}  // namespace objc::internal

using objc::internal::header_of;
using objc::internal::ObjectHeader;
using objc::internal::state;

extern "C" id class_createInstance(Class cls, size_t extra_bytes) {
  if (cls == nullptr || cls->meta) return nullptr;
  // Tested by subtraction because a huge extra_bytes could wrap the sum passed to calloc and yield
  // a block that is too small.
  if (extra_bytes > SIZE_MAX - sizeof(ObjectHeader) - cls->instance_size) return nullptr;
  if (qvx_fault_hit("objc.alloc")) return nullptr;
  void *block = std::calloc(1, sizeof(ObjectHeader) + cls->instance_size + extra_bytes);
  if (block == nullptr) return nullptr;
  // The count starts at 1, the reference the caller owns.
  auto *header = new (block) ObjectHeader{{1}, cls};
  id object = reinterpret_cast<id>(header + 1);
  // isa must be set before the address enters the live table, since a send reads isa as soon as it
  // finds the address there.
  object->isa = cls;
  auto &rt = state();
  std::lock_guard<std::mutex> hold(rt.lock);
  rt.live.insert(object);
  ++cls->live_instances;
  return object;
}

extern "C" id object_dispose(id obj) {
  if (obj == nullptr) return nullptr;
  auto &rt = state();
  {
    std::lock_guard<std::mutex> hold(rt.lock);
    // Liveness comes first because the class test reads through obj.
    if (!objc::internal::is_live_locked(obj) || objc::internal::is_class_object(obj)) {
      std::fprintf(stderr, "objc: object_dispose(%p): not a live instance; ignored\n",
                   static_cast<void *>(obj));
      return nullptr;
    }
    // Erasing under the same lock as the check lets only one of two racing disposals go on to
    // free. It also precedes the free, so an address the allocator reuses is not still in the
    // table when it is inserted again.
    rt.live.erase(obj);
    --header_of(obj)->made_as->live_instances;
  }
  ObjectHeader *header = header_of(obj);
  header->~ObjectHeader();
  std::free(header);
  return nullptr;
}

// The lock spans both the check and the read of isa, so the object cannot be freed between them.
extern "C" Class object_getClass(id obj) {
  if (obj == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(state().lock);
  return objc::internal::is_live_locked(obj) ? obj->isa : nullptr;
}

extern "C" const char *object_getClassName(id obj) { return class_getName(object_getClass(obj)); }

extern "C" void *object_getIndexedIvars(id obj) {
  Class cls = object_getClass(obj);
  if (cls == nullptr || cls->meta) return nullptr;
  // The extra bytes follow the instance: with an instance_size of 24 they start at obj + 24.
  return reinterpret_cast<char *>(obj) + cls->instance_size;
}

extern "C" id objc_retain(id obj) {
  return obj != nullptr ? objc::send<id>(obj, objc::sel<"retain">()) : nullptr;
}

extern "C" void objc_release(id obj) {
  if (obj != nullptr) objc::send<void>(obj, objc::sel<"release">());
}

extern "C" id objc_autorelease(id obj) {
  return obj != nullptr ? objc::send<id>(obj, objc::sel<"autorelease">()) : nullptr;
}

extern "C" unsigned objc_retainCount(id obj) {
  return obj != nullptr ? objc::send<unsigned>(obj, objc::sel<"retainCount">()) : 0;
}

namespace objc {

bool is_live(const void *address) {
  std::lock_guard<std::mutex> hold(state().lock);
  return internal::is_live_locked(address);
}

std::size_t live_count(Class cls) {
  if (cls == nullptr) return 0;
  std::lock_guard<std::mutex> hold(state().lock);
  return cls->live_instances;
}

// Sums the per-class counts because the live table also holds class and metaclass objects.
std::size_t live_total() {
  std::lock_guard<std::mutex> hold(state().lock);
  std::size_t total = 0;
  for (Class cls : state().all_classes) total += cls->live_instances;
  return total;
}

std::map<std::string, std::size_t> live_by_class() {
  std::lock_guard<std::mutex> hold(state().lock);
  std::map<std::string, std::size_t> counts;
  for (Class cls : state().all_classes) {
    if (cls->live_instances != 0) counts[cls->name] += cls->live_instances;
  }
  return counts;
}

}  // namespace objc

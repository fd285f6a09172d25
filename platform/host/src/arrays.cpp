// Host arrays. Only arrays of objects (element kind REAL_ARRAY_KIND_OBJECT) exist so far;
// other kinds are answered nil.
#include "internal/arrays.hpp"

#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "fault/fault.h"
#include "internal/diagnostics.hpp"
#include "internal/entries.hpp"
#include "internal/exceptions.hpp"
#include "internal/objects.hpp"
#include "internal/shortages.hpp"

// A new array starts with one reference, which belongs to whoever asked for it; release_array
// deletes the array when the count reaches zero.
struct REALarrayStruct {
  int32_t references = 1;
  int32_t kind = REAL_ARRAY_KIND_OBJECT;
  std::vector<REALobject> items;  // each non-nil element holds a reference
};

namespace host::detail {
namespace {

// Upper bounds beyond this are a bundle's mistake, not a wish for a quarter-gigabyte array.
constexpr int32_t kMaxUpperBound = 1 << 24;

// Guards the table and the reference counts that retain_array and release_array change.
std::mutex table_mutex;
std::unordered_set<const void *> live_arrays;

// The caller holds table_mutex. Only the address is looked up, so a stale pointer can be tested
// without reading through it.
bool live_locked(const void *array) { return live_arrays.count(array) != 0; }

void insert_object(REALarray array, int32_t index, void *value) {
  if (!is_live_array(array)) {
    return warn("array insert into " + address_text(array) +
                ", which is not a live array: ignored");
  }
  if (index < 0 || static_cast<std::size_t>(index) > array->items.size()) {
    // After an insert that ran out of memory the bundle's next indexes run past the end; the
    // calling code sees the OutOfMemoryException, so these refusals go unsaid.
    if (pending_exception_count() != 0) return;
    return warn("array insert at index " + std::to_string(index) + " of an array of " +
                std::to_string(array->items.size()) + ": refused");
  }
  auto *object = static_cast<REALobject>(value);
  if (object != nullptr && live_header(object) == nullptr) {
    return warn("array insert of " + address_text(value) +
                ", which is not a live host object: refused");
  }
  if (qvx_fault_hit("host.array.insert")) return raise_out_of_memory();
  try {
    array->items.insert(array->items.begin() + index, object);
  } catch (const std::bad_alloc &) {
    return raise_out_of_memory();
  }
  retain_object(object, "array insert");
}

}  // namespace

bool is_live_array(const void *array) {
  std::lock_guard<std::mutex> lock(table_mutex);
  return live_locked(array);
}

void retain_array(REALarray array) {
  std::lock_guard<std::mutex> lock(table_mutex);
  if (live_locked(array)) ++array->references;
}

void release_array(REALarray array) {
  {
    std::lock_guard<std::mutex> lock(table_mutex);
    // Only the release that brings the count to zero goes on; the erase under the same lock takes
    // the array out of the table before its items go.
    if (!live_locked(array) || --array->references > 0) return;
    live_arrays.erase(array);
  }
  // Runs after the lock is dropped: table_mutex is not recursive, so an object whose end released
  // another array would otherwise deadlock here.
  for (REALobject item : array->items) release_object(item, "array element release");
  delete array;
}

int32_t array_references(REALarray array) { return array == nullptr ? 0 : array->references; }

std::size_t array_size(REALarray array) { return array == nullptr ? 0 : array->items.size(); }

REALobject array_item(REALarray array, std::size_t index) { return array->items.at(index); }

std::size_t live_array_count() {
  std::lock_guard<std::mutex> lock(table_mutex);
  return live_arrays.size();
}

}  // namespace host::detail

namespace host::entries {

// An upper bound of -1 makes an empty array; n makes n + 1 nil elements.
REALarray RuntimeArrayCreateSingleDimBoundedArray(int32_t element_kind, int32_t upper_bound) {
  if (element_kind != REAL_ARRAY_KIND_OBJECT || upper_bound < -1 ||
      upper_bound > detail::kMaxUpperBound) {
    return nullptr;
  }
  REALarray array = nullptr;
  try {
    if (qvx_fault_hit("host.array.alloc")) throw std::bad_alloc();
    array = new REALarrayStruct;
    array->items.resize(static_cast<std::size_t>(upper_bound + 1), nullptr);
  } catch (const std::bad_alloc &) {
    delete array;
    detail::note_shortage("a host array");
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(detail::table_mutex);
  detail::live_arrays.insert(array);
  return array;
}

REALArrayInsertProc RuntimeArrayDirectGetInsertProc(REALarray array) {
  if (!detail::is_live_array(array)) return nullptr;
  return array->kind == REAL_ARRAY_KIND_OBJECT ? detail::insert_object : nullptr;
}

}  // namespace host::entries

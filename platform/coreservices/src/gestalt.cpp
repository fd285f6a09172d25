// The Gestalt table: one map from selector to value for the whole process, behind a mutex,
// since any thread of any bundle may ask or publish.
#include "CoreServices/Gestalt.h"

#include <map>
#include <mutex>

#include "fault/fault.h"

namespace {

struct GestaltTable {
  std::mutex lock;
  std::map<OSType, SInt32> values;
};

// What the system itself answers: Mac OS X 10.6.8, as BCD and as its three parts.
GestaltTable *NewTableWithSystemValues() {
  auto *table = new GestaltTable;
  table->values = {
      {qvx::FourCharCodeOf("sysv"), 0x1068},
      {qvx::FourCharCodeOf("sys1"), 10},
      {qvx::FourCharCodeOf("sys2"), 6},
      {qvx::FourCharCodeOf("sys3"), 8},
  };
  return table;
}

// Never destroyed, so that bundles asking from their static destructors still find it.
GestaltTable &Table() {
  static GestaltTable *table = NewTableWithSystemValues();
  return *table;
}

enum class Presence { kMustBeAbsent, kMustBePresent, kEither };

// Stores value under selector when the selector's presence is as required.
OSErr StoreValue(OSType selector, SInt32 value, Presence required) {
  GestaltTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.values.find(selector);
  bool present = found != table.values.end();
  if (present && required == Presence::kMustBeAbsent) return gestaltDupSelectorErr;
  if (!present && required == Presence::kMustBePresent) return gestaltUndefSelectorErr;
  if (present) {
    found->second = value;
    return noErr;
  }
  if (qvx_fault_hit("cs.gestalt.set")) return memFullErr;
  table.values.emplace(selector, value);
  return noErr;
}

}  // namespace

extern "C" OSErr Gestalt(OSType selector, SInt32 *response) {
  if (response == nullptr) return paramErr;
  GestaltTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.values.find(selector);
  if (found == table.values.end()) return gestaltUndefSelectorErr;
  *response = found->second;
  return noErr;
}

extern "C" OSErr NewGestaltValue(OSType selector, SInt32 newValue) {
  return StoreValue(selector, newValue, Presence::kMustBeAbsent);
}

extern "C" OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue) {
  return StoreValue(selector, replacementValue, Presence::kMustBePresent);
}

extern "C" OSErr SetGestaltValue(OSType selector, SInt32 newValue) {
  return StoreValue(selector, newValue, Presence::kEither);
}

extern "C" OSErr DeleteGestaltValue(OSType selector) {
  GestaltTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  if (table.values.erase(selector) == 0) return gestaltUndefSelectorErr;
  return noErr;
}

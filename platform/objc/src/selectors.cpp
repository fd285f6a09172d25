// Interned selectors: one SEL per name for the life of the process. A SEL points at the
// selector's record, which holds its name; records are never freed. The selector lock is a
// leaf (see internal/runtime_state.hpp).
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "internal/runtime_state.hpp"

struct objc_selector {
  std::string name;
};

namespace objc::internal {
namespace {

struct SelectorTable {
  std::mutex lock;
  std::unordered_map<std::string_view, SEL> by_name;  // keys point into the records
  std::unordered_set<SEL> all;
};

SelectorTable &selectors() {
  static SelectorTable *table = new SelectorTable;
  return *table;
}

}  // namespace

bool is_registered_selector(SEL selector) {
  SelectorTable &table = selectors();
  std::lock_guard<std::mutex> hold(table.lock);
  return table.all.count(selector) != 0;
}

const char *printable_selector_name(SEL selector) {
  if (selector == nullptr) return "<null selector>";
  if (!is_registered_selector(selector)) return "<unknown selector>";
  return selector->name.c_str();
}

}  // namespace objc::internal

using objc::internal::selectors;

extern "C" SEL sel_registerName(const char *name) {
  if (name == nullptr) return nullptr;
  auto &table = selectors();
  std::lock_guard<std::mutex> hold(table.lock);
  auto found = table.by_name.find(name);
  if (found != table.by_name.end()) return found->second;
  auto *record = new objc_selector{name};
  table.by_name.emplace(record->name, record);
  table.all.insert(record);
  return record;
}

extern "C" SEL sel_getUid(const char *name) { return sel_registerName(name); }

extern "C" const char *sel_getName(SEL sel) {
  return sel != nullptr ? sel->name.c_str() : "<null selector>";
}

extern "C" BOOL sel_isEqual(SEL a, SEL b) { return a == b ? YES : NO; }

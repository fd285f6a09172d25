// Armed fault sites: a small table searched only while at least one site is armed.
#include "fault/fault.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Site {
  int countdown = 0;  // calls left before the failing one; 0 once it has fired
  bool sticky = false;
  bool fired = false;
  int calls = 0;
};

std::mutex table_lock;  // guards `sites`; tests and stand-ins may run on several threads
std::map<std::string, Site> &sites() {
  static std::map<std::string, Site> table;
  return table;
}
std::atomic<int> armed{0};

}  // namespace

extern "C" void qvx_fault_arm(const char *site, int nth, int sticky) {
  std::lock_guard<std::mutex> hold(table_lock);
  Site &s = sites()[site];
  s = Site{nth < 1 ? 1 : nth, sticky != 0, false, 0};
  armed.store(static_cast<int>(sites().size()), std::memory_order_relaxed);
}

extern "C" void qvx_fault_disarm_all(void) {
  std::lock_guard<std::mutex> hold(table_lock);
  sites().clear();
  armed.store(0, std::memory_order_relaxed);
}

extern "C" int qvx_fault_hit(const char *site) {
  if (armed.load(std::memory_order_relaxed) == 0) return 0;
  std::lock_guard<std::mutex> hold(table_lock);
  auto it = sites().find(site);
  if (it == sites().end()) return 0;
  Site &s = it->second;
  ++s.calls;
  if (s.fired) return s.sticky ? 1 : 0;
  if (--s.countdown > 0) return 0;
  s.fired = true;
  return 1;
}

extern "C" int qvx_fault_calls(const char *site) {
  std::lock_guard<std::mutex> hold(table_lock);
  auto it = sites().find(site);
  return it == sites().end() ? 0 : it->second.calls;
}

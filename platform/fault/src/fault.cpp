// Armed fault sites: a small table searched only while at least one site is armed.
#include "fault/fault.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sites.hpp"

namespace {

struct Site {
  int countdown = 0;  // calls left before the failing one; 0 once it has fired
  bool sticky = false;
  bool fired = false;
  int calls = 0;
};

std::mutex table_lock;  // guards everything below; tests and stand-ins may run on several threads
// Built on first use, so a static constructor in another file, as ArmFromEnvironment's is, can arm
// a site whatever order the files are initialised in. Callers hold table_lock.
std::map<std::string, Site> &sites() {
  static std::map<std::string, Site> table;
  return table;
}
std::atomic<int> armed{0};

struct Declared {
  std::vector<qvx_fault_site> list;
  std::set<std::string> names;
  Declared() {
    for (int i = 0; i < fault::kSiteCount; ++i) add(fault::kSites[i]);
  }
  void add(const qvx_fault_site &site) {
    if (!names.insert(site.name).second) stop("is declared twice", site.name);
    // The list keeps the name pointer as given while the set copies its text, so a name passed to
    // qvx_fault_declare has to outlive the table.
    list.push_back(site);
  }
  [[noreturn]] static void stop(const char *what, const char *name) {
    std::fprintf(stderr, "qvx fault: the site \"%s\" %s\n", name, what);
    std::abort();
  }
};
Declared &declared() {
  static Declared table;
  return table;
}

void check_declared(const char *site) {
  if (declared().names.count(site) == 0) Declared::stop("is not declared", site);
}

}  // namespace

extern "C" const qvx_fault_site *qvx_fault_sites(int *count) {
  std::lock_guard<std::mutex> hold(table_lock);
  *count = static_cast<int>(declared().list.size());
  return declared().list.data();
}

extern "C" void qvx_fault_declare(const char *site, const char *description) {
  std::lock_guard<std::mutex> hold(table_lock);
  declared().add({site, description});
}

extern "C" void qvx_fault_arm(const char *site, int nth, int sticky) {
  std::lock_guard<std::mutex> hold(table_lock);
  check_declared(site);
  Site &s = sites()[site];
  // Arming a site again starts it afresh, with calls back at 0. An nth below 1 is taken as 1, so
  // the next call fails.
  s = Site{nth < 1 ? 1 : nth, sticky != 0, false, 0};
  armed.store(static_cast<int>(sites().size()), std::memory_order_relaxed);
}

extern "C" void qvx_fault_disarm_all(void) {
  std::lock_guard<std::mutex> hold(table_lock);
  sites().clear();
  armed.store(0, std::memory_order_relaxed);
}

extern "C" int qvx_fault_hit(const char *site) {
  // Leaves without taking the lock: while nothing is armed, calls are neither counted nor checked
  // against the declared names.
  if (armed.load(std::memory_order_relaxed) == 0) return 0;
  std::lock_guard<std::mutex> hold(table_lock);
  auto it = sites().find(site);
  if (it == sites().end()) {
    check_declared(site);
    return 0;
  }
  Site &s = it->second;
  ++s.calls;
  if (s.fired) return s.sticky ? 1 : 0;
  // With nth 3, the first two calls leave countdown at 2 and 1 and answer 0; the third brings it
  // to 0, sets fired and answers 1. From the fourth on, the test above answers 1 if sticky, else
  // 0.
  if (--s.countdown > 0) return 0;
  s.fired = true;
  return 1;
}

extern "C" int qvx_fault_calls(const char *site) {
  std::lock_guard<std::mutex> hold(table_lock);
  auto it = sites().find(site);
  return it == sites().end() ? 0 : it->second.calls;
}

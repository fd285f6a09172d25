#include "driver.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define QVX_SWEEP_LSAN 1
#endif

#include "family/host_entries.h"
#include "fault/fault.h"
#include "host/host.hpp"
#include "host/resolver.hpp"
#include "remains.hpp"

namespace sweep {
namespace {

constexpr std::size_t kKeptFaults = 12;
// A row that still reaches a site this many calls past what its unarmed run made never stops.
constexpr int kCallsPastUnarmed = 32;

void IgnoreLeaks(bool ignore) {
#if QVX_SWEEP_LSAN
  if (ignore) {
    __lsan_disable();
  } else {
    __lsan_enable();
  }
#else
  (void)ignore;
#endif
}

void UseResolverAsItIs() { rb::SetResolver(host::Host::instance().resolver()); }

void MissEntries(const std::vector<std::string> &entries) {
  host::Host::instance().answer_nil_for(entries);
  UseResolverAsItIs();
}

void AnswerAllEntries() {
  host::Host::instance().answer_all_entries();
  UseResolverAsItIs();
}

// A drive that throws (the host refusing a call, a C++ exception out of a bundle) answers
// what it threw, which no check takes as an answer.
Outcome DriveOnce(const Row &row, Window &w) {
  try {
    return row.drive(w);
  } catch (const std::exception &e) {
    qvx_fault_disarm_all();
    AnswerAllEntries();
    return Outcome(std::string("a C++ exception: ") + e.what(), false, "C++ exception");
  }
}

class Sweeper {
 public:
  Sweeper(const Row &row, const Scope &scope, Report &report)
      : row_(row), scope_(scope), report_(report) {}

  // The counting run: every site's calls, and the answer every later run is held to.
  std::map<std::string, int> Count() {
    Window count{Mode::Count};
    const Remains before = RemainsNow();
    base_ = DriveOnce(row_, count);
    ++report_.runs;
    const Remains after = RemainsNow();
    if (!(after == before)) Fault("unarmed", "leaves " + Difference(before, after));
    return count.calls;
  }

  // Fails the site's 1st, 2nd, ... call until a run no longer reaches it, then from the first
  // call on.
  void Site(const std::string &site, int unarmed_calls) {
    ++report_.sites;
    report_.reached.push_back(site);
    const int bound = unarmed_calls + kCallsPastUnarmed;
    for (int nth = 1;; ++nth) {
      if (nth > bound) {
        Fault(site, "still reached after " + std::to_string(bound) + " failed calls");
        break;
      }
      Window w{Mode::Fail, site, nth};
      Run(w);
      if (w.calls[site] < nth) break;
    }
    Window sticky{Mode::Fail, site, 1, true};
    Run(sticky);
  }

  void Entries(const EntryGroup &group) {
    ++report_.entries;
    Window w{Mode::MissingEntries};
    w.entries = group.entries;
    w.whole_run = group.leaks;
    Run(w, group.leaks);
  }

 private:
  void Run(Window &w, bool may_leak = false) {
    const Remains before = RemainsNow();
    const Outcome got = DriveOnce(row_, w);
    ++report_.runs;
    const Remains after = RemainsNow();
    if (!(after == before) && !may_leak) Fault(w, "leaves " + Difference(before, after));
    // A host entry that gives nothing back and runs out of memory raises the host's own
    // OutOfMemoryException in the calling code.
    const bool answered = got.neutral || got.raised == "NSExceptionQVX" ||
                          got.raised == "OutOfMemoryException" ||
                          got.raised.starts_with("Cocoa ") || got == base_;
    if (!answered) {
      Fault(w, "answered " + got.describe() + "; unarmed: " + base_.describe());
    }
    Window plain;
    const Outcome again = DriveOnce(row_, plain);
    ++report_.runs;
    if (!(again == base_)) {
      Fault(w, "the next unarmed call answered " + again.describe() +
                   "; the first: " + base_.describe());
    }
    const Remains last = RemainsNow();
    if (!(last == after)) Fault(w, "the next unarmed call leaves " + Difference(after, last));
  }

  static std::string Difference(const Remains &before, const Remains &after) {
    return "\n    before: " + before.describe() + "\n    after:  " + after.describe();
  }

  // The known fault a failure of this window on this row is, if any.
  std::optional<std::size_t> Known(const Window &w) const {
    if (w.mode != Mode::Fail) return std::nullopt;
    for (std::size_t i = 0; i < scope_.known.size(); ++i) {
      const KnownFault &k = scope_.known[i];
      if (k.site == w.site && k.matches(row_.name)) return i;
    }
    return std::nullopt;
  }

  void Fault(const Window &w, const std::string &what) {
    if (std::optional<std::size_t> known = Known(w)) {
      ++report_.known;
      if (std::find(report_.known_seen.begin(), report_.known_seen.end(), *known) ==
          report_.known_seen.end()) {
        report_.known_seen.push_back(*known);
      }
      return;
    }
    Fault(w.describe(), what);
  }

  void Fault(const std::string &when, const std::string &what) {
    if (report_.faults.size() < kKeptFaults) {
      report_.faults.push_back(when + ": " + what);
    } else {
      ++report_.more_faults;
    }
  }

  const Row &row_;
  const Scope &scope_;
  Report &report_;
  Outcome base_;
};

}  // namespace

std::string Outcome::describe() const {
  std::string text = answer;
  if (!raised.empty()) text += " raising " + raised;
  return text;
}

// Without the entries that give references back, what the plug-in took stays, as the host
// made it do: the sanitizer's leak check leaves what such a run makes alone.
void Window::begin() {
  if (mode == Mode::MissingEntries && whole_run) {
    IgnoreLeaks(true);
    MissEntries(entries);
  }
}

void Window::end() {
  if (mode == Mode::MissingEntries && whole_run) {
    AnswerAllEntries();
    IgnoreLeaks(false);
  }
}

void Window::open() {
  switch (mode) {
    case Mode::Plain:
      break;
    case Mode::MissingEntries:
      if (!whole_run) MissEntries(entries);
      break;
    case Mode::Count: {
      int count = 0;
      const qvx_fault_site *sites = qvx_fault_sites(&count);
      for (int i = 0; i < count; ++i) qvx_fault_arm(sites[i].name, 1 << 30, 0);
      break;
    }
    case Mode::Fail:
      qvx_fault_arm(site.c_str(), nth, sticky ? 1 : 0);
      break;
  }
}

void Window::close() {
  switch (mode) {
    case Mode::Plain:
      break;
    case Mode::MissingEntries:
      if (!whole_run) AnswerAllEntries();
      break;
    case Mode::Count: {
      int count = 0;
      const qvx_fault_site *sites = qvx_fault_sites(&count);
      for (int i = 0; i < count; ++i) calls[sites[i].name] = qvx_fault_calls(sites[i].name);
      qvx_fault_disarm_all();
      break;
    }
    case Mode::Fail:
      calls[site] = qvx_fault_calls(site.c_str());
      qvx_fault_disarm_all();
      break;
  }
}

std::string Window::describe() const {
  switch (mode) {
    case Mode::Plain:
      return "unarmed";
    case Mode::Count:
      return "counting";
    case Mode::Fail:
      return site + (sticky ? " sticky" : " #" + std::to_string(nth));
    case Mode::MissingEntries: {
      std::string text = "without";
      for (const std::string &entry : entries) text += " " + entry;
      return text;
    }
  }
  return "";
}

std::string Report::summary() const {
  std::ostringstream out;
  out << row << ": " << sites << " sites, " << entries << " entries, " << runs << " runs: ";
  const std::size_t count = faults.size() + std::size_t(more_faults);
  if (count == 0) {
    out << "ok";
  } else {
    out << count << (count == 1 ? " fault" : " faults");
  }
  if (known > 0) out << " (" << known << " runs show known faults)";
  return out.str();
}

std::vector<EntryGroup> EveryEntryGroup() {
  std::vector<EntryGroup> groups;
  for (const std::string &entry : host::served_entries()) {
    if (entry == "REALUnlockObject" || entry == "unlockPictureDescription") continue;
    EntryGroup group{{entry}};
    if (entry == "REALLockObject") group.entries.push_back("REALUnlockObject");
    if (entry == "lockPictureDescription") group.entries.push_back("unlockPictureDescription");
    // Without REALBuildPictureFromGWorld a world handed over to it stays: it was the host's.
    group.leaks = entry == "REALLockObject" || entry == "REALUnlockString" ||
                  entry == "REALBuildPictureFromGWorld";
    groups.push_back(group);
  }
  groups.push_back({{"REALUnlockObject"}, true});
  return groups;
}

Report SweepRow(const Row &row, const Scope &scope) {
  Report report{row.name};
  Sweeper sweeper(row, scope, report);
  // What the first call of the process makes once (the application, the pasteboard, ...) stays
  // for the process; those are Cocoa objects, and nothing else may stay.
  Remains before = RemainsNow();
  Window warm;
  DriveOnce(row, warm);
  Remains after = RemainsNow();
  before.alive.cocoa = after.alive.cocoa;
  if (!(after == before)) {
    report.faults.push_back("the first call leaves\n    before: " + before.describe() +
                            "\n    after:  " + after.describe());
  }
  const std::map<std::string, int> calls = sweeper.Count();
  if (scope.sites) {
    for (const auto &[site, n] : calls) {
      if (n == 0) continue;
      if (std::find(scope.skip_sites.begin(), scope.skip_sites.end(), site) !=
          scope.skip_sites.end())
        continue;
      sweeper.Site(site, n);
    }
  }
  if (row.entries) {
    for (const EntryGroup &group : scope.entries) sweeper.Entries(group);
  }
  return report;
}

}  // namespace sweep

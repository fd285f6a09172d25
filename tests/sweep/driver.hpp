// The sweep's loop over one row: a counting run finds the fault sites the row reaches; then
// each site fails its 1st, 2nd, ... call until a run no longer reaches it, then fails from its
// first call on; then each host entry answers nil in turn. After every run: nothing is left
// alive, the row answered its neutral result, raised, or answered as it does unarmed, and the
// next unarmed call answers as the first did.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sweep {

// What one call of a row gave, told without addresses so that two calls can be compared.
struct Outcome {
  Outcome() = default;
  Outcome(std::string told, bool is_neutral, std::string raising = "")
      : answer(std::move(told)), neutral(is_neutral), raised(std::move(raising)) {}
  std::string answer;    // "nil", "12", "string of 340 bytes #9e3779b9", "NSImageQVX", ...
  bool neutral = false;  // nil, 0, false, the empty string or array
  std::string raised;    // the class of a host exception, "Cocoa NAME" for a Cocoa one, else ""
  bool operator==(const Outcome &other) const {
    return answer == other.answer && raised == other.raised;
  }
  std::string describe() const;
};

enum class Mode {
  Plain,           // nothing armed
  Count,           // every site armed beyond reach, to count its calls
  Fail,            // `site` fails its `nth` call (and every later one when sticky)
  MissingEntries,  // the host answers nil for `entries`
};

// The arming of one run. A drive begins it first and ends it last; it opens it right before
// the row's call and closes it right after. Sites are armed only while it is open, so what the
// drive makes and frees around the call never fails. Host entries are missing while it is
// open too, except those that take and give back references (`whole_run`): they are missing
// from begin to end, as for a host that never had them, since a reference taken without them
// and given back with them would be given back once too often. Drives that run a process arm
// it through their environment instead and fill `calls` themselves.
struct Window {
  Window() = default;
  explicit Window(Mode m, std::string armed_site = "", int armed_nth = 0, bool is_sticky = false)
      : mode(m), site(std::move(armed_site)), nth(armed_nth), sticky(is_sticky) {}
  Mode mode = Mode::Plain;
  std::string site;
  int nth = 0;
  bool sticky = false;
  std::vector<std::string> entries;
  bool whole_run = false;
  std::map<std::string, int> calls;  // after close: the calls of each armed site
  void begin();
  void open();
  void close();
  void end();
  std::string describe() const;  // "objc.alloc #3", "objc.alloc sticky", "without newPicture"
};

using Drive = std::function<Outcome(Window &)>;

struct Row {
  Row(std::string row_name, Drive row_drive, bool with_entries = true)
      : name(std::move(row_name)), drive(std::move(row_drive)), entries(with_entries) {}
  std::string name;
  Drive drive;
  bool entries = true;  // also swept with each host entry missing
};

struct Report {
  explicit Report(std::string name) : row(std::move(name)) {}
  std::string row;
  int sites = 0;                     // fault sites the row reaches
  std::vector<std::string> reached;  // their names
  int runs = 0;
  int entries = 0;  // host entries swept
  std::vector<std::string> faults;
  int more_faults = 0;                  // faults beyond those kept
  int known = 0;                        // runs that showed a known fault
  std::vector<std::size_t> known_seen;  // indexes into Scope::known that showed
  std::string summary() const;          // "NAME: 12 sites, 340 runs, 27 entries: ok"
};

// Host entries answered nil together. Entries that take or give back references are missing
// for the whole run, and what the plug-in cannot give back without them may stay alive.
struct EntryGroup {
  EntryGroup(std::vector<std::string> names, bool references = false)
      : entries(std::move(names)), leaks(references) {}
  std::vector<std::string> entries;
  bool leaks = false;
};
// Every entry the host serves, one at a time, except that REALLockObject goes with
// REALUnlockObject and lockPictureDescription with unlockPictureDescription.
std::vector<EntryGroup> EveryEntryGroup();

// A fault the sweep has found and that is not mended yet: a failure of `site` (any call)
// while sweeping a row whose name holds `row` and `image`. It is counted, not failed; a known
// fault that a swept row no longer shows fails, so that the list stays true.
struct KnownFault {
  std::string row;
  std::string site;
  std::string why;
  std::string image = "";
  bool matches(const std::string &name) const {
    return name.find(row) != std::string::npos && name.find(image) != std::string::npos;
  }
};

struct Scope {
  std::vector<KnownFault> known;
  bool sites = true;                    // fail every site the row reaches
  std::vector<EntryGroup> entries;      // host entries to answer nil in turn
  std::vector<std::string> skip_sites;  // sites left out
};

Report SweepRow(const Row &row, const Scope &scope);

}  // namespace sweep

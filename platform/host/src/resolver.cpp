// The resolver: entry names to host functions. Names compare exactly, as symbol names do.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "host/resolver.hpp"
#include "internal/entries.hpp"
#include "internal/folder_items.hpp"
#include "internal/picture_entries.hpp"
#include "internal/resolver_state.hpp"

namespace host {
namespace {

struct Entry {
  const char *name;
  void *function;
};

// The name string and the address come from one token, so they can't drift apart:
// HOST_ENTRY(RuntimeMsgBox) gives {"RuntimeMsgBox", the address of entries::RuntimeMsgBox}.
#define HOST_ENTRY(name) \
  Entry { #name, reinterpret_cast < void *>(&entries::name) }
// The size must match the rows. A row too many fails to compile, but a row too few leaves an entry
// with a null name, which the strcmp in resolve_entry would read through.
const std::array<Entry, 16> kEntries{{
    HOST_ENTRY(RegisterPluginVersion),
    HOST_ENTRY(PluginRegisterClass),
    HOST_ENTRY(PluginNewInstance),
    HOST_ENTRY(REALLockObject),
    HOST_ENTRY(REALUnlockObject),
    HOST_ENTRY(REALBuildString),
    HOST_ENTRY(REALSetStringEncoding),
    HOST_ENTRY(REALConvertString),
    HOST_ENTRY(REALUnlockString),
    HOST_ENTRY(REALSetPropValueString),
    HOST_ENTRY(REALGetPropValueInt),
    HOST_ENTRY(REALLoadObjectMethod),
    HOST_ENTRY(RuntimeRaiseException),
    HOST_ENTRY(RuntimeMsgBox),
    HOST_ENTRY(RuntimeArrayCreateSingleDimBoundedArray),
    HOST_ENTRY(RuntimeArrayDirectGetInsertProc),
}};
#undef HOST_ENTRY

std::mutex deny_mutex;
std::set<std::string, std::less<>> denied;
std::once_flag environment_read;

// QVX_HOST_MISSING="entry,entry,...": a host program run as a process meets a host without
// those entries from its first bundle on. A name the host does not serve is a mistake of the
// one who set it, so it stops the program at once rather than testing nothing.
void deny_entries_of_environment() {
  const char *text = std::getenv("QVX_HOST_MISSING");
  if (text == nullptr || *text == '\0') return;
  const std::vector<std::string> served = served_entries();
  std::vector<std::string> names;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t comma = rest.find(',');
    const std::string name(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (name.empty()) continue;
    if (std::find(served.begin(), served.end(), name) == served.end()) {
      std::fprintf(stderr,
                   "qvx host: QVX_HOST_MISSING names \"%s\", which the host does not serve\n",
                   name.c_str());
      std::abort();
    }
    names.push_back(name);
  }
  detail::deny_entries(names);
}

bool is_denied(const char *name) {
  std::call_once(environment_read, deny_entries_of_environment);
  std::lock_guard<std::mutex> lock(deny_mutex);
  return denied.count(std::string_view(name)) != 0;
}

}  // namespace

// The deny list is asked before the three sources, so it hides picture and folder item entries as
// well as those in kEntries. Pointers handed out earlier keep working after a name is denied.
void *resolve_entry(const char *name) {
  if (name == nullptr || is_denied(name)) return nullptr;
  for (const Entry &entry : kEntries) {
    if (std::strcmp(entry.name, name) == 0) return entry.function;
  }
  if (void *picture = detail::picture_entry(name)) return picture;
  return detail::folder_item_entry(name);
}

// Lists the names from all three sources in the order resolve_entry searches them. The deny list
// is not applied, so a denied name still appears here.
std::vector<std::string> served_entries() {
  std::vector<std::string> names;
  for (const Entry &entry : kEntries) names.emplace_back(entry.name);
  for (std::string &name : detail::picture_entry_names()) names.push_back(std::move(name));
  for (std::string &name : detail::folder_item_entry_names()) names.push_back(std::move(name));
  return names;
}

namespace detail {

// Adds to the names already denied; only allow_all_entries takes names out again.
void deny_entries(const std::vector<std::string> &names) {
  std::lock_guard<std::mutex> lock(deny_mutex);
  denied.insert(names.begin(), names.end());
}

void allow_all_entries() {
  std::lock_guard<std::mutex> lock(deny_mutex);
  denied.clear();
}

}  // namespace detail
}  // namespace host

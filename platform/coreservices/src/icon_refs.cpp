// The Icon Services table. An IconRef is the address of its entry, but it is only ever used
// as a key: a value is looked up before anything is read through it.
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "CoreServices/FilePaths.hpp"
#include "CoreServices/IconSources.hpp"
#include "fault/fault.h"

namespace {

struct IconEntry {
  cs::IconSource source;
  // Hand and AcquireIconRef add one each, and ReleaseIconRef erases the entry at 0, so an entry in
  // the table has at least 1.
  uint32_t owners;
};

struct IconTable {
  std::mutex lock;
  // Each key is the address of the IconEntry that its unique_ptr owns. The entry has its own
  // allocation, so the address holds when the map rehashes.
  std::unordered_map<IconRef, std::unique_ptr<IconEntry>> entries;
};

// Never destroyed, so that code running from static destructors still finds it.
IconTable &Icons() {
  static IconTable *table = new IconTable;
  return *table;
}

// The whole source takes part, so the same type asked for with another extension is a different
// icon.
bool SameSource(const cs::IconSource &a, const cs::IconSource &b) {
  return a.kind == b.kind && a.path == b.path && a.creator == b.creator && a.type == b.type &&
         a.extension == b.extension && a.mime_type == b.mime_type;
}

// The entry of an icon, with the table locked; nil when the table does not hold it.
IconEntry *Find(IconTable &table, IconRef icon) {
  // The pointer is good only while the table stays locked, since a release on another thread can
  // free the entry.
  auto found = table.entries.find(icon);
  return found == table.entries.end() ? nullptr : found->second.get();
}

// An owner for the caller of the icon of source: the entry the table has for it, or a new one.
OSErr Hand(cs::IconSource source, IconRef *out) {
  IconTable &table = Icons();
  std::lock_guard<std::mutex> hold(table.lock);
  // The map is keyed by address, not by source, so finding an equal source takes a walk over the
  // entries.
  for (auto &[icon, entry] : table.entries) {
    if (!SameSource(entry->source, source)) continue;
    ++entry->owners;
    *out = icon;
    return noErr;
  }
  if (qvx_fault_hit("cs.icon.alloc")) return memFullErr;
  auto entry = std::make_unique<IconEntry>(IconEntry{std::move(source), 1});
  // The address is taken before the move below, which leaves the local entry empty.
  auto icon = reinterpret_cast<IconRef>(entry.get());
  table.entries.emplace(icon, std::move(entry));
  *out = icon;
  return noErr;
}

std::string Utf8Of(CFStringRef string) {
  const char *text =
      string != nullptr ? CFStringGetCStringPtr(string, kCFStringEncodingUTF8) : nullptr;
  // A nil string and an empty one give the same source, and so the same icon.
  return text != nullptr ? text : "";
}

}  // namespace

extern "C" OSErr GetIconRefFromFile(const FSSpec *theFile, IconRef *theIconRef, SInt16 *theLabel) {
  if (theIconRef == nullptr) return paramErr;
  *theIconRef = nullptr;
  // The result is already nil here, so a failure from this point on leaves the caller with nil.
  if (theFile == nullptr) return paramErr;
  FSRef ref;
  // The path behind the FSRef has its links resolved, so a symbolic link and its target share one
  // icon.
  OSErr error = FSpMakeFSRef(theFile, &ref);
  if (error != noErr) return error;
  cs::IconSource source{cs::IconSource::Kind::File};
  struct stat info;
  if (!cs::path_of_fsref(&ref, source.path) || stat(source.path.c_str(), &info) != 0) {
    return fnfErr;
  }
  if (S_ISDIR(info.st_mode)) source.kind = cs::IconSource::Kind::Folder;
  if (theLabel != nullptr) *theLabel = 0;
  return Hand(std::move(source), theIconRef);
}

extern "C" OSErr GetIconRefFromTypeInfo(OSType inCreator, OSType inType, CFStringRef inExtension,
                                        CFStringRef inMIMEType, UInt32, IconRef *outIconRef) {
  if (outIconRef == nullptr) return paramErr;
  *outIconRef = nullptr;
  cs::IconSource source{cs::IconSource::Kind::Type, {}, inCreator, inType, Utf8Of(inExtension),
                        Utf8Of(inMIMEType)};
  // At least one of the four has to be given. The unnamed UInt32 argument has no effect on the
  // icon.
  if (inCreator == 0 && inType == 0 && source.extension.empty() && source.mime_type.empty()) {
    return paramErr;
  }
  return Hand(std::move(source), outIconRef);
}

extern "C" OSErr AcquireIconRef(IconRef theIconRef) {
  IconTable &table = Icons();
  std::lock_guard<std::mutex> hold(table.lock);
  IconEntry *entry = Find(table, theIconRef);
  if (entry == nullptr) return invalidIconRefErr;
  ++entry->owners;
  return noErr;
}

extern "C" OSErr ReleaseIconRef(IconRef theIconRef) {
  IconTable &table = Icons();
  std::lock_guard<std::mutex> hold(table.lock);
  IconEntry *entry = Find(table, theIconRef);
  if (entry == nullptr) return invalidIconRefErr;
  // Erasing frees the entry, so the entry pointer must not be used after this.
  if (--entry->owners == 0) table.entries.erase(theIconRef);
  return noErr;
}

// The 32-bit count is capped to fit the 16-bit result: 70000 owners are reported as 65535, not as
// the wrapped 4464.
extern "C" OSErr GetIconRefOwners(IconRef theIconRef, UInt16 *theRefCount) {
  if (theRefCount == nullptr) return paramErr;
  IconTable &table = Icons();
  std::lock_guard<std::mutex> hold(table.lock);
  IconEntry *entry = Find(table, theIconRef);
  if (entry == nullptr) return invalidIconRefErr;
  *theRefCount = static_cast<UInt16>(entry->owners > 0xFFFF ? 0xFFFF : entry->owners);
  return noErr;
}

extern "C" Boolean IsValidIconRef(IconRef theIconRef) {
  IconTable &table = Icons();
  std::lock_guard<std::mutex> hold(table.lock);
  return Find(table, theIconRef) != nullptr;
}

namespace cs {

std::optional<IconSource> icon_source(IconRef icon) {
  IconTable &table = Icons();
  std::lock_guard<std::mutex> hold(table.lock);
  IconEntry *entry = Find(table, icon);
  if (entry == nullptr) return std::nullopt;
  // A copy, so the caller can read it without the lock and after the icon is released.
  return entry->source;
}

bool icon_path(IconRef icon, std::string *path) {
  // icon_source locks the table for itself and answers with a copy, so no lock is taken here. A
  // nil path just asks whether the icon has one.
  std::optional<IconSource> source = icon_source(icon);
  if (!source || source->kind == IconSource::Kind::Type) return false;
  if (path != nullptr) *path = source->path;
  return true;
}

std::size_t live_icon_refs() {
  IconTable &table = Icons();
  std::lock_guard<std::mutex> hold(table.lock);
  // Counts icons, not owners: one icon acquired three times counts once.
  return table.entries.size();
}

}  // namespace cs

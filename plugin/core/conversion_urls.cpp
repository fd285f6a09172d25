// Host strings and folder items to URLs.
#include "CoreFoundation/CoreFoundation.h"
#include "CoreServices/CoreServices.h"
#include "core/conversion_support.h"
#include "core/conversions.h"
#include "family/host_entries.h"

namespace {

// A new URL: the folder's with the item's name appended in canonical decomposition (as the
// file system stores names), or a new reference on the folder's URL alone when the name cannot
// be made a string. The folder stays the caller's.
CFURLRef AppendLeafName(CFURLRef folder, const HFSUniStr255 &name) {
  CFStringRef leaf = CFStringCreateWithCharacters(kCFAllocatorDefault, name.unicode, name.length);
  if (leaf == nullptr) return static_cast<CFURLRef>(CFRetain(folder));
  CFMutableStringRef decomposed = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, leaf);
  if (decomposed != nullptr) CFStringNormalize(decomposed, kCFStringNormalizationFormD);
  CFStringRef component = decomposed != nullptr ? decomposed : leaf;
  CFURLRef url =
      CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, folder, component, false);
  if (decomposed != nullptr) CFRelease(decomposed);
  CFRelease(leaf);
  return url;
}

// An item that does not exist yet, as its folder's FSRef and its leaf name.
CFURLRef URLFromFolderAndName(REALfolderItem item) {
  FSRef folder_ref;
  HFSUniStr255 name;
  if (!rb::REALFSRefFromFolderItem(item, &folder_ref, &name)) return nullptr;
  CFURLRef folder = CFURLCreateFromFSRef(kCFAllocatorDefault, &folder_ref);
  if (folder == nullptr) return nullptr;
  CFURLRef url = name.length > 0 ? AppendLeafName(folder, name) : nullptr;
  CFRelease(folder);
  return url;
}

CFURLRef URLFromFSSpec(REALfolderItem item) {
  FSSpec spec;
  FSRef ref;
  if (!rb::REALFSSpecFromFolderItem(&spec, item)) return nullptr;
  if (FSpMakeFSRef(&spec, &ref) != noErr) return nullptr;
  return CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
}

}  // namespace

id CFURLFromString(REALstring string) {
  if (string == nullptr) return nullptr;
  id text = CFStringFromString(string);
  if (text == nullptr) return nullptr;
  CFURLRef url =
      CFURLCreateWithString(kCFAllocatorDefault, reinterpret_cast<CFStringRef>(text), nullptr);
  CFRelease(text);
  return AsId(url);
}

id NSURLFromString(REALstring string) { return Autorelease(CFURLFromString(string)); }

id CFURLFromFolderItem(REALfolderItem item) {
  if (item == nullptr) return nullptr;
  FSRef ref;
  if (rb::REALFSRefFromFolderItem(item, &ref, nullptr)) {
    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    if (url != nullptr) return AsId(url);
  }
  if (CFURLRef url = URLFromFolderAndName(item)) return AsId(url);
  return AsId(URLFromFSSpec(item));
}

id NSURLFromFolderItem(REALfolderItem item) { return Autorelease(CFURLFromFolderItem(item)); }

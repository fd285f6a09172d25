// Core Foundation's FSRef functions: file URLs of FSRefs and back, over the paths.
#include <sys/stat.h>

#include "CoreServices/FilePaths.hpp"

extern "C" CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef *fsRef) {
  std::string path;
  struct stat info;
  // stat supplies the URL's directory flag, so an item that has gone since the FSRef was made
  // gives nil.
  if (!cs::path_of_fsref(fsRef, path) || stat(path.c_str(), &info) != 0) return nullptr;
  return CFURLCreateFromFileSystemRepresentation(
      allocator, reinterpret_cast<const UInt8 *>(path.data()), static_cast<CFIndex>(path.size()),
      S_ISDIR(info.st_mode));
}

extern "C" Boolean CFURLGetFSRef(CFURLRef url, FSRef *fsRef) {
  if (url == nullptr || fsRef == nullptr) return false;
  UInt8 path[4096];
  // The true resolves a relative URL against its base; FSPathMakeRef would take a relative path
  // from the current directory.
  if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) return false;
  return FSPathMakeRef(path, fsRef, nullptr) == noErr;
}

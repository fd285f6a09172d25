// Image names: one process-wide table from a name to the live image that holds it. The table
// holds no reference: an image gives its name up when it is destroyed, so +imageNamed: never
// answers a dead image. Names not in the table may be system images, drawn on demand and named
// while they live.
#include <mutex>
#include <string>
#include <unordered_map>

#include "AppKit/NSImage.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "image_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

std::mutex names_mutex;
std::unordered_map<std::string, id> &Table() {
  static auto *table = new std::unordered_map<std::string, id>();  // outlives static teardown
  return *table;
}

// The name's UTF-8 text; false for nil, a non-string, or text that cannot be had.
bool KeyOf(id name, std::string &key) {
  if (name == nullptr || !objc::is_kind_of(name, objc::cls<"NSString">())) return false;
  const char *text = CFStringGetCStringPtr(static_cast<CFStringRef>(name), kCFStringEncodingUTF8);
  if (text == nullptr) return false;
  key = text;
  return true;
}

// Takes the image's current name out of the table, if the table has it for this image. Should
// the name's text not be had now (memory), every entry for the image goes, so that the table
// never keeps an image that is about to be destroyed.
void DropKeyLocked(id image) {
  id name = appkit::IvarsOf(image).name;
  if (name == nullptr) return;
  std::string key;
  if (KeyOf(name, key)) {
    auto found = Table().find(key);
    if (found != Table().end() && found->second == image) Table().erase(found);
    return;
  }
  std::erase_if(Table(), [image](const auto &entry) { return entry.second == image; });
}

BOOL SetName(id self, SEL, id name) {
  std::string key;
  if (name != nullptr && !KeyOf(name, key)) return NO;
  id old = nullptr;
  {
    std::lock_guard<std::mutex> lock(names_mutex);
    if (name != nullptr) {
      auto found = Table().find(key);
      if (found != Table().end() && found->second != self) return NO;
    }
    DropKeyLocked(self);
    if (name != nullptr) Table()[key] = self;
    old = appkit::IvarsOf(self).name;
    appkit::IvarsOf(self).name = objc_retain(name);
  }
  objc_release(old);
  return YES;
}

id Name(id self, SEL) { return appkit::IvarsOf(self).name; }

id LookUp(const std::string &key) {
  std::lock_guard<std::mutex> lock(names_mutex);
  auto found = Table().find(key);
  return found != Table().end() ? found->second : nullptr;
}

// A system image made for the name, named while it lives and autoreleased; when another thread
// named one first, that one.
id NamedSystemImage(id name, const std::string &key) {
  objc::Retained<> made = objc::Retained<>::adopt(appkit::NewSystemImage(key));
  if (!made) return nullptr;
  if (SetName(made.get(), nullptr, name) == NO) return LookUp(key);
  return objc_autorelease(made.leak());
}

id ImageNamed(id, SEL, id name) {
  std::string key;
  if (!KeyOf(name, key)) return nullptr;
  id found = LookUp(key);
  return found != nullptr ? found : NamedSystemImage(name, key);
}

}  // namespace

namespace appkit {

void ForgetImageName(id image) {
  std::lock_guard<std::mutex> lock(names_mutex);
  DropKeyLocked(image);
}

void RegisterImageNames() {
  Class cls = ImageClass();
  cf::AddInstanceMethods(cls, {
                                  {"setName:", cf::Imp(SetName), "c12@0:4@8"},
                                  {"name", cf::Imp(Name), "@8@0:4"},
                              });
  cf::AddClassMethods(cls, {{"imageNamed:", cf::Imp(ImageNamed), "@12@0:4@8"}});
}

}  // namespace appkit

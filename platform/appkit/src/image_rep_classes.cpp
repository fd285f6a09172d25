// NSImageRep's class side: the registered representation classes, asked in order for data.
// Sent to NSImageRep itself, the messages consult the registry; a subclass that does not answer
// them itself holds no data of its own kind, so it answers NO, Nil or nil.
#include <algorithm>
#include <mutex>
#include <vector>

#include "AppKit/NSImageRep.h"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "image_rep_internal.hpp"
#include "objc/send.hpp"

namespace {

std::mutex registry_mutex;
std::vector<Class> &Registered() {
  static std::vector<Class> classes;
  return classes;
}

std::vector<Class> RegisteredSnapshot() {
  std::lock_guard<std::mutex> lock(registry_mutex);
  return Registered();
}

bool IsAbstractClass(id receiver) { return cf::AsClass(receiver) == appkit::ImageRepClass(); }

Class ClassForData(id self, SEL, id data) {
  if (!IsAbstractClass(self) || data == nullptr) return nullptr;
  for (Class cls : RegisteredSnapshot()) {
    if (objc::send<BOOL>(cls, objc::sel<"canInitWithData:">(), data) != NO) return cls;
  }
  return nullptr;
}

BOOL CanInitWithData(id self, SEL, id data) {
  return ClassForData(self, nullptr, data) != nullptr ? YES : NO;
}

// Each class decodes at most once: the first that answers a non-empty list wins.
id RepsWithData(id self, SEL, id data) {
  if (!IsAbstractClass(self) || data == nullptr) return nullptr;
  for (Class cls : RegisteredSnapshot()) {
    id reps = objc::send<id>(cls, objc::sel<"imageRepsWithData:">(), data);
    if (objc::send<unsigned>(reps, objc::sel<"count">()) > 0) return reps;
  }
  return nullptr;
}

id RepWithData(id self, SEL, id data) {
  id reps = RepsWithData(self, nullptr, data);
  if (reps == nullptr) return nullptr;
  return objc::send<id>(reps, objc::sel<"objectAtIndex:">(), 0u);
}

id RegisteredClasses(id, SEL) {
  id list = objc::send<id>(objc::cls<"NSMutableArray">(), objc::sel<"array">());
  for (Class cls : RegisteredSnapshot()) {
    objc::send<void>(list, objc::sel<"addObject:">(), cf::AsReceiver(cls));
  }
  return list;
}

void RegisterClass(id, SEL, Class cls) {
  if (cls == nullptr) return;
  std::lock_guard<std::mutex> lock(registry_mutex);
  std::vector<Class> &classes = Registered();
  if (std::find(classes.begin(), classes.end(), cls) == classes.end()) classes.push_back(cls);
}

void UnregisterClass(id, SEL, Class cls) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  std::vector<Class> &classes = Registered();
  classes.erase(std::remove(classes.begin(), classes.end(), cls), classes.end());
}

}  // namespace

namespace appkit {

void RegisterImageRepClassMethods() {
  cf::AddClassMethods(ImageRepClass(),
                      {
                          {"canInitWithData:", cf::Imp(CanInitWithData), "c12@0:4@8"},
                          {"imageRepClassForData:", cf::Imp(ClassForData), "#12@0:4@8"},
                          {"imageRepWithData:", cf::Imp(RepWithData), "@12@0:4@8"},
                          {"imageRepsWithData:", cf::Imp(RepsWithData), "@12@0:4@8"},
                          {"registeredImageRepClasses", cf::Imp(RegisteredClasses), "@8@0:4"},
                          {"registerImageRepClass:", cf::Imp(RegisterClass), "v12@0:4#8"},
                          {"unregisterImageRepClass:", cf::Imp(UnregisterClass), "v12@0:4#8"},
                      });
}

// Called once the built-in classes exist, in the order they are asked.
void RegisterBuiltInRepClass(Class cls) { RegisterClass(nullptr, nullptr, cls); }

}  // namespace appkit

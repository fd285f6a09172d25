/*
 * Registers the linked plug-in with the test host and supplies the values that tests pass to its
 * rows. The sibling bundle is loaded first, then REALPluginMain receives the host's resolver, and
 * one static flag keeps both steps to a single run. The other helpers turn files into host
 * strings, choose an argument by its declared type, and build or inspect Cocoa objects through
 * message sends.
 */
#include "plugin_fixture.hpp"

#include <cstdint>
#include <vector>

#include "core/environment.h"
#include "corpus_files.hpp"
#include "family/instance.h"
#include "objc/send.hpp"

extern "C" void REALPluginMain(REALResolver resolver);

namespace qvxtest {

host::String FileHostBytes(const std::string &path) {
  std::vector<std::uint8_t> bytes = FileBytes(path);
  if (bytes.empty()) return host::String();
  return host::String::bytes(bytes.data(), bytes.size());
}

host::String CorpusFileBytes(const std::string &name) { return FileHostBytes(CorpusPath(name)); }

host::Value PlainValue(const host::TypeRef &type, const PlainSources &sources) {
  // Arrays are settled first because the kind describes the element: an array of integers would
  // otherwise receive the number 1.
  if (type.array) return host::Value{};
  switch (type.kind) {
    case host::TypeKind::Integer:
      return int32_t{1};
    case host::TypeKind::Double:
      return 16.0;
    case host::TypeKind::Boolean:
      return false;
    case host::TypeKind::String:
      return sources.bytes;
    case host::TypeKind::Picture:
      return sources.picture.get();
    case host::TypeKind::FolderItem:
      return sources.file.get();
    case host::TypeKind::Variant:
      return host::Value{};
    case host::TypeKind::Object:
      if (type.name == "NSSizeQVX") return sources.size;
      // Calling the function only here spares callers the cost of a representation that no
      // parameter wants.
      if (type.name == "NSImageRepQVX") return sources.representation();
      return host::Value{};
  }
  return host::Value{};
}

void RegisterLinkedPluginOnce(bool warm_environment) {
  static bool registered = false;
  if (!registered) {
    LoadBundleOnce("QVXFamily.so");
    REALPluginMain(host::Host::instance().resolver());
    registered = true;
  }
  // This stands outside the flag, so a later call with true still prepares the environment after a
  // first call with false.
  if (warm_environment) EnsureCocoaEnvironment();
}

id NewRep(int wide, int high) {
  id rep = objc::send<id>(objc::cls<"NSImageRep">(), objc::sel<"alloc">());
  rep = objc::send<id>(rep, objc::sel<"init">());
  objc::send<void>(rep, objc::sel<"setPixelsWide:">(), wide);
  objc::send<void>(rep, objc::sel<"setPixelsHigh:">(), high);
  return rep;
}

id Held(const host::Object &object) { return HeldObject(object.get()); }

NSSize HeldSize(const host::Object &image) {
  return objc::send<NSSize>(Held(image), objc::sel<"size">());
}

host::Object ImageOfSize(double width, double height) {
  return host::Host::instance().make_with(
      "NSImageQVX", "Constructor(width as double, height as double)", width, height);
}

}  // namespace qvxtest

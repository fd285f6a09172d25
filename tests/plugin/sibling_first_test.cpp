// A registry that the sibling bundle published before the plug-in's first set-up is the one
// the plug-in uses: it creates and publishes none of its own. This needs a process in which the
// plug-in's environment has not been made yet, so it is a program of its own.
#include <gtest/gtest.h>

#include "CoreFoundation/CoreFoundation.h"
#include "CoreServices/CoreServices.h"
#include "core/environment.h"
#include "family/registry_dictionary.h"
#include "objc/debug.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

TEST(SiblingFirst, PluginUsesTheRegistryTheSiblingPublished) {
  RegisterLinkedPluginOnce(false);
  host::Host &host = host::Host::instance();
  SInt32 published = 0;
  ASSERT_NE(Gestalt(kRegistryGestaltSelector, &published), noErr)
      << "the environment was already made";

  host::Object color = host.make("NSColorQVX");  // the sibling finds or publishes on first use
  ASSERT_EQ(Gestalt(kRegistryGestaltSelector, &published), noErr);
  std::map<std::string, std::size_t> before = objc::live_by_class();

  host::Object rep = host.make("NSImageRepQVX");  // the plug-in's first set-up
  SInt32 after = 0;
  ASSERT_EQ(Gestalt(kRegistryGestaltSelector, &after), noErr);
  EXPECT_EQ(after, published);
  // No second dictionary came into being during the set-up.
  std::map<std::string, std::size_t> now = objc::live_by_class();
  for (const auto &[name, count] : now) {
    if (name.find("Dictionary") != std::string::npos) {
      EXPECT_EQ(count, before[name]) << name;
    }
  }

  // Wrappers the plug-in makes are found through the sibling's registry.
  id image = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">());
  image = objc::send<id>(image, objc::sel<"init">());
  host::Object wrapper = host::Object::adopt(WrapperForImage(image));
  CFMutableDictionaryRef registry =
      reinterpret_cast<CFMutableDictionaryRef>(static_cast<uintptr_t>(published));
  EXPECT_EQ(CFDictionaryGetValue(registry, image), wrapper.get());
  wrapper = host::Object();
  EXPECT_EQ(CFDictionaryGetValue(registry, image), nullptr);
  objc_release(image);
}

}  // namespace
}  // namespace qvxtest

// The one-time environment, the shared registry and the wrappers it hands out.
#include <gtest/gtest.h>

#include <functional>

#include "AppKit/AppKit.h"
#include "CoreFoundation/CoreFoundation.h"
#include "CoreServices/CoreServices.h"
#include "core/environment.h"
#include "family/host_entries.h"
#include "family/instance.h"
#include "family/registry_dictionary.h"
#include "host/pictures.hpp"
#include "objc/debug.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

// The caller owns the +1 from alloc and must release it. The retain counts expected in the tests
// below start from that single reference.
id NewImage(float width, float height) {
  id image = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">());
  return objc::send<id>(image, objc::sel<"initWithSize:">(), NSMakeSize(width, height));
}

SInt32 PublishedRegistry() {
  SInt32 value = 0;
  // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. If
  // Gestalt fails, the failure is recorded and the caller goes on with whatever value holds,
  // initially 0.
  EXPECT_EQ(Gestalt(kRegistryGestaltSelector, &value), noErr);
  return value;
}

using Registry = PluginTest;

TEST_F(Registry, SetUpRunsOnceWhateverCallsItAgain) {
  SInt32 registry = PublishedRegistry();
  std::size_t depth = objc::pool_depth();
  // The counts are taken before the loop. The objects made inside it are temporaries that die at
  // the end of their statements, so any difference afterwards comes from repeated set-up.
  Alive alive = AliveNow();
  for (int i = 0; i < 3; ++i) {
    EnsureCocoaEnvironment();
    host().make("NSImageQVX");
    host().make("NSImageRepQVX");
  }
  EXPECT_EQ(PublishedRegistry(), registry);
  EXPECT_EQ(objc::pool_depth(), depth);
  EXPECT_EQ(objc::live_count(objc::cls<"NSApplication">()), 1u);
  EXPECT_EQ(AliveNow(), alive) << "a later set-up made objects: " << AliveNow().describe();
}

TEST_F(Registry, SameImageWrappedTwiceIsOneObjectRetainedOnce) {
  id image = NewImage(4, 4);
  REALobject first = WrapperForImage(image);
  ASSERT_NE(first, nullptr);
  host::Object held = host::Object::adopt(first);
  EXPECT_EQ(HeldObject(first), image);
  // One reference is the test's own from alloc and the other belongs to the wrapper.
  EXPECT_EQ(objc_retainCount(image), 2u);

  host::Object again = host::Object::adopt(WrapperForImage(image));
  EXPECT_EQ(again.get(), first);
  // The second lookup adds a reference to the wrapper, not to the image: the wrapper goes from 1
  // to 2 while the image stays at 2.
  EXPECT_EQ(held.references(), 2);
  EXPECT_EQ(objc_retainCount(image), 2u);

  // Both handles must go before the destructor runs. Dropping this one only brings the wrapper
  // from two references to one.
  again = host::Object();
  held = host::Object();  // the destructor removes the entry and releases the image
  EXPECT_EQ(objc_retainCount(image), 1u);
  host::Object fresh = host::Object::adopt(WrapperForImage(image));
  ASSERT_TRUE(fresh);
  // The count shows that the wrapper is new. Its address would prove nothing, because the
  // allocator may hand out the freed one again.
  EXPECT_EQ(fresh.references(), 1);
  EXPECT_EQ(objc_retainCount(image), 2u);
  fresh = host::Object();
  objc_release(image);
}

TEST_F(Registry, WrappingNilMakesNothing) {
  Alive alive = AliveNow();
  EXPECT_EQ(WrapperForImage(nullptr), nullptr);
  EXPECT_EQ(WrapperForColor(nullptr), nullptr);
  EXPECT_EQ(WrapperForImageRep(nullptr), nullptr);
  EXPECT_EQ(AliveNow(), alive);
}

TEST_F(Registry, EachWrapperHasItsClass) {
  id image = NewImage(1, 1);
  struct Case {
    REALobject (*wrap)(id);
    const char *class_name;
  };
  const Case cases[] = {{WrapperForImage, "NSImageQVX"},
                        {WrapperForColor, "NSColorQVX"},
                        {WrapperForImageRep, "NSImageRepQVX"}};
  for (const Case &c : cases) {
    // The wrapper dies at the end of each pass and takes its entry with it. All three cases use
    // the same image and the registry is keyed by address, so a surviving entry could answer the
    // next case.
    host::Object wrapper = host::Object::adopt(c.wrap(image));
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper.class_name(), c.class_name);
    EXPECT_EQ(HeldObject(wrapper.get()), image);
  }
  objc_release(image);
}

TEST_F(Registry, HostWithoutTheClassGivesNilAndTouchesNothing) {
  id image = NewImage(1, 1);
  // The plug-in caches the entries it was given; a new resolver makes it ask again.
  host().answer_nil_for({"PluginNewInstance"});
  rb::SetResolver(host().resolver());
  REALobject wrapper = WrapperForImage(image);
  // The full host is restored before the first check, so the checks and everything after them run
  // with all entries present.
  host().answer_all_entries();
  rb::SetResolver(host().resolver());
  EXPECT_EQ(wrapper, nullptr);
  // The count of 1 is the test's own reference: a failed wrapping must not leave a retain behind
  // that nobody would give back.
  EXPECT_EQ(objc_retainCount(image), 1u);
  // Nothing was entered: the next wrapping makes a fresh object.
  host::Object made = host::Object::adopt(WrapperForImage(image));
  EXPECT_EQ(made.references(), 1);
  made = host::Object();
  objc_release(image);
}

TEST_F(Registry, ColourWrappersAreSharedWithTheSibling) {
  id color = NewImage(1, 1);  // any Cocoa object: the registry keys on addresses
  host::Object wrapper = host::Object::adopt(WrapperForColor(color));
  // The published value is the address of the dictionary itself, so the test looks into the same
  // registry that the plug-in and its sibling use.
  CFMutableDictionaryRef registry =
      reinterpret_cast<CFMutableDictionaryRef>(static_cast<uintptr_t>(PublishedRegistry()));
  EXPECT_EQ(CFDictionaryGetValue(registry, color), wrapper.get());
  // The sibling's destructor removes the entry it finds under kRegistryGestaltSelector.
  wrapper = host::Object();
  EXPECT_EQ(CFDictionaryGetValue(registry, color), nullptr);
  // The wrapper's retain is gone as well, so only the reference from NewImage is left to release.
  EXPECT_EQ(objc_retainCount(color), 1u);
  objc_release(color);
}

TEST_F(Registry, HandleReadsAndWritesWordZeroUntouched) {
  host::Object object =
      host().make_with("NSImageQVX", "Constructor(width as double, height as double)", 8.0, 6.0);
  id image = HeldObject(object.get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(host().property_as<int32_t>(object, "Handle"),
            static_cast<int32_t>(reinterpret_cast<uintptr_t>(image)));
  unsigned retains = objc_retainCount(image);
  // 1234 is no object's address, so from here until the old value is restored nothing may send a
  // message to what the wrapper holds.
  host().set_property(object, "Handle", host::Value(int32_t{1234}));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(HeldObject(object.get())), 1234u);
  // Overwriting the handle neither releases the old object nor retains the new value. Host code
  // that writes it takes over the ownership.
  EXPECT_EQ(objc_retainCount(image), retains);
  // The real address goes back before the object dies, so that the destructor releases the image
  // and not address 1234.
  host().set_property(object, "Handle",
                      host::Value(static_cast<int32_t>(reinterpret_cast<uintptr_t>(image))));

  host::Object empty = host().make("NSImageQVX");
  EXPECT_EQ(host().property_as<int32_t>(empty, "Handle"), 0);
  // The instance data is two 4-byte words: the Cocoa object in bytes 0 to 3 and a second word,
  // whose first byte is checked next.
  EXPECT_EQ(empty.class_info().data_size(), 8u);
  EXPECT_EQ(empty.data()[4], 0);
}

TEST_F(Registry, ABogusHandleEndsAsACocoaExceptionNotACrash) {
  host::Object object = host().make("NSImageQVX");
  host().set_property(object, "Handle", host::Value(int32_t{0x1234}));
  object = host::Object();  // the destructor sends release to 0x1234
  // The bad receiver has to surface as an Objective-C exception that the test can collect, so that
  // one wrong handle does not end the process.
  EXPECT_TRUE(TookCocoaException("NSInvalidArgumentException"));
}

// A wrapper that holds its object without an entry beside the registered wrapper of the same
// object: destroying the first leaves the second's entry, so the next lookup finds the second
// again instead of making a third; destroying the registered one removes its own entry.
TEST_F(Registry, AWrapperRemovesOnlyTheEntryThatNamesIt) {
  host::Picture picture = host::make_picture(host::PictureRows::filled(3, 2, 0xFF102030u));
  struct Case {
    const char *what;
    // This is a std::function because the makers capture the fixture and the picture, while the
    // wrapping functions capture nothing and fit a plain pointer.
    std::function<host::Object()> unregistered;  // a wrapper holding its object, no entry
    REALobject (*wrap)(id);
  };
  const Case cases[] = {
      {"image of the no-argument Constructor",
       [this] { return host().make_with("NSImageQVX", "Constructor"); }, WrapperForImage},
      {"image of a picture",
       [&] {
         host::Object object = host().make("NSImageQVX");
         EXPECT_TRUE(host().call<bool>(
             object, "initWithPicture(img as picture, mask as picture=nil) as boolean",
             picture.get(), nullptr));
         return object;
       },
       WrapperForImage},
      {"representation whose word 0 host code wrote",
       [this] {
         host::Object object = host().make("NSImageRepQVX");
         // HeldObject gives access to word 0 itself, so this stores the pointer without a retain.
         // The +1 of NewRep passes to the wrapper, whose destructor gives it back.
         HeldObject(object.get()) = NewRep(2, 2);
         return object;
       },
       WrapperForImageRep},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    host::Object unregistered = c.unregistered();
    id object = HeldObject(unregistered.get());
    ASSERT_NE(object, nullptr);
    // The case depends on this: were an entry already present, the wrapping below would return
    // that wrapper and there would be no second one to compare.
    ASSERT_EQ(RegisteredWrapper(object), nullptr);
    host::Object registered = host::Object::adopt(c.wrap(object));
    ASSERT_TRUE(registered);
    EXPECT_NE(registered.get(), unregistered.get());
    EXPECT_EQ(RegisteredWrapper(object), registered.get());

    objc_retain(object);  // kept to look it up once both wrappers are gone
    // The unregistered wrapper goes first, while the registered one is alive. A destructor that
    // removed entries by Cocoa object alone would delete the other wrapper's entry here.
    unregistered = host::Object();
    EXPECT_EQ(RegisteredWrapper(object), registered.get()) << "the other wrapper's entry stays";
    host::Object again = host::Object::adopt(c.wrap(object));
    EXPECT_EQ(again.get(), registered.get()) << "one wrapper for one object";
    // This handle shares the registered wrapper, so it must be dropped too before the next line
    // can bring the destructor into play.
    again = host::Object();
    registered = host::Object();
    EXPECT_EQ(RegisteredWrapper(object), nullptr) << "its own entry goes with it";
    objc_release(object);
  }
}

}  // namespace
}  // namespace qvxtest

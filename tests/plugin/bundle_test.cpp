// The built bundle as a host loads it: classes registered, category installed, objects whose
// Handle the host serves, and Cocoa errors arriving as NSExceptionQVX host exceptions.
#include <gtest/gtest.h>

#include "bundle_fixture.hpp"
#include "objc/debug.hpp"
#include "objc/runtime.h"

namespace qvxtest {
namespace {

using Bundle = BundleTest;

TEST_F(Bundle, LoadingRegistersBothClassesAndInstallsTheCategory) {
  EXPECT_NE(host().find_class("NSImageQVX"), nullptr);
  EXPECT_NE(host().find_class("NSImageRepQVX"), nullptr);
  // Without this flag the test would pass when the category is absent, because the checks inside
  // the loop would simply not run.
  bool found = false;
  for (const objc::LoadedCategory &category : objc::loaded_categories()) {
    if (category.name != "ImageAdditionsQVX") continue;
    found = true;
    EXPECT_EQ(category.class_name, "NSImage");
    EXPECT_TRUE(category.installed);
    EXPECT_EQ(category.methods.size(), 10u);
  }
  EXPECT_TRUE(found);
  Method method = class_getInstanceMethod(objc_getClass("NSImage"),
                                          sel_registerName("opaqueBitmapImageRepQVX"));
  ASSERT_NE(method, nullptr);
  // In the Objective-C type encoding this is a method that returns an object and takes only self
  // and _cmd: 8 bytes of arguments, self at offset 0 and _cmd at 4, so pointers are 4 bytes wide.
  EXPECT_STREQ(method_getTypeEncoding(method), "@8@0:4");
}

TEST_F(Bundle, NewObjectsHaveZeroedInstanceDataAndAnEmptyHandle) {
  for (const char *name : {"NSImageQVX", "NSImageRepQVX"}) {
    host::Object object = host().make(name);
    ASSERT_TRUE(object) << name;
    EXPECT_EQ(object.class_info().data_size(), 8u);
    // The bytes are checked one by one, since the Handle property read below says nothing about
    // the rest of the instance data.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(object.data()[i], 0) << name << " byte " << i;
  }
  host::Object image = host().make("NSImageQVX");
  EXPECT_EQ(host().property_as<int32_t>(image, "Handle"), 0);
}

TEST_F(Bundle, ConstructorStoresAnImageTheDestructorReleases) {
  // A baseline, because other images may already be alive in the process; only the change of one
  // up and one down is tested.
  std::size_t images = objc::live_count(objc_getClass("NSImage"));
  {
    host::Object object =
        host().make_with("NSImageQVX", "Constructor(width as double, height as double)", 3.0, 2.0);
    EXPECT_NE(host().property_as<int32_t>(object, "Handle"), 0);
    EXPECT_EQ(objc::live_count(objc_getClass("NSImage")), images + 1);
  }
  // The inner block has ended, so the object's last reference is gone and its destructor has run.
  EXPECT_EQ(objc::live_count(objc_getClass("NSImage")), images);
}

TEST_F(Bundle, ADanglingHandleRaisesNSExceptionQVXInsteadOfCrashing) {
  host::Object object = host().make("NSImageQVX");
  host().set_property(object, "Handle", host::Value(int32_t{0x10}));
  // Dropping the only reference runs the destructor, the first code here to act on the bad Handle.
  // The exception can therefore be taken only after this step.
  object = host::Object();
  std::optional<host::Object> raised = host().take_exception();
  ASSERT_TRUE(raised.has_value());
  EXPECT_EQ(raised->class_name(), "NSExceptionQVX");
  EXPECT_EQ(host().string_property(*raised, "Name"), "NSInvalidArgumentException");
  std::string message = host().string_property(*raised, "Message");
  // The expected text is built from the exception's own Reason, so the test fixes the wording
  // around it without depending on how Cocoa phrases the reason.
  EXPECT_EQ(message, "A Cocoa NSInvalidArgumentException was not handled: " +
                         host().string_property(*raised, "Reason"));
}

}  // namespace
}  // namespace qvxtest

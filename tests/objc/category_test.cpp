// Categories from static module records, laid out as a bundle carries them: a category
// installed with its encodings as written, a category waiting for its class,
// category methods replacing the class's own, and modules that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "objc/debug.hpp"
#include "objc/module.h"
#include "objc/retained.hpp"
#include "test_support.hpp"

namespace objctest {
namespace {

using objc::Retained;
using objc::sel;
using objc::send;

// A small category of the test's own, with the argument kinds categories carry: a structure,
// floats and chars, and none at all.
id Resized(id self, SEL, Size size, float fraction, BOOL flip) {
  // All three arguments are checked in one result: self comes back only if each arrived intact.
  // 0.5f is exact in binary, so the equality is reliable.
  return size.width == 1 && size.height == 2 && fraction == 0.5f && flip ? self : nullptr;
}
id Faded(id self, SEL, float fraction) { return fraction > 0.5f ? self : nullptr; }
id Plain(id self, SEL) { return self; }

// One table feeds both the method list and the expectations, so the two cannot drift apart. In the
// first encoding self sits at 0, the selector at 4, the structure at 8, the float at 16 and the
// char at 20, 24 bytes in all.
const struct {
  const char *selector, *types;
} kShapeMethods[] = {
    {"resizedTo:fraction:flip:", "@24@0:4{_NSSize=ff}8f16c20"},
    {"faded:", "@12@0:4f8"},
    {"plain", "@8@0:4"},
};

// The template argument, the count field and the number of entries must agree, here 3.
objc::static_method_list<3> shape_methods = {
    nullptr,
    3,
    {
        {kShapeMethods[0].selector, kShapeMethods[0].types, Imp(Resized)},
        {kShapeMethods[1].selector, kShapeMethods[1].types, Imp(Faded)},
        {kShapeMethods[2].selector, kShapeMethods[2].types, Imp(Plain)},
    },
};

// One module of one category, as the bundle's load-time data holds it.
struct CategoryModule {
  // The members point at each other: symtab holds the address of category and module holds that of
  // symtab. They must stay declared in this order, and a copied record would still point into the
  // one it was copied from.
  objc_category category;
  objc::static_symtab<1> symtab;
  objc_module module;

  CategoryModule(const char *name, const char *class_name, objc_method_list *instance_methods,
                 objc_method_list *class_methods = nullptr)
      : category{name, class_name, instance_methods, class_methods, nullptr},
        symtab{0, nullptr, 0, 1, {&category}},
        module{OBJC_MODULE_VERSION, sizeof(objc_module), name, symtab.get()} {}
};

// The result points into the caller's vector, so callers keep that vector in a named variable
// while they use it. A name that is not listed gives nullptr.
const objc::LoadedCategory *FindLoaded(const std::vector<objc::LoadedCategory> &all,
                                       const std::string &name) {
  auto found = std::find_if(all.begin(), all.end(), [&](const auto &c) { return c.name == name; });
  return found != all.end() ? &*found : nullptr;
}

TEST(Category, MethodsInstalledWithTheirEncodingsInOrder) {
  Class canvas = MakeClass("Canvas");
  CategoryModule record("ShapesCategory", class_getName(canvas), shape_methods.get());
  // The class is already registered here, so this call alone must install the category.
  __objc_exec_class(&record.module);

  for (const auto &row : kShapeMethods) {
    Method method = class_getInstanceMethod(canvas, sel_registerName(row.selector));
    ASSERT_NE(method, nullptr) << row.selector;
    EXPECT_STREQ(method_getTypeEncoding(method), row.types);
    EXPECT_STREQ(sel_getName(method_getName(method)), row.selector);
  }
  Retained<> object = Retained<>::adopt(send<id>(canvas, sel<"new">()));
  id o = object.get();
  // These are the exact values Resized compares against. The cast gives the last argument the BOOL
  // type that the implementation declares.
  EXPECT_EQ(
      send<id>(o, sel<"resizedTo:fraction:flip:">(), Size{1, 2}, 0.5f, static_cast<BOOL>(YES)), o);
  // 0.75 and 0.25 lie on either side of the 0.5 threshold in Faded, so a float passed wrongly
  // cannot satisfy both sends.
  EXPECT_EQ(send<id>(o, sel<"faded:">(), 0.75f), o);
  EXPECT_EQ(send<id>(o, sel<"faded:">(), 0.25f), nullptr);
  EXPECT_EQ(send<id>(o, sel<"plain">()), o);

  auto loaded = objc::loaded_categories();
  const objc::LoadedCategory *listed = FindLoaded(loaded, "ShapesCategory");
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->class_name, class_getName(canvas));
  EXPECT_TRUE(listed->installed);
  // The sizes are asserted first because the loop below indexes both lists.
  ASSERT_EQ(listed->methods.size(), std::size(kShapeMethods));
  for (std::size_t i = 0; i < std::size(kShapeMethods); ++i) {
    EXPECT_EQ(listed->methods[i].selector, kShapeMethods[i].selector);
    EXPECT_EQ(listed->methods[i].types, kShapeMethods[i].types);
    EXPECT_FALSE(listed->methods[i].class_method);
  }
}

// Both functions go under the selector "later", and the different results tell the instance method
// from the class method.
int Later(id, SEL) { return 7; }
int LaterClass(id, SEL) { return 8; }
objc::static_method_list<1> later_instance = {nullptr, 1, {{"later", "i8@0:4", Imp(Later)}}};
objc::static_method_list<1> later_class = {nullptr, 1, {{"later", "i8@0:4", Imp(LaterClass)}}};

TEST(Category, PendingUntilItsClassIsRegistered) {
  // No class of this name may exist before the module is handed over, or the category would not
  // have to wait.
  const char *class_name = "Category_Pending_Arrives_Later";
  CategoryModule record("PendingCategory", class_name, later_instance.get(), later_class.get());
  __objc_exec_class(&record.module);
  const objc::LoadedCategory *listed = nullptr;
  auto before = objc::loaded_categories();
  listed = FindLoaded(before, "PendingCategory");
  ASSERT_NE(listed, nullptr);
  EXPECT_FALSE(listed->installed);
  // Instance methods are listed before class methods, so index 1 is the class method.
  ASSERT_EQ(listed->methods.size(), 2u);
  EXPECT_TRUE(listed->methods[1].class_method);

  // Allocated is not enough; registration installs it.
  Class cls = objc_allocateClassPair(objc_getClass("NSObject"), class_name, 0);
  EXPECT_FALSE(class_respondsToSelector(cls, sel<"later">()));
  objc_registerClassPair(cls);
  Retained<> object = Retained<>::adopt(send<id>(cls, sel<"new">()));
  EXPECT_EQ(send<int>(object.get(), sel<"later">()), 7);
  EXPECT_EQ(send<int>(cls, sel<"later">()), 8);
  // The list taken earlier describes the state before registration, so a new one is needed.
  auto after = objc::loaded_categories();
  EXPECT_TRUE(FindLoaded(after, "PendingCategory")->installed);
}

int Original(id, SEL) { return 1; }
int FromCategory(id, SEL) { return 2; }
objc::static_method_list<1> replacing = {nullptr, 1, {{"value", "I8@0:4", Imp(FromCategory)}}};

TEST(Category, ReplacesTheClassesOwnMethod) {
  Class base = MakeClass("Base");
  Class leaf = MakeClass("Leaf", base);
  AddMethod(leaf, "value", Original, "i8@0:4");
  Retained<> object = Retained<>::adopt(send<id>(leaf, sel<"new">()));
  // This send comes before the category so that a stale cached implementation would show up as 1
  // in the last expectation.
  EXPECT_EQ(send<int>(object.get(), sel<"value">()), 1);  // cached now

  CategoryModule record("ReplacingCategory", class_getName(leaf), replacing.get());
  __objc_exec_class(&record.module);
  EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(leaf, sel<"value">())), "I8@0:4");
  // The line above looks the method up in the class; this one goes through a send, which must not
  // find the cached method any more.
  EXPECT_EQ(send<unsigned>(object.get(), sel<"value">()), 2u);
}

TEST(Category, RefusedModulesInstallNothing) {
  Class cls = MakeClass("Target");
  CategoryModule old_version("OldVersionCategory", class_getName(cls), later_instance.get());
  // The change is made after construction, so the version is the only thing wrong with this
  // record.
  old_version.module.version = 6;
  CategoryModule no_symtab("NoSymtabCategory", class_getName(cls), later_instance.get());
  no_symtab.module.symtab = nullptr;
  __objc_exec_class(&old_version.module);
  __objc_exec_class(&no_symtab.module);
  __objc_exec_class(nullptr);

  EXPECT_FALSE(class_respondsToSelector(cls, sel<"later">()));
  // The refused categories must not be listed even as pending.
  auto loaded = objc::loaded_categories();
  EXPECT_EQ(FindLoaded(loaded, "OldVersionCategory"), nullptr);
  EXPECT_EQ(FindLoaded(loaded, "NoSymtabCategory"), nullptr);
}

}  // namespace
}  // namespace objctest

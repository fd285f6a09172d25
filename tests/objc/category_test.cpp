// Categories from static module records, laid out as a bundle carries them: the ten-method
// image category installed with its encodings as written, a category waiting for its class,
// category methods replacing the class's own, and modules that are refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "objc/debug.hpp"
#include "objc/module.h"
#include "objc/retained.hpp"
#include "test_support.hpp"

namespace objctest {
namespace {

using objc::Retained;
using objc::sel;
using objc::send;

// Static records of categories are handed to __objc_exec_class, and the results are read back
// through three routes: method lookup, real sends and the list from loaded_categories. The stub
// functions return their receiver or a fixed number, so a send shows which implementation ran and
// whether its arguments arrived. Every record names its target class by string, which lets a test
// load it before or after that class is registered. The method lists are static because the
// records only point at them.
id ScaleFully(id self, SEL, Size, float, BOOL, BOOL) { return self; }
id ScaleWithFraction(id self, SEL, Size, float) { return self; }
id Fade(id self, SEL, float fraction) { return fraction > 0.5f ? self : nullptr; }
id Scale(id self, SEL, Size) { return self; }
id Representation(id self, SEL) { return self; }
id JpegWithFactor(id self, SEL, float) { return self; }

// Both the method list and the assertions read this table, so the two can't drift apart. The
// offsets assume four-byte pointers: in the first row self is at 0, the selector at 4, the
// eight-byte size at 8, the float at 16 and the two BOOLs at 20 and 24, for a total of 28.
const struct {
  const char *selector, *types;
} kImageAdditions[] = {
    {"imageByScalingToSizeQVX:fraction:flipImage:proportionally:", "@28@0:4{_NSSize=ff}8f16c20c24"},
    {"imageByScalingToSizeQVX:fraction:", "@20@0:4{_NSSize=ff}8f16"},
    {"imageByFadingToFraction:", "@12@0:4f8"},
    {"imageByScalingToSizeQVX:", "@16@0:4{_NSSize=ff}8"},
    {"GIFRepresentationQVX", "@8@0:4"},
    {"BMPRepresentationQVX", "@8@0:4"},
    {"PNGRepresentationQVX", "@8@0:4"},
    {"JPEGRepresentationWithCompressionFactorQVX:", "@12@0:4f8"},
    {"JPEGRepresentationQVX", "@8@0:4"},
    {"opaqueBitmapImageRepQVX", "@8@0:4"},
};

// The count must agree with the number of entries, and entry i must use row i of the table, since
// the test compares the listing by index.
objc::static_method_list<10> image_methods = {
    nullptr,
    10,
    {
        {kImageAdditions[0].selector, kImageAdditions[0].types, Imp(ScaleFully)},
        {kImageAdditions[1].selector, kImageAdditions[1].types, Imp(ScaleWithFraction)},
        {kImageAdditions[2].selector, kImageAdditions[2].types, Imp(Fade)},
        {kImageAdditions[3].selector, kImageAdditions[3].types, Imp(Scale)},
        {kImageAdditions[4].selector, kImageAdditions[4].types, Imp(Representation)},
        {kImageAdditions[5].selector, kImageAdditions[5].types, Imp(Representation)},
        {kImageAdditions[6].selector, kImageAdditions[6].types, Imp(Representation)},
        {kImageAdditions[7].selector, kImageAdditions[7].types, Imp(JpegWithFactor)},
        {kImageAdditions[8].selector, kImageAdditions[8].types, Imp(Representation)},
        {kImageAdditions[9].selector, kImageAdditions[9].types, Imp(Representation)},
    },
};

// One module of one category, as the bundle's load-time data holds it.
struct CategoryModule {
  // Declaration order matters: symtab stores the address of category, and module stores the
  // address of symtab. A copy would still point into the object it was copied from, so a record is
  // built in place and stays there.
  objc_category category;
  objc::static_symtab<1> symtab;
  objc_module module;

  // The symbol table announces no selector references, no classes and one category, whose address
  // is its only definition.
  CategoryModule(const char *name, const char *class_name, objc_method_list *instance_methods,
                 objc_method_list *class_methods = nullptr)
      : category{name, class_name, instance_methods, class_methods, nullptr},
        symtab{0, nullptr, 0, 1, {&category}},
        module{OBJC_MODULE_VERSION, sizeof(objc_module), name, symtab.get()} {}
};

// The result points into the vector passed in, so callers keep the list in a local variable for as
// long as they use the entry. It is null when no category has that name.
const objc::LoadedCategory *FindLoaded(const std::vector<objc::LoadedCategory> &all,
                                       const std::string &name) {
  auto found = std::find_if(all.begin(), all.end(), [&](const auto &c) { return c.name == name; });
  return found != all.end() ? &*found : nullptr;
}

TEST(Category, TenImageMethodsInstalledWithTheirEncodings) {
  Class image = MakeClass("NSImage");
  // The class name is asked of the runtime, so the record targets the class just made whatever
  // name it was registered under.
  CategoryModule record("ImageAdditionsQVX_Test", class_getName(image), image_methods.get());
  __objc_exec_class(&record.module);

  for (const auto &row : kImageAdditions) {
    Method method = class_getInstanceMethod(image, sel_registerName(row.selector));
    ASSERT_NE(method, nullptr) << row.selector;
    EXPECT_STREQ(method_getTypeEncoding(method), row.types);
    EXPECT_STREQ(sel_getName(method_getName(method)), row.selector);
  }
  Retained<> object = Retained<>::adopt(send<id>(image, sel<"new">()));
  id o = object.get();
  // The arguments have exactly the types the encoding lists, BOOL casts included, because a send
  // compares the two.
  EXPECT_EQ(send<id>(o, sel<"imageByScalingToSizeQVX:fraction:flipImage:proportionally:">(),
                     Size{1, 2}, 0.5f, static_cast<BOOL>(YES), static_cast<BOOL>(NO)),
            o);
  // The stub compares the fraction with 0.5, so 0.75 gives the receiver and 0.25 gives nil. A
  // float passed wrongly would fail one of the two.
  EXPECT_EQ(send<id>(o, sel<"imageByFadingToFraction:">(), 0.75f), o);
  EXPECT_EQ(send<id>(o, sel<"imageByFadingToFraction:">(), 0.25f), nullptr);
  EXPECT_EQ(send<id>(o, sel<"opaqueBitmapImageRepQVX">()), o);

  auto loaded = objc::loaded_categories();
  const objc::LoadedCategory *listed = FindLoaded(loaded, "ImageAdditionsQVX_Test");
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->class_name, class_getName(image));
  EXPECT_TRUE(listed->installed);
  ASSERT_EQ(listed->methods.size(), 10u);
  // The listing keeps the order of the record's method list, and its strings match the table
  // unchanged.
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(listed->methods[i].selector, kImageAdditions[i].selector);
    EXPECT_EQ(listed->methods[i].types, kImageAdditions[i].types);
    EXPECT_FALSE(listed->methods[i].class_method);
  }
}

int Later(id, SEL) { return 7; }
int LaterClass(id, SEL) { return 8; }
// Both lists use the same selector name, so the answers 7 and 8 tell the instance method from the
// class method.
objc::static_method_list<1> later_instance = {nullptr, 1, {{"later", "i8@0:4", Imp(Later)}}};
objc::static_method_list<1> later_class = {nullptr, 1, {{"later", "i8@0:4", Imp(LaterClass)}}};

TEST(Category, PendingUntilItsClassIsRegistered) {
  const char *class_name = "Category_Pending_Arrives_Later";
  CategoryModule record("PendingCategory", class_name, later_instance.get(), later_class.get());
  __objc_exec_class(&record.module);
  const objc::LoadedCategory *listed = nullptr;
  auto before = objc::loaded_categories();
  listed = FindLoaded(before, "PendingCategory");
  ASSERT_NE(listed, nullptr);
  EXPECT_FALSE(listed->installed);
  // Instance methods are listed before class methods, which makes index 1 the class method.
  ASSERT_EQ(listed->methods.size(), 2u);
  EXPECT_TRUE(listed->methods[1].class_method);

  // Allocated is not enough; registration installs it.
  Class cls = objc_allocateClassPair(objc_getClass("NSObject"), class_name, 0);
  EXPECT_FALSE(class_respondsToSelector(cls, sel<"later">()));
  objc_registerClassPair(cls);
  Retained<> object = Retained<>::adopt(send<id>(cls, sel<"new">()));
  EXPECT_EQ(send<int>(object.get(), sel<"later">()), 7);
  EXPECT_EQ(send<int>(cls, sel<"later">()), 8);
  // The list is read again because the earlier one was taken while the category was still waiting.
  auto after = objc::loaded_categories();
  EXPECT_TRUE(FindLoaded(after, "PendingCategory")->installed);
}

int Original(id, SEL) { return 1; }
int FromCategory(id, SEL) { return 2; }
// The encoding says unsigned (I) where the original says int (i), so the test can see that the
// types were replaced along with the implementation.
objc::static_method_list<1> replacing = {nullptr, 1, {{"value", "I8@0:4", Imp(FromCategory)}}};

TEST(Category, ReplacesTheClassesOwnMethod) {
  Class base = MakeClass("Base");
  Class leaf = MakeClass("Leaf", base);
  AddMethod(leaf, "value", Original, "i8@0:4");
  Retained<> object = Retained<>::adopt(send<id>(leaf, sel<"new">()));
  // This send comes before the category is loaded on purpose: installing must also displace an
  // implementation that dispatch has already looked up.
  EXPECT_EQ(send<int>(object.get(), sel<"value">()), 1);  // cached now

  CategoryModule record("ReplacingCategory", class_getName(leaf), replacing.get());
  __objc_exec_class(&record.module);
  EXPECT_STREQ(method_getTypeEncoding(class_getInstanceMethod(leaf, sel<"value">())), "I8@0:4");
  // The call now has to return unsigned, since int would no longer match the installed encoding.
  EXPECT_EQ(send<unsigned>(object.get(), sel<"value">()), 2u);
}

TEST(Category, RefusedModulesInstallNothing) {
  Class cls = MakeClass("Target");
  // Both records are complete when built, and then one field is spoiled in each, so that field
  // alone accounts for the refusal.
  CategoryModule old_version("OldVersionCategory", class_getName(cls), later_instance.get());
  old_version.module.version = 6;
  CategoryModule no_symtab("NoSymtabCategory", class_getName(cls), later_instance.get());
  no_symtab.module.symtab = nullptr;
  __objc_exec_class(&old_version.module);
  __objc_exec_class(&no_symtab.module);
  __objc_exec_class(nullptr);

  EXPECT_FALSE(class_respondsToSelector(cls, sel<"later">()));
  auto loaded = objc::loaded_categories();
  // A refused module leaves no entry at all, unlike a pending category, which is listed as not
  // installed.
  EXPECT_EQ(FindLoaded(loaded, "OldVersionCategory"), nullptr);
  EXPECT_EQ(FindLoaded(loaded, "NoSymtabCategory"), nullptr);
}

}  // namespace
}  // namespace objctest

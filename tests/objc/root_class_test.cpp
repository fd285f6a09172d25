// NSObject as the runtime defines it: what its class and instance methods answer. Every send
// here also checks the method's encoding against the C++ types used, so a wrong encoding in the
// root class ends the test.
#include <gtest/gtest.h>

#include "objc/retained.hpp"
#include "test_support.hpp"

namespace objctest {
namespace {

using objc::Retained;
using objc::sel;
using objc::send;

// Answers the receiver itself with one reference added, so what the caller gets is owned like a
// real copy but has the original's address.
id CopyWithZone(id self, SEL, void *) { return objc_retain(self); }

class RootClassTest : public WithExceptionMaker {
 protected:
  void SetUp() override {
    // The exception maker goes in first: RaisedBy can read a name and reason only from a
    // TestException.
    WithExceptionMaker::SetUp();
    root_ = objc_getClass("NSObject");
    base_ = MakeClass("Base");
    leaf_ = MakeClass("Leaf", base_);
    other_ = MakeClass("Other");
    // adopt takes over the reference that new returns without adding one, so the count starts at 1
    // and CopyNeedsCopyWithZone can expect exactly 2 after a copy.
    object_ = Retained<>::adopt(send<id>(leaf_, sel<"new">()));
  }
  Class root_ = nullptr, base_ = nullptr, leaf_ = nullptr, other_ = nullptr;
  Retained<> object_;
};

TEST_F(RootClassTest, RootClassIsRegisteredAndBare) {
  ASSERT_NE(root_, nullptr);
  EXPECT_EQ(class_getSuperclass(root_), nullptr);
  // An instance of the root holds its class pointer and nothing more, so a subclass's extra bytes
  // begin right after it.
  EXPECT_EQ(class_getInstanceSize(root_), sizeof(Class));
  EXPECT_EQ(objc_getClass("NoSuchClassAnywhere"), nullptr);
  EXPECT_EQ(objc_getClass(nullptr), nullptr);
  EXPECT_EQ(objc_lookUpClass("NSObject"), root_);
  EXPECT_EQ(objc_allocateClassPair(nullptr, "NSObject", 0), nullptr);  // name taken
}

TEST_F(RootClassTest, ClassAndSuperclass) {
  EXPECT_EQ(send<Class>(leaf_, sel<"class">()), leaf_);
  EXPECT_EQ(send<Class>(leaf_, sel<"superclass">()), base_);
  EXPECT_EQ(send<Class>(object_.get(), sel<"class">()), leaf_);
  EXPECT_EQ(send<Class>(object_.get(), sel<"superclass">()), base_);
  EXPECT_EQ(send<id>(object_.get(), sel<"self">()), object_.get());
  EXPECT_EQ(send<id>(object_.get(), sel<"init">()), object_.get());
  EXPECT_STREQ(object_getClassName(object_.get()), class_getName(leaf_));
}

TEST_F(RootClassTest, KindMemberAndSubclass) {
  id o = object_.get();
  EXPECT_TRUE(send<BOOL>(o, sel<"isKindOfClass:">(), leaf_));
  EXPECT_TRUE(send<BOOL>(o, sel<"isKindOfClass:">(), base_));
  EXPECT_TRUE(send<BOOL>(o, sel<"isKindOfClass:">(), root_));
  EXPECT_FALSE(send<BOOL>(o, sel<"isKindOfClass:">(), other_));
  // A null class is a plain NO, neither a match nor an error.
  EXPECT_FALSE(send<BOOL>(o, sel<"isKindOfClass:">(), static_cast<Class>(nullptr)));
  EXPECT_TRUE(send<BOOL>(o, sel<"isMemberOfClass:">(), leaf_));
  EXPECT_FALSE(send<BOOL>(o, sel<"isMemberOfClass:">(), base_));
  EXPECT_TRUE(send<BOOL>(leaf_, sel<"isSubclassOfClass:">(), base_));
  EXPECT_TRUE(send<BOOL>(leaf_, sel<"isSubclassOfClass:">(), leaf_));
  EXPECT_FALSE(send<BOOL>(base_, sel<"isSubclassOfClass:">(), leaf_));
}

TEST_F(RootClassTest, RespondsToSelector) {
  EXPECT_TRUE(send<BOOL>(object_.get(), sel<"respondsToSelector:">(), sel<"hash">()));
  // alloc is a class method and hash an instance method. Each receiver answers for its own kind
  // only: a class object must not find the root's instance methods, while
  // instancesRespondToSelector: asks the class about its instances.
  EXPECT_FALSE(send<BOOL>(object_.get(), sel<"respondsToSelector:">(), sel<"alloc">()));
  EXPECT_TRUE(send<BOOL>(leaf_, sel<"respondsToSelector:">(), sel<"alloc">()));
  EXPECT_FALSE(send<BOOL>(leaf_, sel<"respondsToSelector:">(), sel<"hash">()));
  EXPECT_TRUE(send<BOOL>(leaf_, sel<"instancesRespondToSelector:">(), sel<"hash">()));
  EXPECT_FALSE(send<BOOL>(leaf_, sel<"instancesRespondToSelector:">(), sel<"alloc">()));
}

TEST_F(RootClassTest, EqualityIsIdentity) {
  Retained<> other = Retained<>::adopt(send<id>(leaf_, sel<"new">()));
  EXPECT_TRUE(send<BOOL>(object_.get(), sel<"isEqual:">(), object_.get()));
  EXPECT_FALSE(send<BOOL>(object_.get(), sel<"isEqual:">(), other.get()));
  EXPECT_FALSE(send<BOOL>(object_.get(), sel<"isEqual:">(), static_cast<id>(nullptr)));
  // The hash is the address cut to unsigned: where pointers are 64 bits wide, only the low 32 bits
  // remain.
  EXPECT_EQ(send<unsigned>(object_.get(), sel<"hash">()),
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(object_.get())));
}

TEST_F(RootClassTest, CopyNeedsCopyWithZone) {
  const std::string name = class_getName(leaf_);
  // copy forwards to copyWithZone:, so the error names the selector the class lacks and not the
  // one sent.
  EXPECT_EQ(RaisedBy([&] { send<id>(object_.get(), sel<"copy">()); }),
            "NSInvalidArgumentException: -[" + name + " copyWithZone:]: unrecognized selector " +
                "sent to instance " + Hex(object_.get()));
  // Added to the superclass after the failed send above, so the earlier miss on the leaf must not
  // be remembered.
  AddMethod(base_, "copyWithZone:", CopyWithZone, "@12@0:4^{_NSZone=}8");
  Retained<> copy = Retained<>::adopt(send<id>(object_.get(), sel<"copy">()));
  EXPECT_EQ(copy.get(), object_.get());
  EXPECT_EQ(RetainCount(object_.get()), 2u);
  // Only copyWithZone: was added, so mutableCopy still fails.
  EXPECT_EQ(RaisedBy([&] { send<id>(object_.get(), sel<"mutableCopy">()); }),
            "NSInvalidArgumentException: -[" + name + " mutableCopyWithZone:]: unrecognized " +
                "selector sent to instance " + Hex(object_.get()));
}

}  // namespace
}  // namespace objctest

// What a send does when it cannot go ahead: an unknown selector or a receiver that is not a
// live object raises NSInvalidArgumentException (through the exception maker, or as
// std::invalid_argument without one), and a call whose C++ types disagree with the method's
// encoding ends the process.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "objc/debug.hpp"
#include "objc/retained.hpp"
#include "test_support.hpp"

namespace objctest {
namespace {

using objc::Retained;
using objc::sel;
using objc::send;

// Sends that can't go ahead are provoked on purpose and the outcome is compared with the exact
// text. With this fixture an exception maker is in place and RaisedBy turns what was thrown into a
// string; the plain test further down runs without one and catches the C++ exception itself. Type
// mismatches end the process, so they run as death tests against a class whose methods have known
// encodings. The last table covers the opposite case, calls that the type check must let through.
class DispatchErrorTest : public WithExceptionMaker {};

TEST_F(DispatchErrorTest, UnknownSelectorNamesClassAndReceiver) {
  Class cls = MakeClass("Image");
  Retained<> object = Retained<>::adopt(send<id>(cls, sel<"new">()));
  std::string name = class_getName(cls);

  // The text starts with a minus sign and says "instance" for an object; the same selector sent to
  // the class gives a plus sign and "class".
  EXPECT_EQ(RaisedBy([&] { send<void>(object.get(), sel<"foo">()); }),
            "NSInvalidArgumentException: -[" + name + " foo]: unrecognized selector sent to " +
                "instance " + Hex(object.get()));
  EXPECT_EQ(RaisedBy([&] { send<void>(cls, sel<"foo">()); }),
            "NSInvalidArgumentException: +[" + name + " foo]: unrecognized selector sent to " +
                "class " + Hex(cls));
  // Instance methods are not class methods: class objects answer only what their metaclass has.
  EXPECT_NE(RaisedBy([&] { send<BOOL>(cls, sel<"isKindOfClass:">(), cls); }), "");
}

TEST_F(DispatchErrorTest, ForwardingImplementationRaisesTheSame) {
  Class cls = MakeClass("Image");
  Retained<> object = Retained<>::adopt(send<id>(cls, sel<"new">()));
  // A lookup of a missing method still returns a callable function, while class_respondsToSelector
  // says no. Calling that function directly bypasses send, yet must raise the same text.
  IMP forward = class_getMethodImplementation(cls, sel<"missing">());
  ASSERT_NE(forward, nullptr);
  EXPECT_FALSE(class_respondsToSelector(cls, sel<"missing">()));
  auto call = reinterpret_cast<void (*)(id, SEL)>(forward);
  EXPECT_EQ(RaisedBy([&] { call(object.get(), sel<"missing">()); }),
            "NSInvalidArgumentException: -[" + std::string(class_getName(cls)) +
                " missing]: unrecognized selector sent to instance " + Hex(object.get()));
}

TEST_F(DispatchErrorTest, AddressesThatAreNotLiveObjectsRaiseWithoutBeingRead) {
  // The 16 extra bytes make sure that an address four bytes into the object still lies inside its
  // memory.
  Class cls = MakeClass("Image", nullptr, 16);
  Retained<> object = Retained<>::adopt(send<id>(cls, sel<"new">()));
  id freed = send<id>(cls, sel<"new">());
  // This drops the only reference, so from here on freed is just an address and must not be read.
  objc_release(freed);
  auto *inside = reinterpret_cast<char *>(object.get()) + 4;
  int on_stack = 0;
  // The addresses cover an unaligned value, an arbitrary number, a released object, the middle of
  // a live one and ordinary stack memory.
  const std::vector<const void *> addresses = {reinterpret_cast<void *>(0x1),
                                               reinterpret_cast<void *>(0xdeadbeef), freed, inside,
                                               &on_stack};
  for (const void *address : addresses) {
    auto receiver = const_cast<id>(static_cast<const objc_object *>(address));
    EXPECT_FALSE(objc::is_live(address));
    // The class is shown as "?" because finding its name would mean reading memory at the address.
    EXPECT_EQ(RaisedBy([&] { send<Size>(receiver, sel<"size">()); }),
              "NSInvalidArgumentException: -[? size]: message sent to " + Hex(address) +
                  ", which is not a live object");
    // Releasing it is a message like any other.
    EXPECT_NE(RaisedBy([&] { objc_release(receiver); }), "") << address;
    EXPECT_EQ(object_getClass(receiver), nullptr);
  }
}

// A plain TEST is used here since the fixture would install a maker and the fallback would not be
// reached.
TEST(DispatchErrorWithoutMaker, RaisesInvalidArgument) {
  Class cls = MakeClass("Image");
  Retained<> object = Retained<>::adopt(send<id>(cls, sel<"new">()));
  try {
    send<void>(object.get(), sel<"foo">());
    // Without this line a send that returned normally would let the test pass.
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument &e) {
    EXPECT_EQ(std::string(e.what()), "-[" + std::string(class_getName(cls)) +
                                         " foo]: unrecognized selector sent to instance " +
                                         Hex(object.get()));
  }
  EXPECT_THROW(send<void>(reinterpret_cast<id>(0x1), sel<"size">()), std::invalid_argument);
}

int TakesFloat(id, SEL, float) { return 0; }
int TakesBool(id, SEL, BOOL) { return 0; }
Size GivesSize(id, SEL) { return {}; }
id FormatWith(id self, SEL, id, ...) { return self; }

class SignatureDeathTest : public testing::Test {
 protected:
  void SetUp() override {
    // In this style the child process runs the test again from its start, so SetUp also builds the
    // class and object there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cls_ = MakeClass("Checked");
    AddMethod(cls_, "takeFloat:", TakesFloat, "i12@0:4f8");
    AddMethod(cls_, "takeBool:", TakesBool, "i12@0:4c8");
    AddMethod(cls_, "size", GivesSize, "{_NSSize=ff}8@0:4");
    object_ = send<id>(cls_, sel<"new">());
  }
  void TearDown() override { objc_release(object_); }
  Class cls_ = nullptr;
  id object_ = nullptr;
};

TEST_F(SignatureDeathTest, MismatchedTypesEndTheProcess) {
  const std::string name = class_getName(cls_);
  // The literal 0.5 is a double, encoded d, where the method takes a float, f. The brackets are
  // escaped because the expected text is a regular expression.
  EXPECT_DEATH(send<int>(object_, sel<"takeFloat:">(), 0.5),
               "-\\[" + name +
                   " takeFloat:\\]: the call's types \"i@:d\" do not match the "
                   "method's encoding \"i12@0:4f8\"");
  // BOOL is encoded c and C++ bool B, so true is refused although both are one byte.
  EXPECT_DEATH(send<int>(object_, sel<"takeBool:">(), true), "\"i@:B\" do not match");
  EXPECT_DEATH(send<int>(object_, sel<"takeFloat:">()), "\"i@:\" do not match");
  // Here the arguments agree and only the return type differs: an object is expected where the
  // method gives a struct.
  EXPECT_DEATH(send<id>(object_, sel<"size">()), "\"@@:\" do not match");
  // The check holds for every call site, not only the first one that sent the message.
  EXPECT_EQ(send<int>(object_, sel<"takeFloat:">(), 0.5f), 0);
  EXPECT_DEATH(send<int>(object_, sel<"takeFloat:">(), 1), "\"i@:i\" do not match");
}

TEST_F(SignatureDeathTest, VariadicMethodsCheckOnlyTheirFixedArguments) {
  SEL format = sel<"format:">();
  ASSERT_TRUE(class_addMethod(cls_, format, Imp(FormatWith), "@12@0:4@8"));
  // Until the method is marked variadic, the two extra arguments count as a mismatch with the
  // three that the encoding lists.
  EXPECT_DEATH(send<id>(object_, format, object_, object_, static_cast<id>(nullptr)),
               "do not match");
  qvx_method_setVariadic(class_getInstanceMethod(cls_, format));
  EXPECT_EQ(send<id>(object_, format, object_, object_, static_cast<id>(nullptr)), object_);
  // A variadic call may also pass nothing beyond the fixed arguments.
  EXPECT_EQ(send<id>(object_, format, object_), object_);
  // The first argument after the selector is still fixed, so a double there is refused even now.
  EXPECT_DEATH(send<id>(object_, format, 1.0, object_), "\"@@:d@\" do not match");
}

// Encodings as compilers write them, qualifiers, offsets, pointers and object types included,
// against the C++ types of a call that must be accepted.
void Untyped(id, SEL) {}

// The send is stored as a function because its C++ types are fixed at compile time and differ from
// row to row. The argument count includes self and the selector.
struct Acceptance {
  const char *encoding;
  void (*send)(id object, SEL selector);
  unsigned arguments;
};

// Only the kind of each value has to agree. In the fifth row an int pointer is accepted for a
// pointer to a struct, and a block (@?) is accepted as an object. The last row has negative
// offsets, which play no part in the match.
const Acceptance kAccepted[] = {
    {"r*8@0:4", [](id o, SEL s) { send<const char *>(o, s); }, 2},
    {"@12@0:4^{_NSZone=}8", [](id o, SEL s) { send<id>(o, s, static_cast<void *>(nullptr)); }, 3},
    {"Vv12@0:4@\"NSString\"8", [](id o, SEL s) { send<void>(o, s, o); }, 3},
    {"v12@0:4@?8", [](id o, SEL s) { send<void>(o, s, o); }, 3},
    {"v16@0:4^^v8r^{_NSRect={_NSPoint=ff}{_NSSize=ff}}12",
     [](id o, SEL s) {
       send<void>(o, s, static_cast<void **>(nullptr), static_cast<int *>(nullptr));
     },
     4},
    {"c20@0:4{_NSSize=ff}8:16", [](id o, SEL s) { send<BOOL>(o, s, Size{}, s); }, 4},
    {"#8@0:4", [](id o, SEL s) { send<Class>(o, s); }, 2},
    {"Q16@0:4q8", [](id o, SEL s) { send<unsigned long long>(o, s, 1LL); }, 3},
    {"v16@-8:-4I0S4", [](id o, SEL s) { send<void>(o, s, 1u, static_cast<unsigned short>(1)); }, 4},
};

TEST(SignatureCheck, AcceptsEncodingsUpToOffsetsQualifiersAndPointees) {
  Class cls = MakeClass("Encoded");
  id object = send<id>(cls, sel<"new">());
  int row = 0;
  for (const Acceptance &c : kAccepted) {
    // Each row gets its own selector, accepted0, accepted1 and so on, so class_addMethod finds no
    // earlier method of that name and succeeds.
    SEL selector = sel_registerName(("accepted" + std::to_string(row++)).c_str());
    ASSERT_TRUE(class_addMethod(cls, selector, Imp(Untyped), c.encoding));
    Method method = class_getInstanceMethod(cls, selector);
    EXPECT_STREQ(method_getTypeEncoding(method), c.encoding);
    EXPECT_EQ(method_getNumberOfArguments(method), c.arguments) << c.encoding;
    // There is nothing to compare afterwards: a rejected signature would end the process, so
    // returning is the result.
    c.send(object, selector);
  }
  objc_release(object);
}

}  // namespace
}  // namespace objctest

// Typed sends: results and arguments of every shape the plug-in uses, class versus instance
// methods, inheritance, messages to super, and the dispatch cache following method changes.
#include <gtest/gtest.h>

#include "objc/retained.hpp"
#include "test_support.hpp"

namespace objctest {
namespace {

using objc::Retained;
using objc::sel;
using objc::send;

// Overlays an instance's memory: the class pointer must come first, and the class needs
// sizeof(Box) - sizeof(objc_object) extra bytes to hold the rest, padding included.
struct Box {
  objc_object base;
  Size size;
  double scale;
};

Size BoxSize(id self, SEL) { return reinterpret_cast<Box *>(self)->size; }
void BoxSetSize(id self, SEL, Size size) { reinterpret_cast<Box *>(self)->size = size; }
// Each argument leaves its own trace: fraction scales the width alone, flip sets the sign of the
// height, and proportional ends up in scale. {100, 50} with 0.5, YES and NO gives {50, -50} and 0.
id BoxScaled(id self, SEL, Size size, float fraction, BOOL flip, BOOL proportional) {
  auto *box = reinterpret_cast<Box *>(self);
  box->size = Size{size.width * fraction, flip ? -size.height : size.height};
  box->scale = proportional ? 1.0 : 0.0;
  return self;
}
void BoxSetScale(id self, SEL, double scale) { reinterpret_cast<Box *>(self)->scale = scale; }
double BoxScale(id self, SEL) { return reinterpret_cast<Box *>(self)->scale; }
int ClassAnswer(id, SEL) { return 1; }
int InstanceAnswer(id, SEL) { return 2; }

class SendTest : public testing::Test {
 protected:
  void SetUp() override {
    box_class_ = MakeClass("Box", nullptr, sizeof(Box) - sizeof(objc_object));
    // In these strings the number after each argument type is its offset: self at 0, the selector
    // at 4, the rest from 8. The struct's text has to match objc::encoding<Size>.
    AddMethod(box_class_, "size", BoxSize, "{_NSSize=ff}8@0:4");
    AddMethod(box_class_, "setSize:", BoxSetSize, "v16@0:4{_NSSize=ff}8");
    // The size fills bytes 8 to 15, so fraction starts at 16; each BOOL takes a four-byte slot,
    // which ends the frame at 28.
    AddMethod(box_class_, "scaledToSize:fraction:flip:proportionally:", BoxScaled,
              "@28@0:4{_NSSize=ff}8f16c20c24");
    AddMethod(box_class_, "setScale:", BoxSetScale, "v16@0:4d8");
    AddMethod(box_class_, "scale", BoxScale, "d8@0:4");
  }
  Retained<> NewBox() {
    return Retained<>::adopt(send<id>(send<id>(box_class_, sel<"alloc">()), sel<"init">()));
  }
  Class box_class_ = nullptr;
};

TEST_F(SendTest, StructAndFloatingPointArgumentsAndResults) {
  Retained<> box = NewBox();
  send<void>(box.get(), sel<"setSize:">(), Size{300, 200});
  Size size = send<Size>(box.get(), sel<"size">());
  EXPECT_EQ(size.width, 300.0f);
  EXPECT_EQ(size.height, 200.0f);

  // The casts make the argument type BOOL whatever type YES and NO have, to agree with the c in
  // the encoding.
  id same = send<id>(box.get(), sel<"scaledToSize:fraction:flip:proportionally:">(), Size{100, 50},
                     0.5f, static_cast<BOOL>(YES), static_cast<BOOL>(NO));
  EXPECT_EQ(same, box.get());
  size = send<Size>(box.get(), sel<"size">());
  EXPECT_EQ(size.width, 50.0f);
  EXPECT_EQ(size.height, -50.0f);
  EXPECT_EQ(send<double>(box.get(), sel<"scale">()), 0.0);

  send<void>(box.get(), sel<"setScale:">(), 2.5);
  EXPECT_EQ(send<double>(box.get(), sel<"scale">()), 2.5);
}

TEST_F(SendTest, NilReceiverAnswersZero) {
  // A null receiver has no class to look a method up in, so the result type alone decides the
  // answer: both fields of the struct must come back zero.
  Size size = send<Size>(static_cast<id>(nullptr), sel<"size">());
  EXPECT_EQ(size.width, 0.0f);
  EXPECT_EQ(size.height, 0.0f);
  EXPECT_EQ(send<double>(static_cast<id>(nullptr), sel<"scale">()), 0.0);
  EXPECT_EQ(send<id>(static_cast<id>(nullptr), sel<"retain">()), nullptr);
  send<void>(static_cast<id>(nullptr), sel<"release">());
}

TEST_F(SendTest, NewInstanceIsZeroFilledAndBeginsWithIsa) {
  Retained<> box = NewBox();
  EXPECT_EQ(object_getClass(box.get()), box_class_);
  EXPECT_EQ(box.get()->isa, box_class_);
  EXPECT_EQ(class_getInstanceSize(box_class_), sizeof(Box));
  Size size = send<Size>(box.get(), sel<"size">());
  EXPECT_EQ(size.width, 0.0f);
  EXPECT_EQ(size.height, 0.0f);
}

TEST(Send, ClassMethodsLiveOnTheMetaclass) {
  Class cls = MakeClass("Answering");
  // A class object's own class is its metaclass. A method added there is found by sends to the
  // class, and one added to cls by sends to instances, so one selector can have both.
  AddMethod(object_getClass(reinterpret_cast<id>(cls)), "answer", ClassAnswer, "i8@0:4");
  AddMethod(cls, "answer", InstanceAnswer, "i8@0:4");
  EXPECT_TRUE(class_isMetaClass(objc_getMetaClass(class_getName(cls))));
  EXPECT_EQ(objc_getMetaClass(class_getName(cls)), object_getClass(reinterpret_cast<id>(cls)));

  EXPECT_EQ(send<int>(cls, sel<"answer">()), 1);
  Retained<> object = Retained<>::adopt(send<id>(cls, sel<"new">()));
  EXPECT_EQ(send<int>(object.get(), sel<"answer">()), 2);
  EXPECT_NE(class_getClassMethod(cls, sel<"answer">()),
            class_getInstanceMethod(cls, sel<"answer">()));
}

int Named(id, SEL) { return 10; }
int NamedInSubclass(id, SEL) { return 20; }
int NamedAgain(id, SEL) { return 30; }
int NamedReplaced(id, SEL) { return 40; }

TEST(Send, CacheFollowsMethodsAddedToASuperclass) {
  Class base = MakeClass("Base");
  Class middle = MakeClass("Middle", base);
  Class leaf = MakeClass("Leaf", middle);
  AddMethod(base, "number", Named, "i8@0:4");
  Retained<> object = Retained<>::adopt(send<id>(leaf, sel<"new">()));

  EXPECT_EQ(send<int>(object.get(), sel<"number">()), 10);  // now in leaf's cache
  // Middle now shadows base. The entry cached for leaf must be dropped, though leaf itself was not
  // changed, or the send would still give 10.
  AddMethod(middle, "number", NamedInSubclass, "i8@0:4");
  EXPECT_EQ(send<int>(object.get(), sel<"number">()), 20);
  EXPECT_EQ(class_replaceMethod(middle, sel<"number">(), Imp(NamedAgain), "i8@0:4"),
            Imp(NamedInSubclass));
  EXPECT_EQ(send<int>(object.get(), sel<"number">()), 30);
  // Adding a method the class already has fails; replacing one it lacks adds it.
  EXPECT_FALSE(class_addMethod(middle, sel<"number">(), Imp(Named), "i8@0:4"));
  // leaf has no such method of its own, so there is no earlier implementation to return, even
  // though it inherits one.
  EXPECT_EQ(class_replaceMethod(leaf, sel<"number">(), Imp(NamedReplaced), "i8@0:4"), nullptr);
  EXPECT_EQ(send<int>(object.get(), sel<"number">()), 40);
  EXPECT_EQ(class_getMethodImplementation(base, sel<"number">()), Imp(Named));
}

// -describe in a subclass adds to what its superclass answers, through a message to super.
int BaseDescribe(id, SEL, int x) { return x + 1; }
int LeafDescribe(id self, SEL cmd, int x);
// The class that defines the method; the search for super starts at its superclass. Going by the
// receiver's class instead would, for an instance of Below, find LeafDescribe again and recurse
// without end. It must be set before the first send.
Class leaf_for_super = nullptr;
int LeafDescribe(id self, SEL cmd, int x) {
  return 100 + objc::send_super<int>(self, leaf_for_super, cmd, x);
}
int BaseCount(id, SEL) { return 5; }
int LeafCount(id self, SEL cmd) { return 2 * objc::send_super<int>(self, leaf_for_super, cmd); }

TEST(Send, MessagesToSuperStartAboveTheDefiningClass) {
  Class base = MakeClass("Base");
  Class leaf = MakeClass("Leaf", base);
  Class below = MakeClass("Below", leaf);
  leaf_for_super = leaf;
  AddMethod(base, "describe:", BaseDescribe, "i12@0:4i8");
  AddMethod(leaf, "describe:", LeafDescribe, "i12@0:4i8");
  AddMethod(object_getClass(reinterpret_cast<id>(base)), "count", BaseCount, "i8@0:4");
  AddMethod(object_getClass(reinterpret_cast<id>(leaf)), "count", LeafCount, "i8@0:4");

  // The receiver being of a subclass does not move where the super search starts.
  Retained<> object = Retained<>::adopt(send<id>(below, sel<"new">()));
  // LeafDescribe passes 1 up, BaseDescribe returns 2, and 100 is added.
  EXPECT_EQ(send<int>(object.get(), sel<"describe:">(), 1), 102);
  // For a class receiver the same leaf_for_super has to lead to the superclass's metaclass:
  // BaseCount gives 5, doubled to 10.
  EXPECT_EQ(send<int>(below, sel<"count">()), 10);
}

}  // namespace
}  // namespace objctest

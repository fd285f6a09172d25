// Cocoa geometry: constructors, comparisons, and structures passed and returned by value
// through typed sends with their encodings.
#include <cmath>

#include "foundation_test_support.hpp"

namespace {

// Checks the geometry makers and comparisons, then passes whole structures through methods of a
// class built at run time. The plain functions here become that class's methods, registered once
// with their type encodings, and take and return structures of different sizes, one of them beside
// a float. The last test sends to an instance and to nil, and compares what comes back.
NSRect Echo(id, SEL, NSRect rect) { return rect; }
NSSize Swap(id, SEL, NSSize size, float scale) {
  return NSMakeSize(size.height * scale, size.width * scale);
}
NSPoint Origin(id, SEL, NSRect rect) { return rect.origin; }

using GeometryTest = LeakCheckedTest;

// A class of our own whose methods take and answer the structures by value.
Class GeometryClass() {
  // A static local registers the class once per process; a second objc_allocateClassPair with the
  // same name would answer Nil.
  static Class cls = [] {
    Class made = objc_allocateClassPair(objc_getClass("NSObject"), "QVXGeometryProbe", 0);
    // The numbers in the encoding are byte counts: self at 0, the selector at 4, the rectangle at
    // 8. Its four floats take 16 bytes, so the arguments total 24.
    class_addMethod(
        made, sel_registerName("echo:"), reinterpret_cast<IMP>(Echo),
        "{_NSRect={_NSPoint=ff}{_NSSize=ff}}24@0:4{_NSRect={_NSPoint=ff}{_NSSize=ff}}8");
    // The size takes 8 bytes from offset 8, so the float sits at 16 and the total is 20.
    class_addMethod(made, sel_registerName("swap:scale:"), reinterpret_cast<IMP>(Swap),
                    "{_NSSize=ff}20@0:4{_NSSize=ff}8f16");
    class_addMethod(made, sel_registerName("origin:"), reinterpret_cast<IMP>(Origin),
                    "{_NSPoint=ff}24@0:4{_NSRect={_NSPoint=ff}{_NSSize=ff}}8");
    objc_registerClassPair(made);
    return made;
  }();
  return cls;
}

TEST_F(GeometryTest, MakersFillEveryFieldAndZerosAreZero) {
  NSRect r = NSMakeRect(1.5f, -2, 640.5f, 480.25f);
  EXPECT_EQ(r.origin.x, 1.5f);
  EXPECT_EQ(r.origin.y, -2.0f);
  EXPECT_EQ(r.size.width, 640.5f);
  EXPECT_EQ(r.size.height, 480.25f);
  EXPECT_TRUE(NSEqualPoints(NSZeroPoint, NSMakePoint(0, 0)));
  EXPECT_TRUE(NSEqualSizes(NSZeroSize, NSMakeSize(0, 0)));
  EXPECT_TRUE(NSEqualRects(NSZeroRect, NSMakeRect(0, 0, 0, 0)));
}

TEST_F(GeometryTest, EqualityIsExactOnTheFloats) {
  EXPECT_TRUE(NSEqualSizes(NSMakeSize(66.6666718f, 1), NSMakeSize(66.6666718f, 1)));
  // These two values are neighbouring floats, about 0.0000076 apart, so a comparison with any
  // useful tolerance would call them equal.
  EXPECT_FALSE(NSEqualSizes(NSMakeSize(66.6666718f, 1), NSMakeSize(66.6666641f, 1)));
  // Comparison follows the float == operator and not the bytes: 0 equals -0, and NaN does not
  // equal itself.
  EXPECT_TRUE(NSEqualSizes(NSMakeSize(0.0f, 1), NSMakeSize(-0.0f, 1)));
  EXPECT_FALSE(NSEqualSizes(NSMakeSize(NAN, 1), NSMakeSize(NAN, 1)));
  EXPECT_FALSE(NSEqualRects(NSMakeRect(0, 0, 1, 1), NSMakeRect(0, 0, 1, 2)));
  EXPECT_FALSE(NSEqualPoints(NSMakePoint(1, 0), NSMakePoint(0, 1)));
}

TEST_F(GeometryTest, StructuresTravelByValueThroughSends) {
  id probe = objc::send<id>(GeometryClass(), objc::sel<"new">());
  NSRect rect = NSMakeRect(1, 2, 3.25f, 4.5f);
  NSRect back = objc::send<NSRect>(probe, objc::sel<"echo:">(), rect);
  EXPECT_TRUE(NSEqualRects(back, rect));
  // Swap exchanges the sides before scaling: 3 by 5 becomes 5 * 2 = 10 by 3 * 2 = 6, so fields
  // that arrive in the wrong order show up.
  NSSize swapped = objc::send<NSSize>(probe, objc::sel<"swap:scale:">(), NSMakeSize(3, 5), 2.0f);
  EXPECT_TRUE(NSEqualSizes(swapped, NSMakeSize(10, 6)));
  NSPoint origin = objc::send<NSPoint>(probe, objc::sel<"origin:">(), rect);
  EXPECT_TRUE(NSEqualPoints(origin, NSMakePoint(1, 2)));
  NSSize from_nil = objc::send<NSSize>(static_cast<id>(nullptr), objc::sel<"swap:scale:">(),
                                       NSMakeSize(3, 5), 2.0f);
  EXPECT_TRUE(NSEqualSizes(from_nil, NSZeroSize)) << "a nil receiver answers a zeroed structure";
  // new gives an owned reference, so the probe has to be released here.
  objc_release(probe);
}

}  // namespace

// The representation rows of NSImageQVX and every row of NSImageRepQVX, through the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/environment.h"
#include "family/instance.h"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

// An NSImageQVX object whose image holds representations of the given pixel widths (heights
// twice the widths), in order.
host::Object ImageWithWidths(const std::vector<int> &widths) {
  id image = objc::send<id>(objc::cls<"NSImage">(), objc::sel<"alloc">());
  image = objc::send<id>(image, objc::sel<"init">());
  for (int w : widths) {
    // Heights are twice the widths so that a row that mixes up the two dimensions gives a visibly
    // wrong number.
    id rep = NewRep(w, 2 * w);
    objc::send<void>(image, objc::sel<"addRepresentation:">(), rep);
    // The image retains what is added to it, so the +1 from NewRep is given back at once and the
    // image alone keeps the representation alive.
    objc_release(rep);
  }
  host::Object wrapper = host::Object::adopt(WrapperForImage(image));
  // The wrapper has its own retain on the image. After this release the returned object is the
  // only owner, and destroying it frees the image with its representations.
  objc_release(image);
  return wrapper;
}

using RepresentationRows = PluginTest;

TEST_F(RepresentationRows, WidthAndHeightByIndexWithOutOfRangeIndexesGivingZero) {
  host::Object image = ImageWithWidths({100, 7, 50});
  const char *wide = "RepresentationWidth(index as integer) as integer";
  const char *high = "RepresentationHeight(index as integer) as integer";
  EXPECT_EQ(host().call<int32_t>(image, wide, int32_t{0}), 100);
  EXPECT_EQ(host().call<int32_t>(image, wide, int32_t{1}), 7);
  // Index 2 is the representation 50 wide, so its height is 100.
  EXPECT_EQ(host().call<int32_t>(image, high, int32_t{2}), 100);
  // The list covers an index below the range, the first one past the end, since the count is 3,
  // and one far beyond it.
  for (int32_t index : {-1, 3, 1000}) {
    EXPECT_EQ(host().call<int32_t>(image, wide, index), 0) << index;
    EXPECT_EQ(host().call<int32_t>(image, high, index), 0) << index;
  }
  EXPECT_EQ(host().call<int32_t>(image, "RepresentationsCount as Integer"), 3);
}

TEST_F(RepresentationRows, MinimumAndMaximumSkipTheEmptyRunningValue) {
  struct Case {
    std::vector<int> widths;
    int32_t minimum, maximum;
  };
  // The expected minimums follow a running value that starts at 0 and is replaced when it is 0 or
  // when the next width is smaller. For 100, 0, 50 it goes 100, 0, 50, so the answer is 50, while
  // 100, 0 ends on 0. The maximum also starts at 0, which is why a lone -5 gives 0.
  const Case cases[] = {
      {{100, 0, 50}, 50, 100}, {{100, 0}, 0, 100}, {{0, 100}, 100, 100}, {{}, 0, 0}, {{-5}, -5, 0},
  };
  for (const Case &c : cases) {
    host::Object image = ImageWithWidths(c.widths);
    EXPECT_EQ(host().call<int32_t>(image, "MinimumPixelWidth as integer"), c.minimum);
    EXPECT_EQ(host().call<int32_t>(image, "MaximumPixelWidth as integer"), c.maximum);
    // Doubling keeps order, sign and zero, so the heights must follow the same path as the widths
    // and give twice each answer.
    EXPECT_EQ(host().call<int32_t>(image, "MinimumPixelHeight as integer"), 2 * c.minimum);
    EXPECT_EQ(host().call<int32_t>(image, "MaximumPixelHeight as integer"), 2 * c.maximum);
  }
}

TEST_F(RepresentationRows, RepresentationsComeBackAsTheSameWrappersWhileTheyLive) {
  host::Object image = ImageWithWidths({3, 4, 5});
  host::Array first = host().call<host::Array>(image, "representations as NSImageRepQVX()");
  host::Array second = host().call<host::Array>(image, "representations as NSImageRepQVX()");
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Both arrays hold the wrappers at the same time, so equal pointers mean that the second call
    // found the first call's wrappers in the registry.
    EXPECT_EQ(first.at(i).get(), second.at(i).get());
    EXPECT_EQ(host().get<int32_t>(first.at(i), "pixelsWide as integer"), int32_t(3 + i));
  }
  // Once every wrapper is gone, asking again makes new ones for the same representations.
  id rep = HeldObject(first.at(0).get());
  // Both arrays have to be emptied, because either one alone would keep the wrappers alive. The
  // pointer taken above stays valid without a retain, since the image still owns the
  // representation.
  first = host::Array();
  second = host::Array();
  host::Array again = host().call<host::Array>(image, "representations as NSImageRepQVX()");
  // The Cocoa object is compared, not the wrapper: a new wrapper may land at the address of an old
  // one.
  EXPECT_EQ(HeldObject(again.at(0).get()), rep);
  EXPECT_EQ(again.at(0).references(), 2);  // the array's and the handle at() gave
}

// An object made without a constructor holds nil in word 0. Numbers must come back as 0, arrays
// empty and strings nil, with no exception raised.
TEST_F(RepresentationRows, AnEmptyImageObjectAnswersNeutralValuesOnEveryRow) {
  host::Object empty = host().make("NSImageQVX");
  for (const char *row : {"MinimumPixelWidth as integer", "MinimumPixelHeight as integer",
                          "MaximumPixelWidth as integer", "MaximumPixelHeight as integer",
                          "RepresentationsCount as Integer"}) {
    EXPECT_EQ(host().call<int32_t>(empty, row), 0) << row;
  }
  for (const char *row : {"RepresentationWidth(index as integer) as integer",
                          "RepresentationHeight(index as integer) as integer"}) {
    EXPECT_EQ(host().call<int32_t>(empty, row, int32_t{0}), 0) << row;
  }
  EXPECT_EQ(host().call<host::Array>(empty, "representations as NSImageRepQVX()").size(), 0u);
  for (const char *row :
       {"GIFRepresentation as String", "PNGRepresentation as String", "BMPRepresentation as String",
        "JPEGRepresentation as String", "TIFFRepresentation as String"}) {
    EXPECT_FALSE(host().call<host::String>(empty, row)) << row;
  }
  EXPECT_FALSE(host().call<host::String>(
      empty, "JPEGRepresentationWithCompressionFactor(factor as double) as String", 0.3));
  EXPECT_FALSE(host().call<host::String>(
      empty, "TIFFRepresentationUsingCompression(comp as integer, factor as double) as String",
      int32_t{5}, 0.5));
  // One check at the end is enough for all the rows above, as an exception from any of them would
  // still be waiting here if nobody had taken it.
  EXPECT_FALSE(host().take_exception().has_value());
}

TEST_F(RepresentationRows, ARepresentationObjectMadeByHostCodeHoldsNothing) {
  host::Object rep = host().make("NSImageRepQVX");
  EXPECT_EQ(host().get<int32_t>(rep, "pixelsWide as integer"), 0);
  EXPECT_EQ(host().get<int32_t>(rep, "bitsPerSample as integer"), 0);
  EXPECT_FALSE(host().get<host::String>(rep, "colorSpaceName as String"));
  EXPECT_FALSE(host().get<bool>(rep, "hasAlpha as Boolean"));
  EXPECT_EQ(host().call<double>(rep, "width as double"), 0.0);
  host::Object size = host().get<host::Object>(rep, "size as NSSizeQVX");
  // The size row returns a real object of 0 by 0 even when there is no representation, so host
  // code can read Width without testing for nil.
  ASSERT_TRUE(size);
  EXPECT_EQ(host().property_as<double>(size, "Width"), 0.0);
  // Assignments to an object that holds nothing are dropped without an error. The later read still
  // gives 0, not 9.
  host().set(rep, "pixelsWide as integer", int32_t{9});
  host().set(rep, "colorSpaceName as String", host::String::utf8("NSDeviceRGBColorSpace"));
  host().call<void>(rep, "setSize(width as double, height as double)", 4.0, 5.0);
  EXPECT_EQ(host().get<int32_t>(rep, "pixelsWide as integer"), 0);
  EXPECT_FALSE(host().take_exception().has_value());
}

TEST_F(RepresentationRows, RowsReadAndAssignTheRepresentation) {
  host::Object image = ImageWithWidths({8});
  host::Array reps = host().call<host::Array>(image, "representations as NSImageRepQVX()");
  // The handle keeps this wrapper alive for the whole test, so each row below is written and read
  // through one object.
  host::Object rep = reps.at(0);
  host().set(rep, "bitsPerSample as integer", int32_t{16});
  host().set(rep, "pixelsWide as integer", int32_t{-3});
  host().set(rep, "pixelsHigh as integer", int32_t{12});
  host().set(rep, "colorSpaceName as String", host::String::utf8("NSCalibratedWhiteColorSpace"));
  host().set(rep, "hasAlpha as Boolean", true);
  host().set(rep, "isOpaque as Boolean", true);
  EXPECT_EQ(host().get<int32_t>(rep, "bitsPerSample as integer"), 16);
  EXPECT_EQ(host().get<int32_t>(rep, "pixelsWide as integer"), -3) << "no range test";
  EXPECT_EQ(host().get<int32_t>(rep, "pixelsHigh as integer"), 12);
  EXPECT_EQ(host().get<host::String>(rep, "colorSpaceName as String").text(),
            "NSCalibratedWhiteColorSpace");
  EXPECT_TRUE(host().get<bool>(rep, "hasAlpha as Boolean"));
  EXPECT_TRUE(host().get<bool>(rep, "isOpaque as Boolean"));

  // Sizes go through single precision.
  host().call<void>(rep, "setSize(width as double, height as double)", 100.25, 0.1);
  // 100.25 has an exact single-precision form and comes back unchanged, but 0.1 does not: it
  // returns as about 0.10000000149, so the next line compares with 0.1f widened to double.
  EXPECT_EQ(host().call<double>(rep, "width as double"), 100.25);
  EXPECT_EQ(host().call<double>(rep, "height as double"), double(0.1f));
  host::Object size =
      host().make_with("NSSizeQVX", "Constructor(width as double, height as double)", 640.0, 480.0);
  host().set(rep, "size as NSSizeQVX", size);
  host::Object read = host().get<host::Object>(rep, "size as NSSizeQVX");
  // The row hands out a new size object on reading. The representation keeps the numbers, not the
  // object that was assigned, so changing one of them later does not affect the other.
  EXPECT_NE(read.get(), size.get());
  EXPECT_EQ(host().property_as<double>(read, "Width"), 640.0);
  EXPECT_EQ(host().property_as<double>(read, "Height"), 480.0);
  // Assigning nil counts as a size of 0 by 0, which replaces the width of 640 and does not leave
  // it in place.
  host().set(rep, "size as NSSizeQVX", nullptr);
  EXPECT_EQ(host().call<double>(rep, "width as double"), 0.0);
}

TEST_F(RepresentationRows, CanInitWithDataAsksTheDecoders) {
  const char *row = "canInitWithData(data as string) as Boolean";
  host::String png = CorpusFileBytes("png/basn2c08.png");
  // Without this check an unreadable corpus file would give a nil string, and the next expectation
  // would blame the decoders for it.
  ASSERT_TRUE(png);
  EXPECT_TRUE(host().call_shared<bool>("NSImageRepQVX", row, png));
  // The length 12 covers the text without its terminating zero. The decoders must refuse it by
  // content, since it is neither nil nor empty.
  EXPECT_FALSE(
      host().call_shared<bool>("NSImageRepQVX", row, host::String::bytes("not an image", 12)));
  // A nil string is answered with false and must not reach the decoders as an error.
  EXPECT_FALSE(host().call_shared<bool>("NSImageRepQVX", row, nullptr));
}

}  // namespace
}  // namespace qvxtest

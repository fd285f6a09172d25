// NSImageRep's attributes and its class side (the registered classes, asked in order), and the
// bitmap representations decoded from data: their sample layout, pixel size, size in points
// and pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "AppKit/RepresentationPixels.hpp"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_test_support.hpp"
#include "fault/fault.h"
#include "objc/debug.hpp"
#include "objc/exception.hpp"

namespace {

using ImageRepTest = LeakCheckedTest;
using appkit_test::DataOf;

// Makes an instance of the base class itself, with no pixels behind it. The caller owns it.
id NewBareRep() {
  return objc::send<id>(objc::send<id>(objc::cls<"NSImageRep">(), objc::sel<"alloc">()),
                        objc::sel<"init">());
}

id CorpusData(const std::string &path) {
  return DataOf(appkit_test::FileBytes(appkit_test::CorpusDir() + "/" + path));
}

// The question goes to the class, not to an instance, so the same call can ask the base class or
// one particular subclass.
BOOL CanInit(Class cls, id data) {
  return objc::send<BOOL>(cls, objc::sel<"canInitWithData:">(), data);
}

TEST_F(ImageRepTest, AttributesReadBackAsSetAndStartEmpty) {
  id rep = NewBareRep();
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(appkit_test::PixelsWide(rep), 0);
  EXPECT_EQ(objc::send<id>(rep, objc::sel<"colorSpaceName">()), nullptr);
  EXPECT_TRUE(NSEqualSizes(appkit_test::SizeOf(rep), NSZeroSize));
  // Pairs each getter with its setter, so one loop can put the same values through all three
  // attributes.
  struct IntAttribute {
    SEL getter, setter;
  } ints[] = {{objc::sel<"pixelsWide">(), objc::sel<"setPixelsWide:">()},
              {objc::sel<"pixelsHigh">(), objc::sel<"setPixelsHigh:">()},
              {objc::sel<"bitsPerSample">(), objc::sel<"setBitsPerSample:">()}};
  for (const IntAttribute &a : ints) {
    for (int value : {640, 0, -5}) {  // no range check
      objc::send<void>(rep, a.setter, value);
      EXPECT_EQ(objc::send<int>(rep, a.getter), value) << sel_getName(a.getter);
    }
  }
  // The casts give the argument the type the setter takes, as the send is built from the types it
  // is passed.
  objc::send<void>(rep, objc::sel<"setAlpha:">(), BOOL(YES));
  objc::send<void>(rep, objc::sel<"setOpaque:">(), BOOL(YES));
  EXPECT_EQ(objc::send<BOOL>(rep, objc::sel<"hasAlpha">()), YES);
  EXPECT_EQ(objc::send<BOOL>(rep, objc::sel<"isOpaque">()), YES);
  // 0.1 has no exact binary form, yet the comparison is exact: the size has to come back as the
  // same floats, without rounding to whole points or pixels.
  objc::send<void>(rep, objc::sel<"setSize:">(), NSMakeSize(100.25f, 0.1f));
  EXPECT_TRUE(NSEqualSizes(appkit_test::SizeOf(rep), NSMakeSize(100.25f, 0.1f)));
  EXPECT_FALSE(appkit::RepresentationHasPixels(rep)) << "the abstract class holds none";
  objc_release(rep);
}

TEST_F(ImageRepTest, ColorSpaceNameIsRetainedAndReleasedWithTheRepresentation) {
  id rep = NewBareRep();
  // Autoreleased, so the pool holds the one reference that the counts below start from.
  id name = objc::send<id>(objc::cls<"NSString">(), objc::sel<"stringWithUTF8String:">(),
                           "NSDeviceRGBColorSpace");
  objc::send<void>(rep, objc::sel<"setColorSpaceName:">(), name);
  EXPECT_EQ(objc_retainCount(name), 2u);  // the pool's and the representation's
  // Setting another name must release the former one, which takes its count from 2 back to 1.
  objc::send<void>(rep, objc::sel<"setColorSpaceName:">(), NSCalibratedRGBColorSpace);
  EXPECT_EQ(objc_retainCount(name), 1u);
  // Set again so that the representation holds the name when it is destroyed. The count of 1
  // afterwards shows that its reference was given up.
  objc::send<void>(rep, objc::sel<"setColorSpaceName:">(), name);
  objc_release(rep);  // the fixture's leak check sees the name go with the pool
  EXPECT_EQ(objc_retainCount(name), 1u);
}

TEST_F(ImageRepTest, CanInitWithDataAcceptsExactlyWhatDecodes) {
  struct Case {
    const char *what;
    id data;
    BOOL expected;
  } cases[] = {
      {"PNG", DataOf(appkit_test::PngBytes(3, 2)), YES},
      {"corpus JPEG", CorpusData("jpeg/testorig.jpg"), YES},
      {"truncated PNG", DataOf({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}), NO},
      {"text", DataOf({'h', 'e', 'l', 'l', 'o'}), NO},
      {"empty data", DataOf({}), NO},
      {"nil", nullptr, NO},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The base class answers for the registered classes and the bitmap class for itself. With only
    // the bitmap class registered, the two must agree.
    EXPECT_EQ(CanInit(objc::cls<"NSImageRep">(), c.data), c.expected);
    EXPECT_EQ(CanInit(objc::cls<"NSBitmapImageRep">(), c.data), c.expected);
  }
}

// A representation class of the test's own: it takes data that begins with "FAKE".
bool IsFake(id data) {
  // Nil and short data are turned away first, so the comparison below has four bytes to read.
  if (data == nullptr || objc::send<unsigned>(data, objc::sel<"length">()) < 4) return false;
  return std::memcmp(objc::send<const void *>(data, objc::sel<"bytes">()), "FAKE", 4) == 0;
}
// A method written as a plain C function: the receiver and the selector come before the argument.
BOOL FakeCanInit(id, SEL, id data) { return IsFake(data) ? YES : NO; }
// Installed as a class method, so self is the class and alloc is sent to it. The representation is
// autoreleased and the array holds its own reference, so the caller owns neither.
id FakeRepsWithData(id self, SEL, id data) {
  if (!IsFake(data)) return nullptr;
  id rep = objc_autorelease(
      objc::send<id>(objc::send<id>(self, objc::sel<"alloc">()), objc::sel<"init">()));
  return objc::send<id>(objc::cls<"NSArray">(), objc::sel<"arrayWithObject:">(), rep);
}

Class FakeRepClass() {
  // A static local, so the class is defined at the first call and later calls get the same one;
  // the runtime takes a class name only once. Both methods go on the class side, where the lookup
  // sends them. In the type strings, self, the selector and the data sit at offsets 0, 4 and 8,
  // which fits 4-byte pointers.
  static Class cls =
      cf::DefineClass({"FakeImageRepForTests",
                       objc::cls<"NSImageRep">(),
                       0,
                       {},
                       {{"canInitWithData:", cf::Imp(FakeCanInit), "c12@0:4@8"},
                        {"imageRepsWithData:", cf::Imp(FakeRepsWithData), "@12@0:4@8"}}});
  return cls;
}

// Copies the list into a vector, so that order and number can be compared in one go.
std::vector<Class> RegisteredClasses() {
  id list = objc::send<id>(objc::cls<"NSImageRep">(), objc::sel<"registeredImageRepClasses">());
  std::vector<Class> classes;
  for (unsigned n = objc::send<unsigned>(list, objc::sel<"count">()), k = 0; k < n; ++k) {
    classes.push_back(cf::AsClass(objc::send<id>(list, objc::sel<"objectAtIndex:">(), k)));
  }
  return classes;
}

TEST_F(ImageRepTest, EveryRegisteredClassIsAskedInOrder) {
  Class fake = FakeRepClass();
  Class image_rep = objc::cls<"NSImageRep">();
  // The bitmap class is registered from the start, and this is also the state that the test has to
  // leave behind.
  EXPECT_EQ(RegisteredClasses(), std::vector<Class>{objc::cls<"NSBitmapImageRep">()});
  id fake_data = DataOf({'F', 'A', 'K', 'E', 1});
  // Asked before registering, so that the yes further down can be put down to the registration.
  EXPECT_EQ(CanInit(image_rep, fake_data), NO);
  objc::send<void>(image_rep, objc::sel<"registerImageRepClass:">(), fake);
  objc::send<void>(image_rep, objc::sel<"registerImageRepClass:">(), fake);  // once only
  EXPECT_EQ(RegisteredClasses(), (std::vector<Class>{objc::cls<"NSBitmapImageRep">(), fake}));
  EXPECT_EQ(CanInit(image_rep, fake_data), YES);
  // The bitmap class comes first in the list and refuses these bytes, so the search must go on to
  // the next class.
  EXPECT_EQ(objc::send<Class>(image_rep, objc::sel<"imageRepClassForData:">(), fake_data), fake);
  id rep = objc::send<id>(image_rep, objc::sel<"imageRepWithData:">(), fake_data);
  EXPECT_EQ(object_getClass(rep), fake);
  // Real image data still goes to the bitmap class after another class has joined the list.
  id png = DataOf(appkit_test::PngBytes(2, 2));
  EXPECT_EQ(objc::send<Class>(image_rep, objc::sel<"imageRepClassForData:">(), png),
            objc::cls<"NSBitmapImageRep">());
  // A subclass answers for itself alone and does not go through the registry.
  EXPECT_EQ(CanInit(objc::cls<"NSBitmapImageRep">(), fake_data), NO);
  // The registry outlives the test. Left in place, the class would be asked by later tests and
  // would spoil their view of the list.
  objc::send<void>(image_rep, objc::sel<"unregisterImageRepClass:">(), fake);
  EXPECT_EQ(CanInit(image_rep, fake_data), NO);
  EXPECT_EQ(RegisteredClasses(), std::vector<Class>{objc::cls<"NSBitmapImageRep">()});
}

TEST_F(ImageRepTest, ImageRepsWithDataGivesOneRepresentationPerTiffPage) {
  struct Case {
    const char *path;
    unsigned pages;
  } cases[] = {{"tiff/multipage.tiff", 3}, {"tiff/test_two_ifds.tif", 2}, {"png/basn0g08.png", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    // The base class finds the class through the registry and the bitmap class decodes directly;
    // the pages must come out the same in number and kind.
    for (Class cls : {objc::cls<"NSImageRep">(), objc::cls<"NSBitmapImageRep">()}) {
      id reps = objc::send<id>(cls, objc::sel<"imageRepsWithData:">(), CorpusData(c.path));
      ASSERT_EQ(objc::send<unsigned>(reps, objc::sel<"count">()), c.pages);
      id first = objc::send<id>(reps, objc::sel<"objectAtIndex:">(), 0u);
      EXPECT_EQ(object_getClass(first), objc::cls<"NSBitmapImageRep">());
    }
  }
  // Data that nothing can decode gives nil rather than an empty array.
  id garbage = DataOf({1, 2, 3});
  EXPECT_EQ(objc::send<id>(objc::cls<"NSImageRep">(), objc::sel<"imageRepsWithData:">(), garbage),
            nullptr);
  EXPECT_EQ(
      objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(), garbage),
      nullptr);
}

// What a decoded file should report about its samples. The row length is written as a sum in the
// table, to show where it comes from.
struct Layout {
  const char *path;
  int bits_per_sample, samples_per_pixel, bytes_per_row;
  BOOL has_alpha;
  const char *color_space;
  unsigned format;
};

TEST_F(ImageRepTest, DecodedPagesKeepTheirSampleLayout) {
  // Rows are packed without padding beyond the last byte: 32 pixels of three 16-bit samples take
  // 32 * 6 = 192 bytes, and 590 one-bit pixels take 73.75, rounded up to 74. PNG stores straight
  // alpha, so the file with alpha carries the nonpremultiplied flag and the others have no flag.
  const Layout layouts[] = {
      {"png/basn2c16.png", 16, 3, 32 * 6, NO, "NSCalibratedRGBColorSpace", 0},
      {"png/basn6a08.png", 8, 4, 32 * 4, YES, "NSCalibratedRGBColorSpace",
       NSAlphaNonpremultipliedBitmapFormat},
      {"png/basn0g08.png", 8, 1, 32, NO, "NSCalibratedWhiteColorSpace", 0},
      {"tiff/g4_orientation_6.tif", 1, 1, (590 + 7) / 8, NO, "NSCalibratedWhiteColorSpace", 0},
  };
  for (const Layout &l : layouts) {
    SCOPED_TRACE(l.path);
    id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(),
                            CorpusData(l.path));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(objc::send<int>(rep, objc::sel<"bitsPerSample">()), l.bits_per_sample);
    EXPECT_EQ(objc::send<int>(rep, objc::sel<"samplesPerPixel">()), l.samples_per_pixel);
    // The samples of a pixel lie together, as isPlanar confirms below, so a pixel takes the sum of
    // its samples: 48 bits for the three 16-bit ones.
    EXPECT_EQ(objc::send<int>(rep, objc::sel<"bitsPerPixel">()),
              l.bits_per_sample * l.samples_per_pixel);
    EXPECT_EQ(objc::send<int>(rep, objc::sel<"bytesPerRow">()), l.bytes_per_row);
    EXPECT_EQ(objc::send<BOOL>(rep, objc::sel<"hasAlpha">()), l.has_alpha);
    EXPECT_EQ(appkit_test::TextOf(objc::send<id>(rep, objc::sel<"colorSpaceName">())),
              l.color_space);
    EXPECT_EQ(objc::send<unsigned>(rep, objc::sel<"bitmapFormat">()), l.format);
    EXPECT_EQ(objc::send<BOOL>(rep, objc::sel<"isPlanar">()), NO);
  }
}

TEST_F(ImageRepTest, SizeInPointsFollowsTheResolution) {
  struct Case {
    double dpi;
    // Points are pixels * 72 / dpi. At 300 dpi, 20 x 10 pixels give 20 * 72 / 300 = 4.8 by 2.4.
    NSSize points;
  } cases[] = {{72, NSMakeSize(20, 10)}, {144, NSMakeSize(10, 5)}, {300, NSMakeSize(4.8f, 2.4f)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dpi);
    id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(),
                            DataOf(appkit_test::PngBytes(20, 10, c.dpi)));
    ASSERT_NE(rep, nullptr);
    // The resolution changes only the size in points; the number of pixels stays the file's.
    EXPECT_EQ(appkit_test::PixelsWide(rep), 20);
    NSSize size = appkit_test::SizeOf(rep);
    // Compared with a tolerance because PNG keeps its resolution in whole dots per metre, which
    // fits these values only nearly.
    EXPECT_NEAR(size.width, c.points.width, 1e-3);
    EXPECT_NEAR(size.height, c.points.height, 1e-3);
  }
}

TEST_F(ImageRepTest, DecodedPixelsAreTheFilesAndWritable) {
  id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(),
                          DataOf(appkit_test::PngBytes(5, 4)));
  ASSERT_NE(rep, nullptr);
  std::uint8_t *data = objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">());
  const int row_bytes = objc::send<int>(rep, objc::sel<"bytesPerRow">());
  ASSERT_NE(data, nullptr);
  // Three rows down and two pixels of 4 bytes along. The test picture holds the column in its
  // first byte and the row in its second, so this pixel must begin with 2, 3.
  const std::uint8_t *pixel = data + 3 * row_bytes + 2 * 4;  // (2, 3)
  EXPECT_EQ(std::vector<std::uint8_t>(pixel, pixel + 4), (std::vector<std::uint8_t>{2, 3, 7, 255}));
  // Writes through the pointer that bitmapData gave out. It has to be the representation's own
  // storage, since a copy would leave the pixels read below unchanged.
  data[0] = 99;
  imaging::Bitmap pixels;
  ASSERT_TRUE(appkit::RepresentationPixels(rep, pixels));
  EXPECT_EQ(pixels.row(0)[0], 99) << "drawing sees what was written";
}

TEST_F(ImageRepTest, InitWithDataReleasesTheReceiverWhenNothingDecodes) {
  // Counts this class alone, so the data objects and the exception made below do not disturb the
  // comparison.
  const std::size_t live = objc::live_count(objc::cls<"NSBitmapImageRep">());
  // A failing initialiser has to release what alloc returned, because the caller gets only nil
  // back and has nothing left to release.
  auto init = [](id data) {
    id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"alloc">());
    return objc::send<id>(rep, objc::sel<"initWithData:">(), data);
  };
  EXPECT_EQ(init(DataOf({1, 2, 3, 4})), nullptr);
  EXPECT_EQ(init(nullptr), nullptr);
  // The bytes are a good PNG this time, so nil here comes from the decoder failing and not from
  // the data.
  qvx_fault_arm("imaging.decode.png", 1, 0);
  EXPECT_EQ(init(DataOf(appkit_test::PngBytes(2, 2))), nullptr);
  qvx_fault_disarm_all();
  EXPECT_EQ(objc::live_count(objc::cls<"NSBitmapImageRep">()), live);
  // This initialiser makes a single representation, so a file with several pages gives its first.
  id rep = init(CorpusData("tiff/multipage.tiff"));
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(appkit_test::PixelsWide(rep), 10) << "the first page";
  objc_release(rep);
  id not_data = objc::send<id>(objc::cls<"NSArray">(), objc::sel<"array">());
  // The wrong class of argument raises instead of giving nil, and the count below shows that the
  // receiver is released in that case too.
  EXPECT_THROW(init(not_data), objc::Exception);
  EXPECT_EQ(objc::live_count(objc::cls<"NSBitmapImageRep">()), live);
}

TEST_F(ImageRepTest, JpegPixelsAreDecodedWhenFirstAskedFor) {
  const std::vector<std::uint8_t> bytes =
      appkit_test::FileBytes(appkit_test::CorpusDir() + "/jpeg/testorig.jpg");
  imaging::Decoded reference;
  // Decodes the same bytes directly, as the measure for both the attributes and the pixels.
  ASSERT_TRUE(imaging::decode(bytes.data(), bytes.size(), {}, reference));
  const imaging::Bitmap &page = reference.pages[0];
  id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"imageRepWithData:">(),
                          DataOf(bytes));
  ASSERT_NE(rep, nullptr);
  // Width, row length and size are known before the pixels are asked for.
  EXPECT_EQ(appkit_test::PixelsWide(rep), page.width);
  EXPECT_EQ(objc::send<int>(rep, objc::sel<"bytesPerRow">()), page.bytes_per_row);
  EXPECT_TRUE(NSEqualSizes(
      appkit_test::SizeOf(rep),
      NSMakeSize(float(page.width * 72.0 / page.dpi_x), float(page.height * 72.0 / page.dpi_y))));
  // Says yes although bitmapData has not been called yet: having pixels does not mean that they
  // are decoded already.
  EXPECT_TRUE(appkit::RepresentationHasPixels(rep));
  // Armed only after the representation was made. Had the pixels been decoded then, the fault
  // would have nothing to hit and bitmapData would not be null.
  qvx_fault_arm("imaging.decode.jpeg", 1, 0);
  EXPECT_EQ(objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">()), nullptr);
  qvx_fault_disarm_all();
  // The failure is not remembered: with the fault gone, the same representation decodes its data
  // and gives the pixels.
  std::uint8_t *data = objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">());
  ASSERT_NE(data, nullptr) << "tried again";
  // Compares the page's full byte size, which is sound because the row lengths were found equal
  // above.
  EXPECT_EQ(std::memcmp(data, page.pixels.get(), page.byte_size()), 0);
}

}  // namespace

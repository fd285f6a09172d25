// NSImage's loading initialisers: data (pages, orientation, size in points), files, and the
// failures, which release the receiver and leave nothing allocated.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "AppKit/LoadFailure.hpp"
#include "AppKit/ResourceLoading.hpp"
#include "appkit_test_support.hpp"
#include "fault/fault.h"
#include "objc/debug.hpp"
#include "objc/exception.hpp"

namespace {

using ImageLoadingTest = LeakCheckedTest;
using appkit_test::DataOf;
using appkit_test::NewImageWith;

std::string CorpusPath(const std::string &path) { return appkit_test::CorpusDir() + "/" + path; }
id CorpusData(const std::string &path) { return DataOf(appkit_test::FileBytes(CorpusPath(path))); }
id StringOf(const std::string &text) {
  return objc::send<id>(objc::cls<"NSString">(), objc::sel<"stringWithUTF8String:">(),
                        text.c_str());
}

// Counts live objects of every class. Autoreleased ones count until their pool drains, so the
// tests create their inputs before they take the number to compare with.
std::size_t LiveObjects() { return objc::live_total(); }

TEST_F(ImageLoadingTest, MultiPageTiffGivesARepresentationPerPage) {
  id image = NewImageWith(objc::sel<"initWithData:">(), CorpusData("tiff/multipage.tiff"));
  ASSERT_NE(image, nullptr);
  std::vector<id> reps = appkit_test::RepresentationsOf(image);
  // An ASSERT, since the lines below index into the list.
  ASSERT_EQ(reps.size(), 3u);
  EXPECT_EQ(appkit_test::PixelsWide(reps[0]), 10);
  EXPECT_EQ(appkit_test::PixelsHigh(reps[0]), 10);
  EXPECT_TRUE(NSEqualSizes(appkit_test::SizeOf(image), appkit_test::SizeOf(reps[0])));
  EXPECT_EQ(objc::send<BOOL>(image, objc::sel<"isValid">()), YES);
  objc_release(image);
}

TEST_F(ImageLoadingTest, SizeIsTheFirstPageInPoints) {
  // 30 × 12 pixels at 144 per inch are 15 × 6 points. The file holds a whole number of dots per
  // metre, 5669 for 5669.29, which gives a width of about 15.0008: hence EXPECT_NEAR and not
  // equality.
  id image = NewImageWith(objc::sel<"initWithData:">(), DataOf(appkit_test::PngBytes(30, 12, 144)));
  ASSERT_NE(image, nullptr);
  EXPECT_NEAR(appkit_test::SizeOf(image).width, 15, 1e-3);  // pHYs counts dots per metre
  EXPECT_NEAR(appkit_test::SizeOf(image).height, 6, 1e-3);
  objc_release(image);
}

TEST_F(ImageLoadingTest, OrientationIsAppliedUnlessIgnored) {
  id data = CorpusData("jpeg/hopper_orientation_6.jpg");  // stored 128 × 128: check a corner
  id turned = NewImageWith(objc::sel<"initWithData:">(), data);
  id stored = NewImageWith(objc::sel<"initWithDataIgnoringOrientation:">(), data);
  ASSERT_NE(turned, nullptr);
  ASSERT_NE(stored, nullptr);
  imaging::Decoded reference;
  const std::vector<std::uint8_t> bytes =
      appkit_test::FileBytes(CorpusPath("jpeg/hopper_orientation_6.jpg"));
  // The reference is decoded without NSImage and without the turn, so both images are compared
  // with the pixels as they lie in the file.
  imaging::DecodeOptions as_stored;
  as_stored.apply_orientation = false;
  ASSERT_TRUE(imaging::decode(bytes.data(), bytes.size(), as_stored, reference));
  auto first_pixel = [](id image) {
    id rep = appkit_test::RepresentationsOf(image).at(0);
    const std::uint8_t *p = objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">());
    return std::vector<std::uint8_t>(p, p + 3);
  };
  auto stored_pixel = [&](int x, int y) {
    // Steps 3 bytes a pixel, for packed RGB; row(y) finds the start of the row, so padding between
    // rows does not matter.
    const std::uint8_t *p = reference.pages[0].row(y) + 3 * x;
    return std::vector<std::uint8_t>(p, p + 3);
  };
  ASSERT_NE(stored_pixel(0, 0), stored_pixel(0, 127)) << "the corners tell the turn apart";
  EXPECT_EQ(first_pixel(stored), stored_pixel(0, 0));
  // Turned a quarter clockwise, the stored bottom-left pixel comes to the top left.
  EXPECT_EQ(first_pixel(turned), stored_pixel(0, 127));
  objc_release(turned);
  objc_release(stored);
}

TEST_F(ImageLoadingTest, RefusedDataLeavesNothing) {
  struct Case {
    const char *what;
    // Three kinds of refusal: no object, an object without bytes, and four bytes that begin like a
    // GIF signature but stop before its end.
    id data;
  } cases[] = {{"nil", nullptr}, {"empty", DataOf({})}, {"text", DataOf({'G', 'I', 'F', '8'})}};
  // Taken after the table is built, so that the data objects in it are part of the number. Each
  // refusal must come back to exactly this count, which means the receiver was released too.
  const std::size_t with_data = LiveObjects();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NewImageWith(objc::sel<"initWithData:">(), c.data), nullptr);
    EXPECT_EQ(NewImageWith(objc::sel<"initWithDataIgnoringOrientation:">(), c.data), nullptr);
    EXPECT_EQ(LiveObjects(), with_data);
  }
  id not_data = objc::send<id>(objc::cls<"NSArray">(), objc::sel<"array">());
  // An object of the wrong class raises instead of giving nil. Counting images alone keeps any
  // objects that the raise creates out of the comparison, and still shows whether the receiver was
  // released.
  const std::size_t images = appkit_test::LiveImages();
  EXPECT_THROW(NewImageWith(objc::sel<"initWithData:">(), not_data), objc::Exception);
  EXPECT_EQ(appkit_test::LiveImages(), images);
}

TEST_F(ImageLoadingTest, AnyFailureOnTheWayLeavesNothing) {
  id data = CorpusData("tiff/multipage.tiff");
  // With an empty file every load below would give nil and the first loop would pass without
  // testing anything.
  ASSERT_GT(objc::send<unsigned>(data, objc::sel<"length">()), 0u)
      << "the corpus file cannot be read";
  const std::size_t live = LiveObjects();
  for (const char *site : {"appkit.image.alloc", "appkit.imagerep.alloc", "imaging.decode.tiff"}) {
    SCOPED_TRACE(site);
    qvx_fault_arm(site, 1, 0);
    EXPECT_EQ(NewImageWith(objc::sel<"initWithData:">(), data), nullptr);
    qvx_fault_disarm_all();
    EXPECT_EQ(LiveObjects(), live);
  }
  // Each allocation in turn, until none is left to fail: the image, its pages, their list.
  for (const char *site : {"objc.alloc", "imaging.alloc", "appkit.imagerep.alloc"}) {
    int failures = 0;
    constexpr int kMostCalls = 64;  // far more than one load makes; reaching it is a fault
    // Fails the first call, then the second, and so on, so that each run gets one allocation
    // further than the last. The walk ends with the run in which the load succeeds.
    for (int nth = 1; nth <= kMostCalls; ++nth) {
      SCOPED_TRACE(testing::Message() << site << " #" << nth);
      qvx_fault_arm(site, nth, 0);
      id image = NewImageWith(objc::sel<"initWithData:">(), data);
      // Tells a load that failed at the armed call from one that failed for another reason; the
      // latter stops the test at the ASSERT below.
      const bool reached = qvx_fault_calls(site) >= nth;
      qvx_fault_disarm_all();
      if (image != nullptr || !reached) {
        ASSERT_NE(image, nullptr) << "the load failed without reaching the armed call";
        // Without this pool the autoreleased list would stay alive and raise the live count above
        // the number that the next site's runs are compared with.
        void *pool = objc_autoreleasePoolPush();  // for the list of representations
        EXPECT_EQ(appkit_test::RepresentationsOf(image).size(), 3u);
        objc_autoreleasePoolPop(pool);
        objc_release(image);
        break;
      }
      ++failures;
      EXPECT_EQ(LiveObjects(), live);
    }
    // At least one failure proves that loading passes through this site; a misspelt or unused name
    // would give none.
    EXPECT_GE(failures, 1) << site;
    EXPECT_LT(failures, kMostCalls) << site << ": every call failed the load";
  }
}

TEST_F(ImageLoadingTest, FilesAreReadWhole) {
  id good = StringOf(CorpusPath("gif/solid2.gif"));
  // A missing file, a directory, a readable file that is no image, and no path at all.
  id refused[] = {StringOf(CorpusPath("no-such-file.png")), StringOf(appkit_test::CorpusDir()),
                  StringOf(CorpusPath("MANIFEST.tsv")), nullptr};
  id image = NewImageWith(objc::sel<"initWithContentsOfFile:">(), good);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(appkit_test::RepresentationsOf(image).empty());
  objc_release(image);
  const std::size_t live = LiveObjects();
  for (id path : refused) {
    SCOPED_TRACE(appkit_test::TextOf(path));
    EXPECT_EQ(NewImageWith(objc::sel<"initWithContentsOfFile:">(), path), nullptr);
  }
  // This path loaded a moment ago, so nil can now only come from the failed read.
  qvx_fault_arm("appkit.file.read", 1, 0);
  EXPECT_EQ(NewImageWith(objc::sel<"initWithContentsOfFile:">(), good), nullptr);
  qvx_fault_disarm_all();
  EXPECT_EQ(LiveObjects(), live);
}

TEST_F(ImageLoadingTest, FilesOverTheByteLimitAreRefused) {
  // The limits are global and are put back on the last line. The checks between are EXPECTs, which
  // do not leave the test, so that line is reached even when one fails.
  const appkit::LoadLimits saved = appkit::CurrentLoadLimits();
  const std::string path = CorpusPath("png/basn0g08.png");
  appkit::LoadLimits limits = saved;
  // One byte below the file's size must refuse it, and the exact size must let it through: the
  // limit is inclusive.
  limits.max_bytes = appkit_test::FileBytes(path).size() - 1;
  appkit::SetLoadLimits(limits);
  EXPECT_EQ(NewImageWith(objc::sel<"initWithContentsOfFile:">(), StringOf(path)), nullptr);
  limits.max_bytes += 1;
  appkit::SetLoadLimits(limits);
  id image = NewImageWith(objc::sel<"initWithContentsOfFile:">(), StringOf(path));
  EXPECT_NE(image, nullptr) << "exactly at the limit";
  objc_release(image);
  appkit::SetLoadLimits(saved);
}

// Each refusal leaves its reason, in errno's way; a load that succeeds clears it.
TEST_F(ImageLoadingTest, TheLastFailureSaysWhyAndASuccessClearsIt) {
  const appkit::LoadLimits saved = appkit::CurrentLoadLimits();
  const std::string small = CorpusPath("png/basn0g08.png");
  // Each row expects its exact text. The first two are the system's own messages for ENOENT and
  // EISDIR, the CRC one comes from decoding, and the size one names the limit, not the size of the
  // file.
  const struct {
    id path;
    std::size_t max_bytes;  // 0: as it is
    std::string reason;
  } cases[] = {
      {StringOf(CorpusPath("no-such-file.png")), 0, "No such file or directory"},
      {StringOf(appkit_test::CorpusDir()), 0, "Is a directory"},
      {StringOf(CorpusPath("MANIFEST.tsv")), 0, "not an image"},
      {StringOf(CorpusPath("bad/badcrc.png")), 0, "PNG: IDAT: CRC error"},
      {StringOf(small), 100, "larger than 100 bytes"},
      {nullptr, 0, "not a path"},
  };
  id good = StringOf(CorpusPath("gif/solid2.gif"));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reason);
    appkit::LoadLimits limits = saved;
    if (c.max_bytes != 0) limits.max_bytes = c.max_bytes;
    appkit::SetLoadLimits(limits);
    EXPECT_EQ(NewImageWith(objc::sel<"initWithContentsOfFile:">(), c.path), nullptr);
    // The C++ and the C accessor must report the same text.
    EXPECT_EQ(appkit::LastLoadFailure(), c.reason);
    EXPECT_STREQ(QVXLastImageLoadFailure(), c.reason.c_str());
    // Put back before the good load, which then runs under the usual limits, and before the
    // ASSERT, which could otherwise leave the test with the small limit still set.
    appkit::SetLoadLimits(saved);
    id image = NewImageWith(objc::sel<"initWithContentsOfFile:">(), good);
    ASSERT_NE(image, nullptr);
    // Clearing after each case also means that the next reason cannot be one left over from the
    // case before.
    EXPECT_EQ(appkit::LastLoadFailure(), "");
    objc_release(image);
  }
}

}  // namespace

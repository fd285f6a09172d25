// NSBitmapImageRep's planes initialiser: the layouts it accepts (memory of its own, zeroed and
// writable; or the caller's, used without copying) and the parameters it refuses, and the
// pixels drawing and encoding read back from each layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AppKit/RepresentationPixels.hpp"
#include "appkit_test_support.hpp"
#include "fault/fault.h"
#include "imaging/raster_convert.hpp"
#include "objc/debug.hpp"

namespace {

using BitmapPlanesTest = LeakCheckedTest;

// The initialiser's arguments after the plane pointers, in its own order. Zero in bytes_per_row or
// bits_per_pixel leaves that value for the representation to work out.
struct Planes {
  int width, height, bits_per_sample, samples_per_pixel;
  BOOL has_alpha, planar;
  NSString *color_space;
  int bytes_per_row, bits_per_pixel;
};

// With planes left null the representation allocates its own pixel memory. The result is nil on
// refusal; otherwise the caller owns it and must release it.
id NewRep(const Planes &p, std::uint8_t **planes = nullptr) {
  id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"alloc">());
  return objc::send<id>(
      rep,
      objc::sel<"initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:"
                "hasAlpha:isPlanar:colorSpaceName:bytesPerRow:bitsPerPixel:">(),
      planes, p.width, p.height, p.bits_per_sample, p.samples_per_pixel, p.has_alpha, p.planar,
      p.color_space, p.bytes_per_row, p.bits_per_pixel);
}

int IntOf(id rep, SEL selector) { return objc::send<int>(rep, selector); }
std::size_t LiveBitmapReps() { return objc::live_count(objc::cls<"NSBitmapImageRep">()); }

// A request together with the layout the representation must report once the zeros in it have been
// filled in.
struct Accepted {
  Planes planes;
  int bytes_per_row, bits_per_pixel, plane_count;
};

// A tight meshed row is width × samples × bits, rounded up to whole bytes: 4 × 3 × 8 = 96 bits
// give 12 bytes, and 5 one-bit pixels give 1. In planar rows each plane holds one sample a pixel,
// so four 8-bit samples at width 4 make 4 planes of 4 bytes a row, with 8 bits per pixel instead
// of 32.
const Accepted kAccepted[] = {
    {{4, 3, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 0}, 12, 24, 1},  // as pictures ask
    {{4, 3, 8, 4, YES, NO, NSCalibratedRGBColorSpace, 0, 0}, 16, 32, 1},
    {{5, 2, 1, 1, NO, NO, NSCalibratedWhiteColorSpace, 0, 0}, 1, 1, 1},
    {{3, 2, 16, 4, YES, NO, NSDeviceRGBColorSpace, 0, 0}, 24, 64, 1},
    {{2, 2, 8, 2, YES, NO, NSDeviceWhiteColorSpace, 0, 0}, 4, 16, 1},
    {{2, 2, 8, 5, YES, NO, NSDeviceCMYKColorSpace, 0, 0}, 10, 40, 1},
    {{4, 3, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 20, 32}, 20, 32, 1},  // padded pixels
    {{3, 2, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 16, 0}, 16, 24, 1},   // padded rows
    {{4, 3, 8, 4, YES, YES, NSCalibratedRGBColorSpace, 0, 0}, 4, 8, 4},    // planar
    {{3, 2, 16, 3, NO, YES, NSCalibratedRGBColorSpace, 8, 16}, 8, 16, 3},
    {{7, 1, 1, 1, NO, YES, NSCalibratedWhiteColorSpace, 0, 0}, 1, 1, 1},  // one plane
};

TEST_F(BitmapPlanesTest, AcceptedLayoutsAllocateZeroedWritableMemory) {
  for (const Accepted &c : kAccepted) {
    const Planes &p = c.planes;
    SCOPED_TRACE(testing::Message()
                 << p.width << "x" << p.height << " bps " << p.bits_per_sample << " spp "
                 << p.samples_per_pixel << " planar " << int(p.planar));
    id rep = NewRep(p);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(IntOf(rep, objc::sel<"bytesPerRow">()), c.bytes_per_row);
    EXPECT_EQ(IntOf(rep, objc::sel<"bitsPerPixel">()), c.bits_per_pixel);
    EXPECT_EQ(IntOf(rep, objc::sel<"samplesPerPixel">()), p.samples_per_pixel);
    EXPECT_EQ(IntOf(rep, objc::sel<"numberOfPlanes">()), c.plane_count);
    EXPECT_EQ(objc::send<BOOL>(rep, objc::sel<"isPlanar">()), p.planar);
    EXPECT_EQ(appkit_test::PixelsWide(rep), p.width);
    EXPECT_EQ(appkit_test::PixelsHigh(rep), p.height);
    EXPECT_EQ(IntOf(rep, objc::sel<"bitsPerSample">()), p.bits_per_sample);
    EXPECT_EQ(objc::send<BOOL>(rep, objc::sel<"hasAlpha">()), p.has_alpha);
    EXPECT_EQ(objc::send<BOOL>(rep, objc::sel<"isOpaque">()), !p.has_alpha);
    // Compared as pointers: the representation must answer with the very constant it was given, or
    // this fails even for equal text.
    EXPECT_EQ(objc::send<id>(rep, objc::sel<"colorSpaceName">()), p.color_space);
    EXPECT_TRUE(NSEqualSizes(appkit_test::SizeOf(rep), NSMakeSize(p.width, p.height)));
    EXPECT_EQ(objc::send<unsigned>(rep, objc::sel<"bitmapFormat">()), 0u) << "premultiplied";
    // Five entries are the most that getBitmapDataPlanes: fills, enough for CMYK with alpha. They
    // start as null, and the loop below requires exactly the first plane_count to be set.
    std::uint8_t *planes[5] = {};
    objc::send<void>(rep, objc::sel<"getBitmapDataPlanes:">(), planes);
    EXPECT_EQ(planes[0], objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">()));
    // Row padding is included: the layout with 20-byte rows and height 3 has 60 bytes to check,
    // although its pixels fill only 16 bytes of each row.
    const std::size_t plane_bytes = std::size_t(c.bytes_per_row) * p.height;
    for (int k = 0; k < 5; ++k) {
      ASSERT_EQ(planes[k] != nullptr, k < c.plane_count);
      if (planes[k] == nullptr) continue;
      EXPECT_EQ(std::vector<std::uint8_t>(planes[k], planes[k] + plane_bytes),
                std::vector<std::uint8_t>(plane_bytes, 0));
      std::memset(planes[k], 0x5a, plane_bytes);  // all of it is the representation's
    }
    // The read-back runs on memory filled with 0x5a, and has to give a readable bitmap for each
    // accepted layout, including the 1-bit, 16-bit, CMYK and planar ones.
    imaging::Bitmap pixels;
    ASSERT_TRUE(appkit::RepresentationPixels(rep, pixels));
    EXPECT_TRUE(imaging::bitmap_readable(pixels));
    EXPECT_EQ(pixels.width, p.width);
    EXPECT_EQ(pixels.premultiplied, bool(p.has_alpha));
    // Balances the alloc in NewRep; the leak-checked fixture would count the object otherwise.
    objc_release(rep);
  }
}

// Several rows sit just past a boundary: a width of 1048577 is one over 1 << 20, and 11 bytes a
// row is one short of the 12 that four 24-bit pixels need. The last row has only 1000 pixels, so
// it is its 1000000 × 1000 bytes of memory that must be refused, not its pixel count.
const Planes kRefused[] = {
    {0, 3, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 0},
    {4, -1, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 0},
    {(1 << 20) + 1, 1, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 0},
    {10000, 10000, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 0},  // over 64 Mpixels
    {4, 3, 2, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 0},
    {4, 3, 12, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 0},
    {4, 3, 32, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 0},
    {4, 3, 8, 4, NO, NO, NSCalibratedRGBColorSpace, 0, 0},  // four samples, no alpha
    {4, 3, 8, 3, YES, NO, NSCalibratedRGBColorSpace, 0, 0},
    {4, 3, 8, 1, YES, NO, NSCalibratedWhiteColorSpace, 0, 0},
    {4, 3, 8, 4, NO, NO, NSDeviceCMYKColorSpace, 1, 0},  // row too short
    {4, 3, 8, 3, NO, NO, nullptr, 0, 0},
    {4, 3, 8, 3, NO, NO, NSImageCompressionFactor, 0, 0},     // not a colour space
    {4, 3, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 16},   // fewer bits than samples
    {4, 3, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 25},   // not whole bytes
    {4, 3, 1, 1, NO, NO, NSCalibratedWhiteColorSpace, 0, 8},  // padded 1-bit pixels
    {4, 3, 1, 3, NO, YES, NSCalibratedRGBColorSpace, 0, 0},   // 1-bit planes
    {4, 3, 8, 3, NO, YES, NSCalibratedRGBColorSpace, 0, 24},  // planar, meshed pixel size
    {4, 3, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 11, 0},
    {4, 3, 8, 3, NO, NO, NSCalibratedRGBColorSpace, -1, 0},
    {4, 3, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 0, -8},
    {1, 1000, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 1000000, 0},  // about 1 GB
};

TEST_F(BitmapPlanesTest, InconsistentOrUnsupportedParametersAreRefusedBeforeAllocating) {
  const std::size_t live = LiveBitmapReps();
  for (const Planes &p : kRefused) {
    SCOPED_TRACE(testing::Message() << p.width << "x" << p.height << " bps " << p.bits_per_sample
                                    << " spp " << p.samples_per_pixel << " bpr " << p.bytes_per_row
                                    << " bpp " << p.bits_per_pixel);
    qvx_fault_arm("appkit.bitmap.alloc", 1, 0);  // allocating would be seen as a failure here
    EXPECT_EQ(NewRep(p), nullptr);
    // By the time the initialiser refuses, alloc has already made the object, so an unchanged
    // count shows that the refusal also released it.
    EXPECT_EQ(LiveBitmapReps(), live);
    // A refusal that comes before the allocation leaves the fault armed, and it would then strike
    // in a later test.
    qvx_fault_disarm_all();
  }
}

TEST_F(BitmapPlanesTest, CallerPlanesAreUsedWithoutCopying) {
  // Two rows of 8 bytes. The vector is declared first and so is destroyed after the bitmap below,
  // which points into the same memory.
  std::vector<std::uint8_t> memory(2 * 8, 0);
  std::uint8_t *planes[] = {memory.data()};
  id rep = NewRep({2, 2, 8, 4, YES, NO, NSCalibratedRGBColorSpace, 8, 32}, planes);
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">()), memory.data());
  // Written after the representation was made: byte 4 is the red sample of the second pixel in row
  // 0, and a copy taken at initialisation would still read 0 there.
  memory[4] = 200;
  imaging::Bitmap pixels;
  ASSERT_TRUE(appkit::RepresentationPixels(rep, pixels));
  EXPECT_EQ(pixels.pixels.get(), memory.data()) << "shared, not copied";
  EXPECT_EQ(pixels.row(0)[4], 200);
  objc_release(rep);
}

// Both layouts carry the same picture, so one expected array serves for both. Unlike the caller's
// meshed RGBA memory above, neither can be handed out as it stands: the samples have to be
// gathered into new, tightly packed rows.
TEST_F(BitmapPlanesTest, PlanarAndPaddedPixelsReadBackMeshed) {
  // Two pixels a row, two rows: sample s of pixel (x, y) is 10 * y + 4 * x + s + 1.
  std::vector<std::uint8_t> red, green, blue, padded;
  std::vector<std::uint8_t> meshed;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      // For example, pixel (1, 1) gets 15, 16 and 17. No value occurs twice within a row, so
      // swapped planes or pixels show up in the comparison.
      for (int s = 0; s < 3; ++s) meshed.push_back(std::uint8_t(10 * y + 4 * x + s + 1));
      // The last three entries of meshed are the pixel just appended, so each plane takes its own
      // sample from there.
      red.push_back(meshed[meshed.size() - 3]);
      green.push_back(meshed[meshed.size() - 2]);
      blue.push_back(meshed[meshed.size() - 1]);
      padded.insert(padded.end(), meshed.end() - 3, meshed.end());
      // The filler byte lies far above the largest sample, 17, so a reader that takes padding for
      // colour is caught.
      padded.push_back(0xEE);
    }
  }
  // The pointers are taken only after the vectors are complete, because growing a vector can move
  // its storage.
  std::uint8_t *planar[] = {red.data(), green.data(), blue.data()};
  std::uint8_t *pixel_padded[] = {padded.data()};
  const Planes layouts[] = {{2, 2, 8, 3, NO, YES, NSCalibratedRGBColorSpace, 2, 8},
                            {2, 2, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 8, 32}};
  std::uint8_t **given[] = {planar, pixel_padded};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "planar" : "padded pixels");
    id rep = NewRep(layouts[k], given[k]);
    ASSERT_NE(rep, nullptr);
    imaging::Bitmap pixels;
    ASSERT_TRUE(appkit::RepresentationPixels(rep, pixels));
    // Two pixels of three bytes make 6 bytes a row, whether the source rows had 2 bytes in each
    // plane or 8 with padding; the two rows are the 12 bytes compared next.
    EXPECT_EQ(pixels.bytes_per_row, 6);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.pixels.get(), pixels.pixels.get() + 12), meshed);
    // The fault is armed only now, after a successful read, so the same representation is seen to
    // fail purely for want of memory.
    qvx_fault_arm("appkit.bitmap.alloc", 1, 0);
    EXPECT_FALSE(appkit::RepresentationPixels(rep, pixels)) << "the copy needs memory";
    qvx_fault_disarm_all();
    objc_release(rep);
  }
}

// Three samples need three planes. The two given have the 4 bytes that 2 × 2 pixels take, which
// leaves the null third pointer as the reason for nil; the initialiser must not allocate the
// missing one itself.
TEST_F(BitmapPlanesTest, PartlyGivenPlanesAreRefused) {
  std::vector<std::uint8_t> plane(4);
  std::uint8_t *planes[] = {plane.data(), plane.data(), nullptr};
  EXPECT_EQ(NewRep({2, 2, 8, 3, NO, YES, NSCalibratedRGBColorSpace, 0, 0}, planes), nullptr);
}

// The parameters are those of the first accepted layout, so nil can only come from the armed
// fault. Each site is disarmed before the next is tried, and the live count must return to its
// start wherever creation stopped.
TEST_F(BitmapPlanesTest, AllocationFaultsGiveNilAndLeaveNothing) {
  const std::size_t live = LiveBitmapReps();
  for (const char *site : {"appkit.imagerep.alloc", "objc.alloc", "appkit.bitmap.alloc"}) {
    SCOPED_TRACE(site);
    qvx_fault_arm(site, 1, 0);
    EXPECT_EQ(NewRep({4, 3, 8, 3, NO, NO, NSCalibratedRGBColorSpace, 0, 0}), nullptr);
    qvx_fault_disarm_all();
    EXPECT_EQ(LiveBitmapReps(), live);
  }
}

// Plain init supplies no layout, so the accessors must answer null and 0, and
// RepresentationHasPixels lets callers tell this state apart before they read pixels.
TEST_F(BitmapPlanesTest, AnUninitialisedRepresentationHasNoPixels) {
  id rep = objc::send<id>(objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"alloc">()),
                          objc::sel<"init">());
  EXPECT_EQ(objc::send<std::uint8_t *>(rep, objc::sel<"bitmapData">()), nullptr);
  EXPECT_EQ(IntOf(rep, objc::sel<"bytesPerRow">()), 0);
  EXPECT_FALSE(appkit::RepresentationHasPixels(rep));
  objc_release(rep);
}

}  // namespace

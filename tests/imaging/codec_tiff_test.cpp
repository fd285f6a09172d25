// TIFF decoding: the page chain, depths kept or widened, bilevel normalised so that 0 is black,
// planar and tiled layouts, compressions, CMYK, alpha, orientation and resolution.
#include <gtest/gtest.h>

#include "codec_test_support.hpp"
#include "imaging/codecs.hpp"

namespace {

using codec_test::decode_corpus;
using codec_test::max_difference;
using codec_test::TiffEntry;
using imaging::ColorModel;
using imaging::Decoded;

// Mean absolute difference of the colour samples on the 16-bit scale; alpha is left out. The loops
// follow a's size, so b has to be at least as large.
double mean_difference(const imaging::Bitmap &a, const imaging::Bitmap &b) {
  double total = 0;
  for (std::int32_t y = 0; y < a.height; ++y) {
    for (std::int32_t x = 0; x < a.width; ++x) {
      // Both pixels are read through the same 16-bit form, so pages with different depths or
      // sample counts can be compared. The casts to double below come before the subtraction, so a
      // darker sample in a cannot wrap round as an unsigned number.
      const codec_test::Rgba p = codec_test::pixel(a, x, y), q = codec_test::pixel(b, x, y);
      total +=
          std::abs(double(p.r) - q.r) + std::abs(double(p.g) - q.g) + std::abs(double(p.b) - q.b);
    }
  }
  // Three colour samples per pixel. A result of 1310.7, which is 0.02 of full scale, is about 5
  // steps of an 8-bit sample.
  return total / (3.0 * a.width * a.height);
}

TEST(CodecTiff, EveryPageOfTheChainIsDecodedOnce) {
  struct Case {
    const char *file;
    std::vector<std::int32_t> widths;
  };
  // The widths also fix the number and order of pages. The last two files have directories that
  // point back into the chain: the walk has to stop at a directory already seen, giving one page
  // for the first and two for the second, instead of running on without end.
  const Case cases[] = {
      {"tiff/multipage.tiff", {10, 10, 20}},
      {"tiff/g4-multi.tiff", {3307, 3307, 3307}},
      {"tiff/tiff_with_subifd_chain.tif", {1024, 1024}},  // SubIFDs are not pages
      {"bad/test_ifd_loop_to_self.tif", {20}},
      {"bad/test_ifd_loop_to_first.tif", {1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded d = decode_corpus(c.file);
    std::vector<std::int32_t> widths;
    for (const imaging::Bitmap &page : d.pages) widths.push_back(page.width);
    // Comparing whole vectors reports a missing, repeated or misplaced page in one check.
    EXPECT_EQ(widths, c.widths);
  }
}

TEST(CodecTiff, BilevelPagesStayOneBitWithZeroBlack) {
  // The same picture stored min-is-white and as a black-and-white palette.
  const Decoded bilevel = decode_corpus("tiff/miniswhite-1c-1b.tiff");
  const Decoded palette = decode_corpus("tiff/palette-1c-1b.tiff");
  // Both page lists are checked before pages[0] is touched, since indexing an empty vector is
  // undefined.
  ASSERT_FALSE(bilevel.pages.empty());
  ASSERT_FALSE(palette.pages.empty());
  const imaging::Bitmap &b = bilevel.pages[0];
  EXPECT_EQ(b.bits_per_sample, 1);
  EXPECT_EQ(b.samples_per_pixel, 1);
  EXPECT_EQ(b.model, ColorModel::Gray);
  // A palette page comes out as RGB even when its colours are just black and white, so the two
  // results differ in layout and can be compared only as pictures.
  EXPECT_EQ(palette.pages[0].model, ColorModel::RGB);
  // No difference at all is allowed: if the min-is-white page were left as stored, black and white
  // would be exchanged and the difference would be the full range.
  EXPECT_EQ(max_difference(b, palette.pages[0]), 0u);
}

TEST(CodecTiff, DepthsAreKeptOrWidened) {
  struct Case {
    const char *deep, *shallow;
    int bits;
    // One step of an 8-bit sample is 65535 / 255 = 257 here. A 16-bit page and its 8-bit twin may
    // therefore differ by one step, the CMYK pair by two, and the pair with tolerance 0 must agree
    // exactly.
    std::uint32_t tolerance;  // on the 16-bit scale
  };
  // A 16-bit sample read in the wrong byte order would be off by far more than rounding.
  const Case cases[] = {
      {"tiff/rgb-3c-16b.tiff", "tiff/rgb-3c-8b.tiff", 16, 257},
      {"tiff/minisblack-1c-16b.tiff", "tiff/minisblack-1c-8b.tiff", 16, 257},
      {"tiff/16bit.MM.cropped.tif", "tiff/16bit.cropped.tif", 16, 0},
      {"tiff/tiff_strip_cmyk_16l_jpeg.tif", "tiff/tiff_strip_cmyk_jpeg.tif", 16, 2 * 257},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.deep);
    const Decoded deep = decode_corpus(c.deep);
    const Decoded shallow = decode_corpus(c.shallow);
    ASSERT_FALSE(deep.pages.empty());
    ASSERT_FALSE(shallow.pages.empty());
    EXPECT_EQ(deep.pages[0].bits_per_sample, c.bits);
    // The largest single difference counts, so one bad pixel is enough to fail.
    EXPECT_LE(max_difference(deep.pages[0], shallow.pages[0]), c.tolerance);
  }
  struct Layout {
    const char *file;
    int bits, samples;
    ColorModel model;
  };
  // What each page becomes: the results have 8 or 16 bits and one Gray or three RGB samples.
  // Depths in between are widened, as 12 bits to 16, and palette, CMYK and Lab pages are converted
  // to 8-bit RGB.
  const Layout layouts[] = {
      {"tiff/hopper2.tif", 8, 1, ColorModel::Gray},
      {"tiff/12bit.cropped.tif", 16, 1, ColorModel::Gray},
      {"tiff/palette-1c-4b.tiff", 8, 3, ColorModel::RGB},
      {"tiff/tiff_strip_cmyk_jpeg.tif", 8, 3, ColorModel::RGB},
      {"tiff/16bit.s.tif", 16, 1, ColorModel::Gray},
      {"tiff/hopper.Lab.tif", 8, 3, ColorModel::RGB},
  };
  for (const Layout &l : layouts) {
    SCOPED_TRACE(l.file);
    const Decoded d = decode_corpus(l.file);
    ASSERT_FALSE(d.pages.empty());
    EXPECT_EQ(d.pages[0].bits_per_sample, l.bits);
    EXPECT_EQ(d.pages[0].samples_per_pixel, l.samples);
    EXPECT_EQ(d.pages[0].model, l.model);
  }
}

TEST(CodecTiff, LayoutsAndCompressionsDecodeToTheSamePixels) {
  struct Case {
    const char *a, *b;
    // On the 16-bit scale, averaged over the colour samples; 0.01 * 65535 is about 655, or 2.5
    // steps of an 8-bit sample.
    double mean_tolerance;  // 0: identical
  };
  // Pairs that store the same samples differently must match exactly. The pairs with a tolerance
  // involve a lossy codec or a colour conversion, where single pixels may be well off near edges
  // while the average stays small.
  const Case cases[] = {
      {"tiff/tiff_strip_planar_16bit_RGBa.tiff", "tiff/tiff_16bit_RGBa.tiff", 0},
      {"tiff/tiff_tiled_planar_16bit_RGB.tiff", "tiff/tiff_16bit_RGB.tiff", 0},
      {"tiff/tiff_tiled_planar_lzw.tiff", "tiff/tiff_adobe_deflate.tif", 0},
      {"tiff/hopper_lzw.tif", "tiff/hopper.tif", 0},
      {"tiff/hopper_lzma.tif", "tiff/hopper.tif", 0},
      {"tiff/hopper_bigtiff.tif", "tiff/hopper.tif", 0},
      {"tiff/tiff_tiled_cmyk_jpeg.tif", "tiff/tiff_strip_cmyk_jpeg.tif", 0.01 * 65535},
      {"tiff/hopper_jpg.tif", "tiff/hopper.tif", 0.02 * 65535},
      {"tiff/hopper_webp.tif", "tiff/hopper.tif", 0.02 * 65535},
      {"tiff/hopper.Lab.tif", "tiff/hopper.tif", 0.06 * 65535},
      {"tiff/ojpeg_zackthecat_subsamp22_single_strip.tiff",
       "tiff/ojpeg_single_strip_no_rowsperstrip.tiff", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.a);
    const Decoded a = decode_corpus(c.a);
    const Decoded b = decode_corpus(c.b);
    ASSERT_FALSE(a.pages.empty());
    ASSERT_FALSE(b.pages.empty());
    // An exact pair goes through the maximum, not the mean, so a single differing sample cannot
    // hide in the average.
    if (c.mean_tolerance == 0) {
      EXPECT_EQ(max_difference(a.pages[0], b.pages[0]), 0u);
    } else {
      EXPECT_LE(mean_difference(a.pages[0], b.pages[0]), c.mean_tolerance);
    }
  }
}

TEST(CodecTiff, AssociatedAlphaStaysPremultiplied) {
  struct Case {
    const char *file;
    bool premultiplied;
  };
  // The last file has alpha and yet is not premultiplied, so the flag has to come from how the
  // file declares its alpha, not from alpha being there.
  const Case cases[] = {{"tiff/tiff_16bit_RGBa.tiff", true},
                        {"tiff/pil136.tiff", true},
                        {"tiff/webp_lossless_rgba_alpha_fully_opaque.tif", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded d = decode_corpus(c.file);
    ASSERT_FALSE(d.pages.empty());
    EXPECT_TRUE(d.pages[0].has_alpha);
    EXPECT_EQ(d.pages[0].premultiplied, c.premultiplied);
  }
}

TEST(CodecTiff, OrientationTagTurnsThePageWhenAsked) {
  imaging::DecodeOptions as_stored;
  // Turning is on by default; this page is the reference in its stored layout.
  as_stored.apply_orientation = false;
  const Decoded stored = decode_corpus("tiff/g4_orientation_6.tif", as_stored);
  const Decoded upright = decode_corpus("tiff/g4_orientation_6.tif");
  // The tag is reported even when it is not applied, so a caller who asked for the stored layout
  // can still turn the page later.
  EXPECT_EQ(stored.orientation, 6);
  EXPECT_EQ(stored.width, 88);
  EXPECT_EQ(stored.height, 590);
  // Orientation 6 swaps the sides: 88 × 590 as stored becomes 590 × 88.
  EXPECT_EQ(upright.width, 590);
  EXPECT_EQ(upright.height, 88);
  ASSERT_FALSE(upright.pages.empty());
  EXPECT_EQ(upright.pages[0].bits_per_sample, 1);  // turning keeps the bilevel layout
  // The stored top-left pixel lands at the top right, x = 590 - 1 = 589.
  EXPECT_EQ(codec_test::pixel(upright.pages[0], 589, 0), codec_test::pixel(stored.pages[0], 0, 0));
}

TEST(CodecTiff, EveryOrientationTagPutsTheStoredCornerWhereItSays) {
  // A 3 × 2 page whose stored pixels are 10, 20, ... 60; the tag says where the stored first
  // row and column go: 1 top left as stored ... 5-8 with the sides swapped.
  const std::vector<std::uint8_t> stored = {10, 20, 30, 40, 50, 60};
  struct Case {
    std::uint32_t orientation;
    std::int32_t width, height;  // upright
    std::int32_t x, y;           // where the stored top-left pixel lands
  };
  // For tag 6 a stored pixel (x, y) goes to (height - 1 - y, x), so (0, 0) lands at (1, 0) on the
  // 2 × 3 page; for tag 8 it goes to (y, width - 1 - x), which gives (0, 2). Tags 1 and 5 both
  // leave the corner at (0, 0) and are told apart by the size.
  const Case cases[] = {{1, 3, 2, 0, 0}, {2, 3, 2, 2, 0}, {3, 3, 2, 2, 1}, {4, 3, 2, 0, 1},
                        {5, 2, 3, 0, 0}, {6, 2, 3, 1, 0}, {7, 2, 3, 1, 2}, {8, 2, 3, 0, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.orientation);
    // Tag 274 is the orientation, stored as a 16-bit value. The six samples are one byte per
    // pixel, in stored row order.
    const std::vector<std::uint8_t> bytes =
        codec_test::tiff_file(3, 2, {{274, 3, c.orientation}}, stored);
    imaging::DecodeOptions as_stored;
    as_stored.apply_orientation = false;
    imaging::Result<Decoded> upright = imaging::decode(bytes.data(), bytes.size(), {});
    imaging::Result<Decoded> kept = imaging::decode(bytes.data(), bytes.size(), as_stored);
    // Both results have to hold a value before the -> below may be used on them.
    ASSERT_TRUE(upright.ok() && kept.ok());
    EXPECT_EQ(upright->orientation, int(c.orientation));
    EXPECT_EQ(kept->orientation, int(c.orientation));
    EXPECT_EQ(kept->width, 3);
    EXPECT_EQ(upright->width, c.width);
    EXPECT_EQ(upright->height, c.height);
    // The value 10 occurs once in the page, so finding it at (x, y) fixes where the stored corner
    // went.
    EXPECT_EQ(upright->pages[0].row(c.y)[c.x], 10);
    EXPECT_EQ(kept->pages[0].row(0)[0], 10);
  }
}

TEST(CodecTiff, ResolutionFollowsTheUnit) {
  struct Case {
    const char *name;
    std::vector<TiffEntry> entries;
    double x, y;
  };
  // Tags 282 and 283 are the horizontal and vertical resolution as fractions, 296 the unit: 2 for
  // inches, 3 for centimetres, 1 for none. 100 per centimetre is 100 × 2.54 = 254 per inch, and
  // 601 / 2 gives 300.5. Without a unit the numbers are just a ratio, so the default of 72 is
  // used, as when there are none.
  const Case cases[] = {
      {"inches", {{282, 5, 300}, {283, 5, 150}, {296, 3, 2}}, 300, 150},
      {"centimetres", {{282, 5, 100}, {283, 5, 50}, {296, 3, 3}}, 254, 127},
      {"inches by default", {{282, 5, 601, 2}, {283, 5, 601, 2}}, 300.5, 300.5},
      {"no unit", {{282, 5, 300}, {283, 5, 300}, {296, 3, 1}}, 72, 72},
      {"none given", {}, 72, 72},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = codec_test::tiff_file(2, 1, c.entries, {10, 20});
    Decoded d;
    imaging::Error error;
    ASSERT_TRUE(imaging::decode(bytes.data(), bytes.size(), {}, d, &error)) << error.message;
    // The fractions and the factor 2.54 need not be exact in floating point, hence the small
    // margin.
    EXPECT_NEAR(d.dpi_x, c.x, 1e-3);
    EXPECT_NEAR(d.dpi_y, c.y, 1e-3);
  }
  EXPECT_DOUBLE_EQ(decode_corpus("tiff/g4-multi.tiff").dpi_x, 400.0);
}

TEST(CodecTiff, DamagedPagesFailWithLibtiffsReason) {
  struct Case {
    const char *file;
    const char *reason;
  };
  const Case cases[] = {
      {"bad/crash-0da013a13571cc8eb457a39fee8db18f8a3c7127.tif", "Bad code word"},
      {"bad/testfax3_bug_513.tiff", "Buffer overflow"},
      {"bad/seek_too_large.tif", "Seek error"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = codec_test::corpus_file(c.file);
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(imaging::decode(bytes.data(), bytes.size(), {}, d, &error));
    // rfind with position 0 can match only at the very start, so this says the message begins with
    // the codec's name.
    EXPECT_EQ(error.message.rfind("TIFF: ", 0), 0u) << error.message;
    // libtiff's own words have to survive into the message; a general "cannot decode" would not
    // tell one kind of damage from another.
    EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
  }
}

}  // namespace

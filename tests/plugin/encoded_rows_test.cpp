// Encoded data through the host: every format of a real image, and what reaches the category.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "fault/fault.h"
#include "image_peek.hpp"
#include "imaging/codecs.hpp"
#include "objc/debug.hpp"
#include "objc/send.hpp"
#include "plugin_fixture.hpp"
#include "replaced_method.hpp"

namespace qvxtest {
namespace {

// Makes an image from corpus bytes through the host, asks its rows for encoded data, then decodes
// that data and compares it pixel by pixel with a reference decoded straight from the same corpus
// bytes. FormatOf sniffs the container, DecodedPage yields the first page, and DistanceFrom
// reduces two pages to a worst and a mean error, which the tests hold to a bound. The remaining
// tests watch the call rather than the pixels: armed faults have to surface as raised exceptions,
// and a replaced method records the factor it is handed.
imaging::Format FormatOf(const host::String &data) {
  std::string_view bytes = data.bytes();
  imaging::Format format =
      imaging::sniff(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  EXPECT_NE(format, imaging::Format::None);
  return format;
}

// A function that returns a value can't use ASSERT, so a failed decode is recorded and the code
// goes on. The empty Bitmap stands in when there is no page, which keeps pages[0] from being read
// out of range.
imaging::Bitmap DecodedPage(std::string_view bytes) {
  imaging::Decoded decoded;
  imaging::Error error;
  EXPECT_TRUE(imaging::decode(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), {},
                              decoded, &error))
      << error.message;
  return decoded.pages.empty() ? imaging::Bitmap{} : decoded.pages[0];
}

// Straight RGBA of an 8-bit or 1-bit page (alpha 255 where it has none).
std::array<int, 4> PixelOf(const imaging::Bitmap &b, int x, int y) {
  const uint8_t *row = b.row(y);
  if (b.bits_per_sample == 1) {
    // Pixels are packed eight to a byte with the leftmost in the highest bit: x = 10 reads byte 1,
    // shifted right by 5. A set bit is taken as white.
    int v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    return {v, v, v, 255};
  }
  const uint8_t *p = row + x * b.samples_per_pixel;
  // Alpha is the last sample of the pixel, so grey with alpha reads p[1] and RGBA reads p[3].
  int a = b.has_alpha ? p[b.samples_per_pixel - 1] : 255;
  if (b.color_samples() == 1) return {p[0], p[0], p[0], a};
  return {p[0], p[1], p[2], a};
}

// How far the data's pixels are from the reference's: exactly as they are, drawn over white,
// or as GIF keeps them (alpha all or nothing). Clear pixels count by their alpha only.
enum class Expect { Same, OverWhite, AlphaCut };
// worst covers alpha and colour, while mean is taken over colour channels only.
struct Distance {
  int worst = 0;
  double mean = 0;
};
Distance DistanceFrom(const imaging::Bitmap &reference, const imaging::Bitmap &got, Expect how) {
  Distance d;
  EXPECT_EQ(got.width, reference.width);
  EXPECT_EQ(got.height, reference.height);
  // The loops below index both pages with one x and y, so unequal sizes must stop here. 9999 is
  // above every bound the tests use.
  if (got.width != reference.width || got.height != reference.height) return {9999, 9999};
  long total = 0, count = 0;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      std::array<int, 4> want = PixelOf(reference, x, y), have = PixelOf(got, x, y);
      if (how == Expect::OverWhite) {
        // Blends over white, with 127 added so that the division rounds to nearest: colour 100 at
        // alpha 128 gives (12800 + 32385 + 127) / 255 = 177. Alpha may become 255 only after this
        // loop, which still reads it.
        for (int c = 0; c < 3; ++c)
          want[c] = (want[c] * want[3] + 255 * (255 - want[3]) + 127) / 255;
        want[3] = 255;
      } else if (how == Expect::AlphaCut) {
        // The cut lies at half: 127 becomes clear, 128 becomes opaque.
        want[3] = want[3] >= 128 ? 255 : 0;
      }
      d.worst = std::max(d.worst, std::abs(want[3] - have[3]));
      // Tests the adjusted alpha, so a pixel that AlphaCut clears adds no colour error, and under
      // OverWhite every pixel counts.
      for (int c = 0; c < 3 && want[3] != 0; ++c) {
        const int diff = std::abs(want[c] - have[c]);
        d.worst = std::max(d.worst, diff);
        total += diff, ++count;
      }
    }
  }
  // A wholly clear reference counts no channel, and its mean is 0 instead of a division by zero.
  d.mean = count == 0 ? 0 : double(total) / double(count);
  return d;
}

using EncodedRows = PluginTest;

TEST_F(EncodedRows, EveryRowGivesDataOfItsFormatShowingTheImage) {
  host::String png = CorpusFileBytes("png/basn6a08.png");  // 32 x 32, RGBA with every alpha
  imaging::Bitmap reference = DecodedPage(png.bytes());
  host::Object image = host().make_with("NSImageQVX", "Constructor(data as string)", png);
  struct Case {
    const char *row;
    imaging::Format format;
    Expect how;
    int worst;
    double mean;
  };
  // PNG and TIFF must give back every sample exactly. BMP has one level of room for rounding the
  // blend, and JPEG and GIF have wider bounds because they lose detail or colours.
  const Case cases[] = {
      {"PNGRepresentation as String", imaging::Format::PNG, Expect::Same, 0, 0},
      {"TIFFRepresentation as String", imaging::Format::TIFF, Expect::Same, 0, 0},
      {"BMPRepresentation as String", imaging::Format::BMP, Expect::OverWhite, 1, 1},
      {"JPEGRepresentation as String", imaging::Format::JPEG, Expect::OverWhite, 40, 3},
      {"GIFRepresentation as String", imaging::Format::GIF, Expect::AlphaCut, 32, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    host::String data = host().call<host::String>(image, c.row);
    ASSERT_TRUE(data);
    EXPECT_EQ(data.encoding(), REAL_ENCODING_NONE);
    EXPECT_EQ(FormatOf(data), c.format);
    Distance d = DistanceFrom(reference, DecodedPage(data.bytes()), c.how);
    EXPECT_LE(d.worst, c.worst);
    EXPECT_LE(d.mean, c.mean);
  }
  // A factor of 0.3 costs more detail than the plain row, so only the mean is bounded here, at 8
  // instead of 3.
  host::String jpeg = host().call<host::String>(
      image, "JPEGRepresentationWithCompressionFactor(factor as double) as String", 0.3);
  EXPECT_EQ(FormatOf(jpeg), imaging::Format::JPEG);
  EXPECT_LE(DistanceFrom(reference, DecodedPage(jpeg.bytes()), Expect::OverWhite).mean, 8);
}

// Cocoa's codes in, TIFF's codes out: each where it applies to the page, else none.
TEST_F(EncodedRows, EveryTIFFCodeDecodesBackWithTheCompressionItShouldHave) {
  struct Source {
    const char *file;
    long lzw, jpeg, ccitt3, ccitt4;
  };
  const Source sources[] = {
      {"tiff/hopper.tif", 5, 7, 1, 1},     // 8-bit RGB
      {"png/basn6a08.png", 5, 1, 1, 1},    // with alpha: no JPEG
      {"tiff/hopper_g4.tif", 5, 1, 3, 4},  // 1-bit: CCITT applies
  };
  for (const Source &source : sources) {
    SCOPED_TRACE(source.file);
    host::String bytes = CorpusFileBytes(source.file);
    imaging::Bitmap reference = DecodedPage(bytes.bytes());
    host::Object image = host().make_with("NSImageQVX", "Constructor(data as string)", bytes);
    // Pairs of the code passed in and the compression tag expected in the file. The 1-bit page
    // keeps 3 and 4 but turns 6 into 1; the RGB page turns 6 into 7 and both 3 and 4 into 1.
    // Unknown codes such as 12345 must still give data, uncompressed.
    const std::pair<int32_t, long> codes[] = {
        {1, 1},           {5, source.lzw},    {32773, 32773},
        {6, source.jpeg}, {3, source.ccitt3}, {4, source.ccitt4},
        {32766, 1},       {32865, 1},         {0, 1},
        {-1, 1},          {12345, 1},
    };
    for (auto [code, expected] : codes) {
      SCOPED_TRACE(code);
      host::String tiff = host().call<host::String>(
          image, "TIFFRepresentationUsingCompression(comp as integer, factor as double) as String",
          code, 0.9);
      ASSERT_TRUE(tiff);
      EXPECT_EQ(TiffCompression(std::string(tiff.bytes())), std::optional<int>(int(expected)));
      Distance d = DistanceFrom(reference, DecodedPage(tiff.bytes()), Expect::Same);
      // Only 7, TIFF's JPEG, may change pixels; under any other tag the page has to come back
      // exactly.
      EXPECT_LE(d.worst, expected == 7 ? 64 : 0);
      EXPECT_LE(d.mean, expected == 7 ? 3 : 0);
    }
  }
}

// BMP and JPEG data come from the image drawn over white. When that drawing cannot be had (the
// focus, its context, the draw's scratch memory, a JPEG's put-off decode), Cocoa raises and the
// row raises NSExceptionQVX with nothing of the drawing left behind (the fixture checks what
// lives), instead of encoding a blank image as if it had succeeded.
TEST_F(EncodedRows, DrawingThatCannotBeHadRaisesInsteadOfEncodingABlankImage) {
  struct Case {
    const char *file;
    const char *site;
    int nth;
    const char *raised;
  };
  // nth picks which pass through the site fails. The first and second "imaging.surface" hit
  // different steps, and so raise different exceptions.
  const Case cases[] = {
      {"png/basn6a08.png", "appkit.context.alloc", 1, "NSImageCacheException"},
      {"png/basn6a08.png", "appkit.cache.alloc", 1, "NSImageCacheException"},
      {"png/basn6a08.png", "imaging.surface", 1, "NSImageCacheException"},
      {"png/basn6a08.png", "imaging.surface", 2, "NSMallocException"},
      {"png/basn6a08.png", "imaging.pixman.image", 1, "NSMallocException"},
      {"jpeg/hopper.jpg", "imaging.decode.jpeg", 1, "NSMallocException"},
      {"jpeg/hopper.jpg", "imaging.alloc", 1, "NSMallocException"},
  };
  for (const char *row : {"BMPRepresentation as String", "JPEGRepresentation as String"}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message()
                   << row << " of " << c.file << ", " << c.site << " #" << c.nth);
      // A new image for each case, so no drawing or decode kept from an earlier case can let the
      // row bypass the armed site.
      host::Object image =
          host().make_with("NSImageQVX", "Constructor(data as string)", CorpusFileBytes(c.file));
      const std::size_t depth = objc::pool_depth();
      // Armed after the image is made, so that its construction doesn't use up the count, and
      // disarmed before the checks, which call the host again.
      qvx_fault_arm(c.site, c.nth, 0);
      host::String data = host().call<host::String>(image, row);
      qvx_fault_disarm_all();
      EXPECT_FALSE(data);
      EXPECT_TRUE(TookCocoaException(c.raised));
      EXPECT_EQ(objc::send<id>(objc::cls<"NSGraphicsContext">(), objc::sel<"currentContext">()),
                nullptr)
          << "no focus is left";
      EXPECT_EQ(objc::pool_depth(), depth);
      // The same image is asked again with no fault armed: a failed drawing must not leave it
      // unable to encode.
      EXPECT_TRUE(host().call<host::String>(image, row)) << "the next call draws";
    }
  }
}

// -1 is never passed by the test, so it shows when the replacement was not reached.
float received_factor = -1;
// The parameter is float, as the replaced method is expected to take it; a caller passing a double
// would not arrive as 0.3f.
id RecordFactor(id, SEL, float factor) {
  received_factor = factor;
  return nullptr;
}

TEST_F(EncodedRows, TheCompressionFactorArrivesInSinglePrecision) {
  host::Object image =
      host().make_with("NSImageQVX", "Constructor(width as double, height as double)", 4.0, 4.0);
  host::String none;
  {
    // The replacement lives for this block only, around the one call that needs it.
    ReplacedMethod record(objc::cls<"NSImage">(),
                          objc::sel<"JPEGRepresentationWithCompressionFactorQVX:">(),
                          reinterpret_cast<IMP>(RecordFactor));
    none = host().call<host::String>(
        image, "JPEGRepresentationWithCompressionFactor(factor as double) as String", 0.3);
  }
  // Compared with 0.3f, since the double 0.3 is a different number and would not be equal.
  EXPECT_EQ(received_factor, 0.3f);
  EXPECT_FALSE(none) << "nil data is the empty string";
}

}  // namespace
}  // namespace qvxtest

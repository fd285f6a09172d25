// What each encoded-data row holds at its peak, as a host program drives it: an image made
// from a camera-like JPEG photo, then one row. The pixel engine counts the bytes of every
// block it gives out (decoded bitmaps, drawings, encoded files); the host string of the result
// is made while the row's objects still live in the pool, so the road's peak is the larger of
// the engine's own peak and what it holds at the end plus the result. Each road stays within
// five times the photo's bitmap at 4 bytes a pixel; holding every copy at once (the drawing,
// its TIFF data, a bitmap decoded from that, the file and the result) goes over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/codecs.hpp"
#include "imaging/pixel_memory.hpp"
#include "made_photos.hpp"
#include "objc/runtime.h"
#include "plugin_fixture.hpp"

namespace qvxtest {
namespace {

constexpr int kWidth = 1920, kHeight = 1280;
constexpr double kBitmapBytes = double(kWidth) * kHeight * 4;
constexpr double kBudget = 5.0;

// The photo as a JPEG file of quality 0.9, as cameras write them.
host::String PhotoJpeg() {
  const Bytes rgba = PhotoLikeRgba(kWidth, kHeight);
  imaging::Bitmap rgb;
  EXPECT_TRUE(imaging::allocate(rgb, kWidth, kHeight, 8, 3, false, imaging::ColorModel::RGB));
  for (std::size_t i = 0, n = std::size_t(kWidth) * kHeight; i < n; ++i) {
    std::memcpy(rgb.pixels.get() + 3 * i, rgba.data() + 4 * i, 3);
  }
  imaging::EncodeOptions options;
  options.quality = 0.9f;
  imaging::EncodedBytes jpeg;
  EXPECT_TRUE(imaging::encode(imaging::Format::JPEG, rgb, options, jpeg));
  return host::String::bytes(jpeg.data(), jpeg.size());
}

struct Road {
  const char *what;
  const char *row;
  int32_t compression = 0;  // the TIFF rows' code; 0 for the other rows
  double factor = 0;        // the factor rows' factor
};

using RoadMemory = PluginTest;

TEST_F(RoadMemory, EveryEncodedDataRowStaysWithinFiveBitmapsAtItsPeak) {
  const host::String jpeg = PhotoJpeg();
  const char *kTiffRow =
      "TIFFRepresentationUsingCompression(comp as integer, factor as double) as String";
  const Road roads[] = {
      {"PNG", "PNGRepresentation as String"},
      {"GIF", "GIFRepresentation as String"},
      {"BMP", "BMPRepresentation as String"},
      {"JPEG", "JPEGRepresentation as String"},
      {"JPEG at 0.75", "JPEGRepresentationWithCompressionFactor(factor as double) as String", 0,
       0.75},
      {"TIFF", "TIFFRepresentation as String"},
      {"TIFF with LZW", kTiffRow, 5, 1.0},
      {"TIFF with JPEG", kTiffRow, 6, 0.75},
  };
  for (const Road &road : roads) {
    SCOPED_TRACE(road.what);
    void *pool = objc_autoreleasePoolPush();
    const std::size_t base = imaging::pixel_memory_use().held;
    imaging::reset_pixel_memory_peak();
    host::String data;
    {
      host::Object image = host().make_with("NSImageQVX", "Constructor(data as string)", jpeg);
      if (road.compression != 0) {
        data = host().call<host::String>(image, road.row, road.compression, road.factor);
      } else if (road.factor != 0) {
        data = host().call<host::String>(image, road.row, road.factor);
      } else {
        data = host().call<host::String>(image, road.row);
      }
      ASSERT_TRUE(data);
      ASSERT_FALSE(data.bytes().empty());
      const imaging::PixelMemoryUse use = imaging::pixel_memory_use();
      const double peak =
          std::max(double(use.peak - base), double(use.held - base) + double(data.bytes().size()));
      EXPECT_LE(peak / kBitmapBytes, kBudget) << "bitmaps held at the peak";
    }
    objc_autoreleasePoolPop(pool);
  }
}

}  // namespace
}  // namespace qvxtest

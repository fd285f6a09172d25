// The image corpus through NSImage: every row of the manifest that decodes gives an image whose
// first representation has the listed pixel size (turned for the files whose orientation swaps
// width and height, unless orientation is ignored), every row that must fail gives nil, and
// +[NSImageRep canInitWithData:] agrees with what the initialisers do, on every row.
#include <gtest/gtest.h>

#include "AppKit/RepresentationPixels.hpp"
#include "appkit_test_support.hpp"
#include "objc/debug.hpp"

namespace {

using appkit_test::ManifestRow;

struct Loaded {
  bool made = false;
  std::string width, height;  // of the first representation
};

Loaded Load(SEL init, id data) {
  std::size_t live = appkit_test::LiveImages();
  id image = appkit_test::NewImageWith(init, data);
  Loaded loaded;
  if (image == nullptr) {
    EXPECT_EQ(appkit_test::LiveImages(), live) << "a refused image is released";
    return loaded;
  }
  std::vector<id> reps = appkit_test::RepresentationsOf(image);
  loaded.made = !reps.empty();
  if (loaded.made) {
    loaded.width = std::to_string(appkit_test::PixelsWide(reps[0]));
    loaded.height = std::to_string(appkit_test::PixelsHigh(reps[0]));
    imaging::Bitmap pixels;  // JPEG pixels are decoded only now
    EXPECT_TRUE(appkit::RepresentationPixels(reps[0], pixels));
    EXPECT_EQ(std::to_string(pixels.width), loaded.width);
    EXPECT_EQ(std::to_string(pixels.height), loaded.height);
  }
  objc_release(image);
  return loaded;
}

void CheckRow(const ManifestRow &row) {
  SCOPED_TRACE(row.path);
  void *pool = objc_autoreleasePoolPush();
  id data = appkit_test::DataOf(appkit_test::FileBytes(appkit_test::CorpusDir() + "/" + row.path));
  const bool can_init =
      objc::send<BOOL>(objc::cls<"NSImageRep">(), objc::sel<"canInitWithData:">(), data) != NO;
  const Loaded oriented = Load(objc::sel<"initWithData:">(), data);
  const Loaded stored = Load(objc::sel<"initWithDataIgnoringOrientation:">(), data);
  EXPECT_EQ(can_init, oriented.made);
  EXPECT_EQ(stored.made, oriented.made);
  if (row.expected == "decodes") {
    ASSERT_TRUE(oriented.made);
    qvxtest::ExpectManifestSizes(row,
                                 {oriented.width, oriented.height, stored.width, stored.height});
  } else if (row.expected == "must-fail") {
    EXPECT_FALSE(oriented.made);
    EXPECT_FALSE(can_init);
  }
  objc_autoreleasePoolPop(pool);
}

class ImageCorpus : public LeakCheckedTest, public testing::WithParamInterface<std::string> {};

// One test per format, so that CTest can run the formats side by side.
TEST_P(ImageCorpus, EveryManifestRowLoadsOrIsRefusedAsExpected) {
  const std::vector<ManifestRow> rows = appkit_test::ReadManifest();
  ASSERT_FALSE(rows.empty()) << "no manifest under " << appkit_test::CorpusDir();
  for (const ManifestRow &row : rows) {
    if (row.format == GetParam()) CheckRow(row);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageCorpus,
                         testing::Values("PNG", "JPEG", "GIF", "TIFF", "BMP"));

}  // namespace

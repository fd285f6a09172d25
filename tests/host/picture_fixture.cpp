/*
 * Resets the host's switches around each picture test and then checks that no object, world,
 * context or colour space is left, so a test must drop its handles before it ends.
 */
#include "picture_fixture.hpp"

#include "CoreGraphics/ContextSurface.hpp"

void PictureTest::SetUp() {
  host.answer_all_entries();
  host::refuse_picture_masks(false);
}

void PictureTest::TearDown() {
  host.answer_all_entries();
  host::refuse_picture_masks(false);
  EXPECT_EQ(host.counts(), host::Counts{}) << host.counts().describe();
  EXPECT_EQ(host::live_pictures(), 0u);
  EXPECT_EQ(qd::live_gworlds(), 0u);
  EXPECT_EQ(cg::live_contexts(), 0u);
  EXPECT_EQ(cg::live_color_spaces(), 0u);
}

host::PictureRows PictureTest::rows_of(REALpicture picture) {
  std::optional<host::PictureRows> rows = host::picture_rows(picture);
  EXPECT_TRUE(rows.has_value()) << "no pixels";
  return rows.value_or(host::PictureRows{});
}

TestWorld::TestWorld(short depth, short width, short height) {
  // A Rect is ordered top, left, bottom, right, so height comes before width.
  const Rect bounds{0, 0, height, width};
  EXPECT_EQ(NewGWorld(&world_, depth, &bounds, nullptr, nullptr, 0), noErr);
}

unsigned char *TestWorld::pixel(int x, int y) const {
  PixMapHandle pm = GetGWorldPixMap(world_);
  // Steps by row bytes because rows may be padded: at depth 16, pixel (1, 2) lies two rows and 2
  // bytes in.
  return reinterpret_cast<unsigned char *>(GetPixBaseAddr(pm)) + y * GetPixRowBytes(pm) +
         x * (GetPixDepth(pm) / 8);
}

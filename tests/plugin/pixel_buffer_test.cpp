// Picture locks, offscreen buffers and masks over the host's pictures and QuickDraw worlds.
#include <gtest/gtest.h>

#include <cstring>

#include "QuickDraw/WorldPixels.hpp"
#include "family/host_entries.h"
#include "host/pictures.hpp"
#include "picture/pixel_buffer.h"
#include "picture_bridge_fixture.hpp"

namespace qvxtest {
namespace {

using host::Picture;
using host::PictureKind;
using host::PictureOptions;
using host::PictureRows;

// The comparison covers the raw bytes, padding included, so it holds only for a record that was
// cleared as a whole.
bool AllZero(const PixelBuffer &buffer) {
  static const PixelBuffer zero{};
  return std::memcmp(&buffer, &zero, sizeof buffer) == 0;
}

// The 32-bit pixel at (x, y) of a locked buffer, as the word 0xAARRGGBB of its memory order.
uint32_t PixelAt(const PixelBuffer &buffer, int32_t x, int32_t y) {
  // Rows are stepped by rowBytes, which is larger than four times the width where a world pads its
  // rows.
  const uint8_t *p = buffer.baseAddr + y * buffer.rowBytes + 4 * x;
  // Putting the word together byte by byte gives the same result on any processor. The casts come
  // before the shifts because a byte promoted to int would overflow when a value of 128 or more is
  // shifted by 24.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Red grows by 20 a column and green by 30 a row, so a wrong row or column shows as a wrong
// colour. Pixel (4, 2) has red 80 and green 60. The sums stay within a byte up to column 12 and
// row 8.
PictureRows Gradient(int32_t width, int32_t height) {
  PictureRows rows = PictureRows::filled(width, height, 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x)
      rows.at(x, y) = 0xFF000000u | (x * 20) << 16 | (y * 30) << 8;
  }
  return rows;
}

// References on a picture that the test does not hold itself.
int32_t ReferencesOf(REALpicture picture) { return Picture::retain(picture).references() - 1; }

class PixelBufferTest : public PictureBridgeTest {
 protected:
  // The base class keeps a count of the same name, but it is private there, so tests that compare
  // it midway need their own.
  std::size_t worlds_ = qd::live_gworlds();
};

TEST_F(PixelBufferTest, DepthThirtyTwoWorldPictureIsLockedInPlace) {
  Picture picture = host::make_picture(Gradient(5, 3));
  PixelBuffer buffer;
  ASSERT_TRUE(LockPicturePixels(buffer, picture.get(), true));
  // For a lock in place both fields name the caller's picture. For a redrawn one both name the
  // copy.
  EXPECT_EQ(buffer.heldPicture, picture.get());
  EXPECT_EQ(buffer.describedPicture, picture.get());
  EXPECT_EQ(buffer.width, 5);
  EXPECT_EQ(buffer.height, 3);
  EXPECT_GT(buffer.rowBytes, 4 * 5) << "worlds pad their rows";
  // The lock adds a reference as well as a description lock, so the picture cannot go away while
  // its memory is in use.
  EXPECT_EQ(picture.references(), 2);
  EXPECT_EQ(host::description_locks(picture.get()), 1);
  EXPECT_EQ(PixelAt(buffer, 4, 2), 0xFF000000u | 80 << 16 | 60 << 8);
  UnlockPicturePixels(buffer);
  EXPECT_EQ(picture.references(), 1);
  EXPECT_EQ(host::description_locks(picture.get()), 0);
  UnlockPicturePixels(buffer);  // a second unlock does nothing
  EXPECT_EQ(picture.references(), 1);
}

TEST_F(PixelBufferTest, OtherPicturesAreRedrawnIntoA32BitCopy) {
  // The last kind is 32 bits deep and is redrawn all the same: depth alone does not allow a lock
  // in place, the picture must also be a world.
  const PictureOptions kinds[] = {{PictureKind::World, 16, true},
                                  {PictureKind::World, 8, true},
                                  {PictureKind::Bitmap, 32, true}};
  for (const PictureOptions &options : kinds) {
    SCOPED_TRACE(options.depth);
    Picture picture = host::make_picture(PictureRows::filled(4, 2, 0xFF808080u), options);
    ASSERT_TRUE(picture);
    // Read after the original is made, so the single extra picture seen under the lock is the
    // copy.
    std::size_t pictures = host::live_pictures();
    PixelBuffer buffer;
    ASSERT_TRUE(LockPicturePixels(buffer, picture.get(), true));
    EXPECT_NE(buffer.heldPicture, picture.get());
    EXPECT_EQ(buffer.describedPicture, buffer.heldPicture);
    EXPECT_EQ(ReferencesOf(buffer.heldPicture), 1) << "the lock holds the only reference";
    EXPECT_EQ(picture.references(), 1) << "the original is not held";
    EXPECT_EQ(host::description_locks(picture.get()), 0) << "the original is not kept locked";
    EXPECT_EQ(buffer.width, 4);
    EXPECT_EQ(buffer.height, 2);
    EXPECT_EQ(host::live_pictures(), pictures + 1);
    UnlockPicturePixels(buffer);
    EXPECT_EQ(host::live_pictures(), pictures) << "the unlock drops the copy's last reference";
  }
}

TEST_F(PixelBufferTest, LockingTwiceHoldsTwiceAndEachUnlockGivesBackItsOwn) {
  Picture picture = host::make_picture(Gradient(3, 2));
  PixelBuffer first, second;
  ASSERT_TRUE(LockPicturePixels(first, picture.get(), true));
  ASSERT_TRUE(LockPicturePixels(second, picture.get(), true));
  EXPECT_EQ(first.baseAddr, second.baseAddr) << "both in place";
  EXPECT_EQ(picture.references(), 3);
  EXPECT_EQ(host::description_locks(picture.get()), 2);
  // The world's pixels are locked once for each record, in step with the description locks.
  // Unlocking one record must not unlock the memory the other still points to.
  EXPECT_EQ(qd::lock_depth(first.lock.pixMap), 2);
  UnlockPicturePixels(first);
  UnlockPicturePixels(first);
  EXPECT_EQ(picture.references(), 2) << "a second unlock of the same record does nothing";
  EXPECT_EQ(host::description_locks(picture.get()), 1);
  // The first record is used only for its pixMap here, which stays in it after the unlock. The
  // handle is still good because the picture is alive.
  EXPECT_EQ(qd::lock_depth(first.lock.pixMap), 1);
  UnlockPicturePixels(second);
  EXPECT_EQ(picture.references(), 1);
  EXPECT_EQ(host::description_locks(picture.get()), 0);
  EXPECT_EQ(qd::lock_depth(first.lock.pixMap), 0);

  // Each lock of a picture of another depth redraws a copy of its own.
  Picture deep = host::make_picture(Gradient(3, 2), {PictureKind::World, 16, true});
  ASSERT_TRUE(LockPicturePixels(first, deep.get(), true));
  ASSERT_TRUE(LockPicturePixels(second, deep.get(), true));
  EXPECT_NE(first.heldPicture, second.heldPicture);
  EXPECT_EQ(deep.references(), 1);
  // Read while both copies exist, so two fewer afterwards means each record let go of its own.
  std::size_t pictures = host::live_pictures();
  UnlockPicturePixels(first);
  UnlockPicturePixels(second);
  EXPECT_EQ(host::live_pictures(), pictures - 2);
}

TEST_F(PixelBufferTest, LocksThatCannotBeMade) {
  PixelBuffer buffer;
  EXPECT_FALSE(LockPicturePixels(buffer, nullptr, true));
  // A failed lock leaves the record cleared, not untouched. That is what lets a caller unlock it
  // whatever the result was.
  EXPECT_TRUE(AllZero(buffer));
  UnlockPicturePixels(buffer);  // a record that holds nothing gives nothing back
  EXPECT_EQ(PictureWidth(nullptr), 0);
  EXPECT_EQ(PictureHeight(nullptr), 0);
  EXPECT_EQ(RedrawAs32BitPicture(nullptr, 2, 2), nullptr);

  Picture deep =
      host::make_picture(PictureRows::filled(2, 2, 0xFF000000u), {PictureKind::World, 16, true});
  // With false as the last argument a picture that would need redrawing is refused. The same kind
  // of picture locks when the argument is true.
  EXPECT_FALSE(LockPicturePixels(buffer, deep.get(), false));
  EXPECT_EQ(host::description_locks(deep.get()), 0);

  // A picture whose Width cannot be read cannot be redrawn.
  Picture unsized =
      host::make_picture(PictureRows::filled(2, 2, 0xFF000000u), {PictureKind::Bitmap, 32, false});
  // A width that cannot be read counts as 0, and a redraw refuses an empty size.
  EXPECT_EQ(PictureWidth(unsized.get()), 0);
  EXPECT_FALSE(LockPicturePixels(buffer, unsized.get(), true));
  EXPECT_EQ(host::description_locks(unsized.get()), 0);
}

TEST_F(PixelBufferTest, RedrawWithoutAGraphicsObjectGivesTheUndrawnCopy) {
  Picture picture =
      host::make_picture(PictureRows::filled(3, 3, 0xFF000000u), {PictureKind::World, 8, true});
  // With this entry answered by nil, the copy is made but there is nothing to draw the original
  // with.
  host().answer_nil_for({"pluginPictureGraphicsGetter"});
  rb::SetResolver(host().resolver());
  Picture copy = Picture::adopt(RedrawAs32BitPicture(picture.get(), 3, 3));
  // The entries are put back before the first ASSERT, which would otherwise leave the test early
  // with one of them still missing.
  host().answer_all_entries();
  rb::SetResolver(host().resolver());
  ASSERT_TRUE(copy);
  // The undrawn copy is only expected to be the same all over. No particular colour is asked for.
  EXPECT_EQ(host::picture_rows(copy.get())->at(1, 1), host::picture_rows(copy.get())->at(0, 0));
  // A width of 0 is refused before any question of drawing arises.
  EXPECT_EQ(RedrawAs32BitPicture(picture.get(), 0, 3), nullptr);
}

TEST_F(PixelBufferTest, OffscreenBuffersAndMasksFromAlpha) {
  PixelBuffer buffer;
  EXPECT_FALSE(NewOffscreenBuffer(buffer, 0, 4));
  EXPECT_FALSE(NewOffscreenBuffer(buffer, 4, -1));
  EXPECT_FALSE(NewOffscreenBuffer(buffer, 32768, 1)) << "beyond a world's 16-bit bounds";
  // Cut to 16 bits, 65537 would become 1 and look like a valid height, so the range has to be
  // checked on the full number.
  EXPECT_FALSE(NewOffscreenBuffer(buffer, 1, 65537));
  // None of the refused sizes may have made a world.
  EXPECT_EQ(qd::live_gworlds(), worlds_);

  ASSERT_TRUE(NewOffscreenBuffer(buffer, 3, 1));
  const uint8_t alphas[] = {255, 0, 128};
  // Alpha is the first of a pixel's four bytes. The other three play no part in the mask.
  for (int x = 0; x < 3; ++x) buffer.baseAddr[4 * x] = alphas[x];
  GWorldPtr world = buffer.offscreen.gWorld;
  // The mask is made first, while the buffer still has its world. Nothing else in the test
  // disposes of that world, so turning the buffer into a picture must settle it, or the count in
  // TearDown would fail.
  Picture mask = Picture::adopt(MaskPictureFromAlpha(world));
  Picture picture = Picture::adopt(PictureFromOffscreenBuffer(buffer));
  ASSERT_TRUE(mask);
  ASSERT_TRUE(picture);
  PictureRows grey = *host::picture_rows(mask.get());
  // Each grey is 255 minus alpha: 255 gives black, 0 gives white and 128 gives 127, which is 0x7F.
  // The top byte of the word stays 0.
  EXPECT_EQ(grey.at(0, 0), 0x00000000u);
  EXPECT_EQ(grey.at(1, 0), 0x00FFFFFFu);
  EXPECT_EQ(grey.at(2, 0), 0x007F7F7Fu);
}

TEST_F(PixelBufferTest, AttachingMasks) {
  Picture picture = host::make_picture(PictureRows::filled(2, 2, 0xFFFF0000u));
  Picture mask = host::make_picture(PictureRows::filled(2, 2, 0xFFFFFFFFu));
  EXPECT_FALSE(AttachMaskToPicture(nullptr, mask.get(), 2, 2));
  // No mask is a success with nothing to do, while no picture is a failure.
  EXPECT_TRUE(AttachMaskToPicture(picture.get(), nullptr, 2, 2));
  EXPECT_FALSE(host::mask_rows(picture.get()).has_value()) << "a nil mask calls no host entry";
  ASSERT_TRUE(AttachMaskToPicture(picture.get(), mask.get(), 2, 2));
  // The top byte is left out of the comparison, since only the three colour bytes carry the mask.
  EXPECT_EQ(host::mask_rows(picture.get())->at(1, 1) & 0x00FFFFFFu, 0x00FFFFFFu);

  // From here on the host gives no mask, so attaching must report false. The fixture's TearDown
  // turns this off again for the next test.
  host::refuse_picture_masks(true);
  Picture other = host::make_picture(PictureRows::filled(2, 2, 0xFFFF0000u));
  EXPECT_FALSE(AttachMaskToPicture(other.get(), mask.get(), 2, 2));
}

}  // namespace
}  // namespace qvxtest

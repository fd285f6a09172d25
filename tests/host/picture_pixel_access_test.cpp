// Host pictures as the image plug-in reaches their pixels: a depth-32 world locked in place,
// any other picture redrawn once into a 32-bit copy through newPicture, its graphics and
// DrawPicture, offscreen worlds handed over as pictures, masks derived from alpha and
// attached, and a render buffer drawn through a bitmap context.
#include <cstring>

#include "CoreGraphics/CoreGraphics.h"
#include "fault/fault.h"
#include "picture_fixture.hpp"
#include "picture_steps.hpp"

namespace {

// Four distinct colours a row, each row another shade.
host::PictureRows pattern(int32_t width, int32_t height) {
  host::PictureRows rows = host::PictureRows::filled(width, height, 0);
  const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  for (int32_t y = 0; y < height; ++y) {
    // The subtraction may borrow from the next channel: on row 1 red 0xFFFF0000 becomes
    // 0xFFFEFFF8. Alpha stays 0xFF for the few rows used here, and the colours repeat from column
    // 4 on.
    for (int32_t x = 0; x < width; ++x) rows.at(x, y) = colours[x % 4] - uint32_t(8 * y);
  }
  return rows;
}

// The 32-bit pixels a lock holds, read as the plug-in reads them: rows rowBytes apart.
host::PictureRows locked_rows(const steps::PixelLock &lock) {
  host::PictureRows rows = host::PictureRows::filled(lock.width, lock.height, 0);
  for (int32_t y = 0; y < lock.height; ++y) {
    const unsigned char *row = lock.base + y * lock.row_bytes;
    for (int32_t x = 0; x < lock.width; ++x) {
      const unsigned char *p = row + 4 * x;
      // Puts the word together byte by byte, so the result does not depend on the byte order of
      // the machine: FF 01 02 03 gives 0xFF010203.
      rows.at(x, y) = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
  }
  return rows;
}

TEST_F(PictureTest, ADepth32WorldPictureIsLockedInPlace) {
  host::Picture picture = picture_of(pattern(5, 3), host::PictureKind::World);
  steps::PixelLock lock;
  ASSERT_TRUE(steps::lock_pixels(lock, picture.get()));
  EXPECT_EQ(lock.held, picture.get()) << "no copy";
  EXPECT_EQ(lock.width, 5);
  EXPECT_EQ(lock.height, 3);
  // Five pixels take 20 bytes, yet the rows lie further apart. A reader that stepped by width
  // times 4 would drift into the padding from the second row on.
  EXPECT_GT(lock.row_bytes, 4 * 5) << "rows are padded";
  auto *world = static_cast<GWorldPtr>(lock.description.data);
  EXPECT_EQ(lock.base, reinterpret_cast<unsigned char *>(GetPixBaseAddr(GetGWorldPixMap(world))));
  EXPECT_EQ(locked_rows(lock), pattern(5, 3));
  // A lock in place holds three things at once: one description lock, one pixel lock and one
  // reference on top of the test's own. The checks after the unlock look for all three to be
  // returned.
  EXPECT_EQ(host::description_locks(picture.get()), 1);
  EXPECT_EQ(qd::lock_depth(lock.pixmap), 1);
  EXPECT_EQ(picture.references(), 2);
  steps::unlock_pixels(lock);
  // The second call must do nothing. The first one cleared the described and held pointers, and
  // without that the reference would be released twice.
  steps::unlock_pixels(lock);
  EXPECT_EQ(host::description_locks(picture.get()), 0);
  EXPECT_EQ(qd::lock_depth(GetGWorldPixMap(world)), 0);
  EXPECT_EQ(picture.references(), 1);
}

struct RedrawCase {
  const char *what;
  host::PictureKind kind;
  int32_t depth;
};

const RedrawCase kRedrawn[] = {
    {"depth 16", host::PictureKind::World, 16},
    {"depth 8", host::PictureKind::World, 8},
    {"no world", host::PictureKind::Bitmap, 32},
};

TEST_F(PictureTest, OtherPicturesAreRedrawnIntoA32BitCopyThatTheLockHolds) {
  for (const RedrawCase &c : kRedrawn) {
    SCOPED_TRACE(c.what);
    host::Picture picture = picture_of(pattern(6, 2), c.kind, c.depth);
    ASSERT_TRUE(picture);
    // Depths 16 and 8 cannot keep the pattern's exact colours, so the copy is compared with what
    // the picture really stores and not with pattern(6, 2).
    host::PictureRows expected = rows_of(picture.get());  // as the picture's depth keeps them
    steps::PixelLock lock;
    ASSERT_TRUE(steps::lock_pixels(lock, picture.get()));
    EXPECT_NE(lock.held, picture.get());
    // Both pointers name the copy, so unlocking touches the copy alone and the original needs
    // nothing more from the caller.
    EXPECT_EQ(lock.described, lock.held);
    EXPECT_EQ(GetPixDepth(lock.pixmap), 32);
    EXPECT_EQ(lock.width, 6);
    EXPECT_EQ(lock.height, 2);
    EXPECT_EQ(locked_rows(lock), expected);
    EXPECT_EQ(host::description_locks(picture.get()), 0) << "the original is unlocked again";
    EXPECT_EQ(host::live_pictures(), 2u);
    EXPECT_EQ(host.counts().objects.count("Graphics"), 0u) << "the graphics object is gone";
    steps::unlock_pixels(lock);
    EXPECT_EQ(host::live_pictures(), 1u) << "the unlock drops the copy's last reference";
  }
}

TEST_F(PictureTest, RedrawNotAllowedFailsWithTheDescriptionUnlockedAgain) {
  host::Picture picture = host::Picture::adopt(new_picture(3, 3, 16));
  steps::PixelLock lock;
  // Depth 16 cannot be locked in place, and with redrawing forbidden there is no other way left.
  // The failed call has to return its description lock itself, as the caller gets an empty record.
  EXPECT_FALSE(steps::lock_pixels(lock, picture.get(), false));
  EXPECT_EQ(host::description_locks(picture.get()), 0);
  EXPECT_EQ(lock.described, nullptr);
  EXPECT_EQ(lock.held, nullptr);
  EXPECT_EQ(picture.references(), 1);
}

TEST_F(PictureTest, APictureWithoutWidthAndHeightIsLockedOnlyInPlace) {
  host::Picture in_place = picture_of(pattern(2, 2), host::PictureKind::World, 32, false);
  // These two need a redraw, which takes its size from the Width and Height properties. They
  // cannot be read here, so the size comes out as 0 and no copy is tried, while the lock in place
  // uses the description's size.
  host::Picture deep16 = picture_of(pattern(2, 2), host::PictureKind::World, 16, false);
  host::Picture bitmap = picture_of(pattern(2, 2), host::PictureKind::Bitmap, 32, false);
  steps::PixelLock lock;
  EXPECT_TRUE(steps::lock_pixels(lock, in_place.get()));
  steps::unlock_pixels(lock);
  EXPECT_FALSE(steps::lock_pixels(lock, deep16.get())) << "no size to redraw it at";
  EXPECT_FALSE(steps::lock_pixels(lock, bitmap.get()));
  EXPECT_EQ(host::live_pictures(), 3u) << "no copy was made";
}

TEST_F(PictureTest, ANilPictureGivesAnEmptyLock) {
  steps::PixelLock lock;
  // The stale width shows that the record is reset even when the call fails at once, so nothing
  // from an earlier lock can be mistaken for a result.
  lock.width = 9;
  EXPECT_FALSE(steps::lock_pixels(lock, nullptr));
  EXPECT_EQ(lock.width, 0);
  EXPECT_EQ(lock.base, nullptr);
}

TEST_F(PictureTest, PixelsThatWillNotLockAreRedrawnInstead) {
  host::Picture picture = picture_of(pattern(3, 2), host::PictureKind::World);
  // The fault is used up by the original's pixmap. The copy's pixmap then locks normally, which is
  // why the call as a whole succeeds.
  qvx_fault_arm("qd.lockpixels", 1, 0);
  steps::PixelLock lock;
  ASSERT_TRUE(steps::lock_pixels(lock, picture.get()));
  EXPECT_NE(lock.held, picture.get());
  EXPECT_EQ(locked_rows(lock), pattern(3, 2));
  REALpictureDescription d;
  lock_description(picture.get(), &d);
  // A lock that failed must not be balanced by an unlock, so the original's depth is still 0.
  EXPECT_EQ(qd::lock_depth(GetGWorldPixMap(static_cast<GWorldPtr>(d.data))), 0);
  unlock_description(picture.get());
  steps::unlock_pixels(lock);
}

TEST_F(PictureTest, ARedrawWithoutGraphicsGivesTheNewPictureUndrawn) {
  host::Picture picture = picture_of(pattern(3, 2), host::PictureKind::World, 16);
  host.answer_nil_for({"pluginPictureGraphicsGetter"});
  host::Picture copy = host::Picture::adopt(steps::redraw_as_32(picture.get(), 3, 2));
  ASSERT_TRUE(copy);
  // The white is that of a fresh picture: the copy is returned even though nothing could be drawn
  // into it, and the caller cannot tell this from the pointer.
  EXPECT_EQ(rows_of(copy.get()), host::PictureRows::filled(3, 2, kWhite));
}

TEST_F(PictureTest, ALockFailsWhenNoCopyCanBeMade) {
  host::Picture picture = picture_of(pattern(3, 2), host::PictureKind::World, 8);
  steps::PixelLock lock;
  // The two attempts fail in different ways: first newPicture runs and cannot allocate, then the
  // entry itself is missing. The picture is made before the fault is armed so that it does not use
  // it up.
  qvx_fault_arm("host.picture.alloc", 1, 0);
  EXPECT_FALSE(steps::lock_pixels(lock, picture.get()));
  host.answer_nil_for({"newPicture"});
  EXPECT_FALSE(steps::lock_pixels(lock, picture.get()));
  EXPECT_EQ(host::live_pictures(), 1u);
}

// NewOffscreenBuffer, then PictureFromOffscreenBuffer: the world goes to the host.
TEST_F(PictureTest, AnOffscreenWorldHandedOverBecomesAPictureOwningIt) {
  TestWorld world(32, 4, 3);
  PixMapHandle pm = GetGWorldPixMap(world.get());
  ASSERT_TRUE(LockPixels(pm));
  std::memcpy(world.pixel(3, 2), "\xFF\x01\x02\x03", 4);
  UnlockPixels(pm);
  // Ownership leaves the test in the argument itself. That suits the keep flag, since the host
  // disposes of a kept world even when it makes no picture.
  host::Picture picture = host::Picture::adopt(picture_from_world(world.give_away(), true));
  ASSERT_TRUE(picture);
  host::PictureRows rows = rows_of(picture.get());
  EXPECT_EQ(rows.at(3, 2), 0xFF010203u);
  // Untouched pixels of a plain world are zero, alpha included, unlike the white that newPicture
  // fills in.
  EXPECT_EQ(rows.at(0, 0), 0u);
}

// MaskPictureFromAlpha over alphas 255, 0 and 128, then AttachMaskToPicture and a draw that
// uses the attached mask.
TEST_F(PictureTest, AMaskFromAlphaAttachedToAPictureMasksItsDrawing) {
  TestWorld colours(32, 3, 1), grey(32, 3, 1);
  const unsigned char alphas[] = {255, 0, 128};
  for (int x = 0; x < 3; ++x) {
    std::memcpy(colours.pixel(x, 0), "\x00\x00\x00\xFF", 4);  // blue
    colours.pixel(x, 0)[0] = alphas[x];
    // A mask is the inverse of alpha: 255 gives 0 (black, opaque), 0 gives 255 (white,
    // transparent) and 128 gives 127, the 0x7F looked for below.
    unsigned char level = 255 - alphas[x];
    const unsigned char grey_pixel[] = {0, level, level, level};
    std::memcpy(grey.pixel(x, 0), grey_pixel, 4);
  }
  host::Picture mask = host::Picture::adopt(picture_from_world(grey.give_away(), true));
  // The colours are copied, so that world stays with its fixture object, while the grey world was
  // handed over for good.
  host::Picture picture = host::Picture::adopt(picture_from_world(colours.get(), false));
  ASSERT_TRUE(steps::attach_mask(picture.get(), mask.get(), 3, 1));
  std::optional<host::PictureRows> attached = host::mask_rows(picture.get());
  ASSERT_TRUE(attached);
  // The top byte is masked off because the comparison is about the grey level alone.
  EXPECT_EQ(attached->at(0, 0) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(attached->at(1, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(attached->at(2, 0) & 0xFFFFFF, 0x7F7F7Fu);

  host::Picture red =
      picture_of(host::PictureRows::filled(3, 1, 0xFFFF0000), host::PictureKind::World);
  REALgraphics graphics = graphics_of(red.get());
  steps::draw_picture(graphics, picture.get(), 0, 0, 3, 1, 0, 0, 3, 1);
  unlock_object(reinterpret_cast<REALobject>(graphics));
  host::PictureRows drawn = rows_of(red.get());
  EXPECT_EQ(drawn.at(0, 0) & 0xFFFFFF, 0x0000FFu) << "opaque";
  EXPECT_EQ(drawn.at(1, 0) & 0xFFFFFF, 0xFF0000u) << "transparent";
  // A mask level of 127 splits the two colours into about 127 and 128 parts of 255, so a
  // difference of 1 is accepted for rounding.
  EXPECT_NEAR(int(drawn.at(2, 0) >> 16 & 0xFF), 128, 1) << "half: red shows through";
  EXPECT_NEAR(int(drawn.at(2, 0) & 0xFF), 128, 1);
  EXPECT_TRUE(steps::attach_mask(picture.get(), nullptr, 3, 1)) << "no mask, nothing to do";
}

TEST_F(PictureTest, AttachingAMaskFailsWhenTheHostGivesNone) {
  host::Picture picture = host::Picture::adopt(new_picture(2, 2, 32));
  host::Picture mask = host::Picture::adopt(new_picture(2, 2, 32));
  host::refuse_picture_masks(true);
  EXPECT_FALSE(steps::attach_mask(picture.get(), mask.get(), 2, 2));
  host::refuse_picture_masks(false);
  // Masks are given again here so that the attempt gets as far as asking for the mask's graphics.
  // It then fails with the mask already made, and the reference to it must still be released.
  host.answer_nil_for({"pluginPictureGraphicsGetter"});
  EXPECT_FALSE(steps::attach_mask(picture.get(), mask.get(), 2, 2));
}

// The render buffer of CopyPicture: a bitmap context over a depth-32 world's own pixels, then
// a picture built from the world, which the caller disposes of.
TEST_F(PictureTest, ARenderBufferDrawnThroughABitmapContextBecomesAnUprightPicture) {
  TestWorld world(32, 6, 4);
  PixMapHandle pm = GetGWorldPixMap(world.get());
  ASSERT_TRUE(LockPixels(pm));
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  // The context draws straight into the world's memory, so it needs the world's own row bytes, and
  // the pixels must stay locked for as long as the context lives.
  CGContextRef context = CGBitmapContextCreate(GetPixBaseAddr(pm), 6, 4, 8, GetPixRowBytes(pm),
                                               space, kCGImageAlphaPremultipliedFirst);
  ASSERT_NE(context, nullptr);
  CGContextSetRGBFillColor(context, 1, 0, 0, 1);
  CGContextFillRect(context, CGRectMake(0, 3, 6, 1));  // the top row of the image
  CGContextSetRGBFillColor(context, 0, 0, 1, 0.5);
  // The context counts y upward from the bottom, so y = 0 is the last picture row. The pixel is
  // looked up at (2, 3) below.
  CGContextFillRect(context, CGRectMake(2, 0, 1, 1));
  CGContextRelease(context);
  UnlockPixels(pm);
  CGColorSpaceRelease(space);
  host::Picture picture = host::Picture::adopt(picture_from_world(world.get(), false));
  ASSERT_TRUE(picture);
  // The world goes before the rows are read, so they can come from the picture's copy alone.
  DisposeGWorld(world.give_away());
  host::PictureRows rows = rows_of(picture.get());
  for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(rows.at(x, 0), 0xFFFF0000u) << x;
  // Half of 255 rounds to 0x80. Alpha is 0x80, and blue, multiplied by it, is 0x80 too, where an
  // unmultiplied pixel would have kept 0xFF.
  EXPECT_EQ(rows.at(2, 3), 0x80000080u) << "premultiplied, alpha in byte 0";
  EXPECT_EQ(rows.at(0, 3), 0u) << "nothing drawn reads as black";
}

}  // namespace

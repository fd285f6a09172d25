// The picture entries one by one: new pictures, their properties, descriptions and locks,
// masks, pictures built from graphics worlds, and addresses that are not pictures.
#include <cstring>

#include "fault/fault.h"
#include "picture_fixture.hpp"

namespace {

// Lets the object entries, such as REALLockObject and REALGetPropValueInt, be given a picture. The
// cast changes the type alone, so the address and the reference count stay as they were.
REALobject as_object(REALpicture picture) { return reinterpret_cast<REALobject>(picture); }

TEST_F(PictureTest, NewPictureOfEachDepthIsAWhiteWorldOfThatDepth) {
  for (int32_t depth : {32, 16, 8}) {
    SCOPED_TRACE(depth);
    // adopt takes over the reference that newPicture returned and adds none of its own, which is
    // why the count below is 1 and dropping the handle frees the picture.
    host::Picture picture = host::Picture::adopt(new_picture(5, 3, depth));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture.references(), 1);
    REALpictureDescription d;
    lock_description(picture.get(), &d);
    EXPECT_EQ(d.kind, REAL_PICTURE_KIND_GWORLD);
    PixMapHandle pm = GetGWorldPixMap(static_cast<GWorldPtr>(d.data));
    EXPECT_EQ(GetPixDepth(pm), depth);
    EXPECT_EQ(d.width, 5);
    EXPECT_EQ(d.height, 3);
    // The first two host words repeat the world's depth and its row bytes, so they are checked
    // against the pixmap and not against width times pixel size, which leaves out padding.
    EXPECT_EQ(d.hostWords[0], uint32_t(depth));
    EXPECT_EQ(d.hostWords[1], uint32_t(GetPixRowBytes(pm)));
    unlock_description(picture.get());
    EXPECT_EQ(rows_of(picture.get()), host::PictureRows::filled(5, 3, kWhite));
    int32_t width = 0, height = 0, got_depth = 0;
    EXPECT_TRUE(get_int(as_object(picture.get()), "Width", &width));
    EXPECT_TRUE(get_int(as_object(picture.get()), "Height", &height));
    EXPECT_TRUE(get_int(as_object(picture.get()), "Depth", &got_depth));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(got_depth, depth);
    // The whole map is compared, so a leftover object of another class would fail here as well as
    // a second picture.
    EXPECT_EQ(host.counts().objects, (std::map<std::string, std::size_t>{{"Picture", 1}}));
    EXPECT_EQ(host::live_pictures(), 1u);
  }
}

struct RefusedPicture {
  int32_t width, height, depth;
};

// Each row breaks one condition: a zero width, a zero height, a negative width, the depths 24, 0
// and 1 that are not among 32, 16 and 8, and a width of 40000, beyond the 32767 that a coordinate
// of a QuickDraw Rect can hold.
const RefusedPicture kRefusedPictures[] = {
    {0, 3, 32}, {5, 0, 32}, {-1, 3, 32}, {5, 3, 24}, {5, 3, 0}, {5, 3, 1}, {40000, 1, 32},
};

TEST_F(PictureTest, ErrorCaseNewPictureRefusesSizesAndDepthsItHasNot) {
  testing::internal::CaptureStderr();
  for (const RefusedPicture &c : kRefusedPictures) {
    EXPECT_EQ(new_picture(c.width, c.height, c.depth), nullptr)
        << c.width << " x " << c.height << " x " << c.depth;
  }
  std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("host: newPicture(5, 3, 24): no such picture, nil"), std::string::npos)
      << warnings;
}

TEST_F(PictureTest, ErrorCaseNewPictureIsNilWhenAnythingCannotBeHad) {
  // The sites are failed one at a time, so each round shows that whatever had been made before the
  // failure is undone. No handle is needed because nothing may come back.
  for (const char *site : {"host.picture.alloc", "host.object.alloc", "qd.gworld"}) {
    qvx_fault_arm(site, 1, 0);
    EXPECT_EQ(new_picture(4, 4, 32), nullptr) << site;
    EXPECT_EQ(qd::live_gworlds(), 0u) << site << ": the world went with the picture";
  }
}

TEST_F(PictureTest, PicturesLiveUntilTheirLastReferenceGoes) {
  // The raw pointer keeps the count in plain view: 1 from newPicture, 2 after the lock, 1 after
  // the first unlock, and 0 after the second, which destroys the picture.
  REALpicture raw = new_picture(2, 2, 32);
  lock_object(as_object(raw));
  unlock_object(as_object(raw));
  EXPECT_EQ(host::live_pictures(), 1u);
  unlock_object(as_object(raw));
  EXPECT_EQ(host::live_pictures(), 0u);
}

TEST_F(PictureTest, UnsizedPicturesHaveNoWidthOrHeightToRead) {
  host::Picture picture =
      picture_of(host::PictureRows::filled(3, 2, kBlack), host::PictureKind::World, 32, false);
  ASSERT_TRUE(picture);
  // The odd starting value shows that a failed read leaves the caller's variable alone. Callers
  // therefore have to look at the returned flag and not at the value.
  int32_t value = -7;
  EXPECT_FALSE(get_int(as_object(picture.get()), "Width", &value));
  EXPECT_FALSE(get_int(as_object(picture.get()), "Height", &value));
  EXPECT_EQ(value, -7);
  REALpictureDescription d;
  lock_description(picture.get(), &d);
  EXPECT_EQ(d.width, 3) << "the description still has the size";
  unlock_description(picture.get());
  // A picture made without size properties is counted under a class name of its own, so a lookup
  // of "Picture" in the counts would miss it.
  EXPECT_EQ(host.counts().objects.at("UnsizedPicture"), 1u);
}

TEST_F(PictureTest, BitmapPicturesAreOfAnotherKindWithoutAWorld) {
  host::Picture picture =
      picture_of(host::PictureRows::filled(3, 2, 0xFF102030), host::PictureKind::Bitmap);
  ASSERT_TRUE(picture);
  REALpictureDescription d;
  lock_description(picture.get(), &d);
  EXPECT_EQ(d.kind, 1u);
  // There is no world to hand out, so code that wants the pixels must test the kind before it
  // treats data as a GWorldPtr.
  EXPECT_EQ(d.data, nullptr);
  EXPECT_EQ(d.width, 3);
  EXPECT_EQ(d.height, 2);
  EXPECT_EQ(d.hostWords[0], 32u);
  unlock_description(picture.get());
  EXPECT_EQ(qd::live_gworlds(), 0u);
  EXPECT_EQ(rows_of(picture.get()), host::PictureRows::filled(3, 2, 0xFF102030));
  EXPECT_FALSE(picture_of(host::PictureRows::filled(3, 2, 0), host::PictureKind::Bitmap, 16))
      << "bitmaps are 32-bit only";
}

TEST_F(PictureTest, ErrorCaseRowsThatDoNotFitTheirSizeMakeNoPicture) {
  // A 3 by 2 picture needs six pixel words. Taking one away leaves five, which must be refused
  // before a row is read past the end.
  host::PictureRows short_rows = host::PictureRows::filled(3, 2, 0);
  short_rows.pixels.pop_back();
  EXPECT_FALSE(host::make_picture(short_rows));
  EXPECT_FALSE(host::make_picture(host::PictureRows{}));
  // Here the four words do fit 2 by 2, so the depth of 24 alone is the reason for the refusal.
  EXPECT_FALSE(picture_of(host::PictureRows::filled(2, 2, 0), host::PictureKind::World, 24));
}

TEST_F(PictureTest, DescriptionLocksAreCountedAndAnUnlockTooManyIsIgnored) {
  host::Picture picture = host::Picture::adopt(new_picture(2, 2, 32));
  REALpictureDescription d;
  lock_description(picture.get(), &d);
  lock_description(picture.get(), &d);
  EXPECT_EQ(host::description_locks(picture.get()), 2);
  unlock_description(picture.get());
  unlock_description(picture.get());
  testing::internal::CaptureStderr();
  // The third unlock meets a count of 0. It must stay there, as a count of -1 would swallow the
  // next real lock, and -1 is also the answer for an address that is no picture.
  unlock_description(picture.get());
  std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_NE(warning.find("whose description is not locked: ignored"), std::string::npos) << warning;
  EXPECT_EQ(host::description_locks(picture.get()), 0);
}

TEST_F(PictureTest, APictureWhoseLastReferenceGoesWhileLockedLivesUntilUnlocked) {
  REALpicture raw = new_picture(2, 2, 32);
  REALpictureDescription d;
  lock_description(raw, &d);
  testing::internal::CaptureStderr();
  // This drops the sole reference while one description lock is out. The lock must keep the world
  // alive, since its holder may still be reading pixels through d.data.
  unlock_object(as_object(raw));
  std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("while its description is locked: kept until unlocked"),
            std::string::npos)
      << warnings;
  EXPECT_EQ(host::live_pictures(), 1u);
  EXPECT_NE(GetGWorldPixMap(static_cast<GWorldPtr>(d.data)), nullptr) << "its pixels are there";
  unlock_description(raw);
  EXPECT_EQ(host::live_pictures(), 0u);
  // d is the test's own record, so it still has the world's old address. By now that address is
  // good for a liveness lookup and must not be read through.
  EXPECT_FALSE(qd::is_live(static_cast<GWorldPtr>(d.data)));
}

TEST_F(PictureTest, AddressesThatAreNotPicturesAreIgnoredWithAWarning) {
  host::Picture picture = host::Picture::adopt(new_picture(2, 2, 32));
  REALgraphics graphics = graphics_of(picture.get());
  int32_t word[8] = {};
  // One address is plain zeroed memory and the other a live host object of a different class, so a
  // check that merely asks whether the host knows the address would not be enough.
  const void *not_pictures[] = {word, graphics};
  for (const void *address : not_pictures) {
    auto *bogus = static_cast<REALpicture>(const_cast<void *>(address));
    testing::internal::CaptureStderr();
    REALpictureDescription d;
    // The record is filled with 0x5A first, so the zero kind and null data seen later must have
    // been written by the lock call and cannot be left over from the stack.
    std::memset(&d, 0x5A, sizeof d);
    lock_description(bogus, &d);
    unlock_description(bogus);
    EXPECT_EQ(graphics_of(bogus), nullptr);
    EXPECT_EQ(mask_of(bogus, true), nullptr);
    EXPECT_FALSE(host::picture_rows(bogus));
    EXPECT_EQ(host::description_locks(bogus), -1);
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.kind, 0u) << "the description is cleared";
    EXPECT_EQ(d.data, nullptr);
    EXPECT_NE(warnings.find("lockPictureDescription of 0x"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("which is not a live picture"), std::string::npos);
  }
  // The entries must not have written a count or a mark into memory that is not theirs.
  for (int32_t w : word) EXPECT_EQ(w, 0);
  // The graphics object has to stay alive through the loop to serve as a wrong address. Its
  // reference is given back here, or the fixture's final counts would not come out empty.
  unlock_object(reinterpret_cast<REALobject>(graphics));
  testing::internal::CaptureStderr();
  lock_description(nullptr, nullptr);
  // A real picture with a null record is a different case from a null picture: the lock must not
  // be counted, because the caller got nothing that it would later unlock.
  lock_description(picture.get(), nullptr);
  EXPECT_EQ(mask_of(nullptr, true), nullptr);
  EXPECT_EQ(graphics_of(nullptr), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nil is quietly nothing";
  EXPECT_EQ(host::description_locks(picture.get()), 0) << "no record, no lock";
}

TEST_F(PictureTest, MaskIsMadeOnDemandAllBlackAndIsTheSameEachTime) {
  // A depth of 16 is chosen so that the depth of 32 found below is seen to be the mask's own and
  // not taken over from the picture.
  host::Picture picture = host::Picture::adopt(new_picture(3, 2, 16));
  EXPECT_EQ(mask_of(picture.get(), false), nullptr) << "not made unless asked to";
  EXPECT_FALSE(host::mask_rows(picture.get()));
  // The entry gives its caller a reference, which adopt takes over. Without that the mask would
  // outlive the picture and show up in the final counts.
  host::Picture mask = host::Picture::adopt(mask_of(picture.get(), true));
  ASSERT_TRUE(mask);
  EXPECT_EQ(rows_of(mask.get()), host::PictureRows::filled(3, 2, kBlack));
  REALpictureDescription d;
  lock_description(mask.get(), &d);
  EXPECT_EQ(d.kind, REAL_PICTURE_KIND_GWORLD);
  EXPECT_EQ(GetPixDepth(GetGWorldPixMap(static_cast<GWorldPtr>(d.data))), 32);
  unlock_description(mask.get());
  // Asking without the create flag now succeeds because the mask exists. The flag decides about
  // making one and not about finding one.
  host::Picture again = host::Picture::adopt(mask_of(picture.get(), false));
  EXPECT_EQ(again.get(), mask.get());
  EXPECT_EQ(mask.references(), 3) << "the picture's, and one for each caller";
  EXPECT_EQ(mask_of(mask.get(), true), nullptr) << "masks have no mask";
  EXPECT_EQ(host::mask_rows(picture.get()), rows_of(mask.get()));
  // Dropping both handles takes the mask from three references to one, the picture's. The two live
  // pictures are then the picture and its mask.
  again = host::Picture();
  mask = host::Picture();
  EXPECT_EQ(host::live_pictures(), 2u) << "the picture keeps its mask";
}

TEST_F(PictureTest, TheNoMaskSwitchMakesTheHostGiveNone) {
  host::Picture picture = host::Picture::adopt(new_picture(2, 2, 32));
  host::refuse_picture_masks(true);
  EXPECT_EQ(mask_of(picture.get(), true), nullptr);
  // The same picture is asked again after the switch is turned back, so a refusal must not be
  // remembered in the picture.
  host::refuse_picture_masks(false);
  host::Picture mask = host::Picture::adopt(mask_of(picture.get(), true));
  EXPECT_TRUE(mask);
}

TEST_F(PictureTest, ErrorCaseAMaskThatCannotBeMadeIsNilAndTriedAgainLater) {
  host::Picture picture = host::Picture::adopt(new_picture(2, 2, 32));
  // Armed this way the fault hits the first allocation and lets the next one through, so the
  // second request shows that the failure was not stored as the answer.
  qvx_fault_arm("host.picture.alloc", 1, 0);
  EXPECT_EQ(mask_of(picture.get(), true), nullptr);
  host::Picture mask = host::Picture::adopt(mask_of(picture.get(), true));
  EXPECT_TRUE(mask);
}

// A world of the test's with a pixel of its own at (1, 0).
TestWorld &marked(TestWorld &world) {
  // Copies as many bytes as a pixel has: four at depth 32, the first two (11 22) at depth 16, and
  // 11 alone at depth 8. The pixel at (0, 0) is left as the new world had it.
  std::memcpy(world.pixel(1, 0), "\x11\x22\x33\x44", GetPixDepth(GetGWorldPixMap(world.get())) / 8);
  return world;
}

TEST_F(PictureTest, APictureBuiltFromAKeptWorldTakesItOver) {
  TestWorld world(32, 3, 2);
  marked(world);
  host::Picture picture = host::Picture::adopt(picture_from_world(world.get(), true));
  ASSERT_TRUE(picture);
  // Once the build has succeeded the host owns the world, so the fixture object must let go of it.
  // Otherwise both the picture and the TestWorld destructor would dispose of it.
  GWorldPtr taken = world.give_away();
  REALpictureDescription d;
  lock_description(picture.get(), &d);
  EXPECT_EQ(d.data, taken) << "the same world, not a copy";
  EXPECT_EQ(d.width, 3);
  EXPECT_EQ(d.height, 2);
  unlock_description(picture.get());
  // The bytes 11 22 33 44 in memory read back as the word 0x11223344, so the first byte of a pixel
  // is the top one, where the words keep alpha.
  EXPECT_EQ(rows_of(picture.get()).at(1, 0), 0x11223344u);
  picture = host::Picture();
  EXPECT_FALSE(qd::is_live(taken)) << "disposed of with the picture";
}

TEST_F(PictureTest, APictureBuiltFromAWorldNotKeptHasACopyOfEachDepth) {
  for (short depth : {32, 16, 8}) {
    SCOPED_TRACE(depth);
    host::Picture picture;
    {
      // The inner scope ends the world's life before its pixels are looked at, so a picture that
      // had just noted the pointer would be caught.
      TestWorld world(depth, 3, 2);
      marked(world);
      picture = host::Picture::adopt(picture_from_world(world.get(), false));
      ASSERT_TRUE(picture);
    }  // the caller disposes of its world right after the call
    REALpictureDescription d;
    lock_description(picture.get(), &d);
    auto *copy = static_cast<GWorldPtr>(d.data);
    PixMapHandle pm = GetGWorldPixMap(copy);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(GetPixDepth(pm), depth);
    // The second pixel starts depth / 8 bytes in, at 4, 2 or 1, so second[-1] is the last byte of
    // the unmarked first pixel.
    const char *second = GetPixBaseAddr(pm) + depth / 8;
    EXPECT_EQ(std::memcmp(second, "\x11\x22\x33\x44", depth / 8), 0);
    EXPECT_EQ(second[-1], 0) << "the rest as the world had it";
    unlock_description(picture.get());
  }
}

TEST_F(PictureTest, ErrorCaseWorldsNotLiveOrTakenOverAlreadyGiveNoPicture) {
  TestWorld world(32, 2, 2);
  host::Picture first = host::Picture::adopt(picture_from_world(world.get(), true));
  GWorldPtr taken = world.give_away();
  int32_t word = 0;
  testing::internal::CaptureStderr();
  // Asking to keep a world that another picture owns must fail without disposing of it, although a
  // kept world is otherwise disposed of on failure.
  EXPECT_EQ(picture_from_world(taken, true), nullptr);
  EXPECT_EQ(picture_from_world(&word, false), nullptr);
  EXPECT_EQ(picture_from_world(nullptr, true), nullptr);
  std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("belongs to a picture already"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("which is not a live graphics world"), std::string::npos);
  EXPECT_TRUE(qd::is_live(taken)) << "the first picture still has it";
}

TEST_F(PictureTest, ErrorCaseAKeptWorldIsDisposedOfWhenNoPictureCanBeMade) {
  TestWorld kept(32, 2, 2), copied(32, 2, 2);
  // Armed with 1, 1 the fault hits both builds below, where 1, 0 elsewhere stops after one.
  qvx_fault_arm("host.picture.alloc", 1, 1);
  EXPECT_EQ(picture_from_world(kept.get(), true), nullptr);
  // With the keep flag set, ownership passes even when no picture results. give_away clears the
  // fixture's pointer so that its destructor does not dispose of the world a second time, while
  // the copied world is still left to its destructor.
  EXPECT_FALSE(qd::is_live(kept.give_away())) << "the host had taken it";
  EXPECT_EQ(picture_from_world(copied.get(), false), nullptr);
  EXPECT_TRUE(qd::is_live(copied.get())) << "still the caller's";
}

}  // namespace

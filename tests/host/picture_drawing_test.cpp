// Graphics objects and DrawPicture: found with REALLoadObjectMethod, scaling the source
// rectangle into the destination rectangle with the nearest pixel, into and out of pictures
// of every kind and depth, with the source's mask applied.
#include <string>

#include "picture_fixture.hpp"
#include "picture_steps.hpp"

namespace {

// Pixels are 0xFFRRGGBB: red is in bits 16 to 23, green in 8 to 15 and blue in the lowest byte.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Rows from a picture of letters: R, G, B, W (white), K (black).
host::PictureRows rows_from(int32_t width, const std::string &letters) {
  // The height follows from the number of letters, so that number must be a multiple of a non-zero
  // width: "RGBK" at width 2 gives two rows. The rows start out white, so W needs no case of its
  // own and any unlisted letter also reads as white.
  host::PictureRows rows =
      host::PictureRows::filled(width, int32_t(letters.size()) / width, kWhite);
  for (std::size_t i = 0; i < letters.size(); ++i) {
    switch (letters[i]) {
      case 'R':
        rows.pixels[i] = kRed;
        break;
      case 'G':
        rows.pixels[i] = kGreen;
        break;
      case 'B':
        rows.pixels[i] = kBlue;
        break;
      case 'K':
        rows.pixels[i] = kBlack;
        break;
      default:
        break;
    }
  }
  return rows;
}

// Draws with the graphics of `target`, as a bundle does: getter, method, release.
void draw(REALpicture target, REALpicture source, int32_t x, int32_t y, int32_t dw, int32_t dh,
          int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  // A failed ASSERT below ends only this helper, and the calling test goes on to its own checks.
  auto getter = reinterpret_cast<pluginPictureGraphicsGetterProc>(
      host::resolve_entry("pluginPictureGraphicsGetter"));
  REALgraphics graphics = getter(target);
  ASSERT_NE(graphics, nullptr);
  steps::draw_picture(graphics, source, x, y, dw, dh, sx, sy, sw, sh);
  // The getter's reference belongs to the caller. The temporary handle adopts it and drops it at
  // the end of this statement, which releases the graphics object.
  host::Object::adopt(reinterpret_cast<REALobject>(graphics));
}

TEST_F(PictureTest, GraphicsObjectsHaveDrawPictureAndHoldTheirPicture) {
  REALpicture raw = new_picture(2, 2, 32);
  host::Object graphics = host::Object::adopt(reinterpret_cast<REALobject>(graphics_of(raw)));
  ASSERT_TRUE(graphics);
  EXPECT_EQ(graphics.class_name(), "Graphics");
  EXPECT_NE(load_method(graphics.get(), kDrawPicture), nullptr);
  // The lookup ignores case and takes these parameter names, but a different parameter list does
  // not match, nor does asking a picture for the method of a graphics object.
  EXPECT_NE(load_method(graphics.get(),
                        "drawpicture(pic as picture, a as integer, b as integer, c as integer, "
                        "d as integer, e as integer, f as integer, g as integer, h as integer)"),
            nullptr);
  EXPECT_EQ(load_method(graphics.get(), "DrawPicture(p as Picture)"), nullptr);
  EXPECT_EQ(load_method(reinterpret_cast<REALobject>(raw), kDrawPicture), nullptr);
  host::Object second = host::Object::adopt(reinterpret_cast<REALobject>(graphics_of(raw)));
  EXPECT_NE(second.get(), graphics.get()) << "one graphics object a call";
  // Drops the test's own reference. Each graphics object still holds one on the picture, so it
  // goes only when the second of them is released.
  unlock_object(reinterpret_cast<REALobject>(raw));
  EXPECT_EQ(host::live_pictures(), 1u) << "the graphics objects keep the picture";
  graphics = host::Object();
  second = host::Object();
  EXPECT_EQ(host::live_pictures(), 0u);
}

// The first four numbers are the destination's corner and size, the next four those of the source
// rectangle.
struct ScaleCase {
  const char *what;
  int32_t x, y, dw, dh, sx, sy, sw, sh;
  const char *expected;  // 4 × 4 after drawing "RG/BK" into white
};

// In "one source pixel stretched" the source rectangle is the G at (1, 0), and it fills columns 1
// and 2 of row 1. In "cut at the edge" only (3, 3) of the destination lies inside the target, and
// it gets the source's first pixel, R. A negative height, as in "empty source", counts as empty.
const ScaleCase kScales[] = {
    {"doubled", 0, 0, 4, 4, 0, 0, 2, 2,
     "RRGG"
     "RRGG"
     "BBKK"
     "BBKK"},
    {"one to one, moved", 1, 2, 2, 2, 0, 0, 2, 2,
     "WWWW"
     "WWWW"
     "WRGW"
     "WBKW"},
    {"one source pixel stretched", 1, 1, 2, 1, 1, 0, 1, 1,
     "WWWW"
     "WGGW"
     "WWWW"
     "WWWW"},
    {"shrunk by half: one pixel, not a blend (a tie goes up and left)", 0, 0, 1, 1, 0, 0, 2, 2,
     "RWWW"
     "WWWW"
     "WWWW"
     "WWWW"},
    {"cut at the edge", 3, 3, 2, 2, 0, 0, 2, 2,
     "WWWW"
     "WWWW"
     "WWWW"
     "WWWR"},
    {"wholly outside", 5, 0, 2, 2, 0, 0, 2, 2,
     "WWWW"
     "WWWW"
     "WWWW"
     "WWWW"},
    {"empty destination", 0, 0, 0, 4, 0, 0, 2, 2,
     "WWWW"
     "WWWW"
     "WWWW"
     "WWWW"},
    {"empty source", 0, 0, 4, 4, 0, 0, 2, -1,
     "WWWW"
     "WWWW"
     "WWWW"
     "WWWW"},
};

TEST_F(PictureTest, DrawPictureScalesTheSourceRectangleWithTheNearestPixel) {
  host::Picture source = picture_of(rows_from(2, "RGBK"), host::PictureKind::World);
  for (const ScaleCase &c : kScales) {
    SCOPED_TRACE(c.what);
    // Each case needs a new target, which starts out white, so that nothing is left from the case
    // before.
    host::Picture target = host::Picture::adopt(new_picture(4, 4, 32));
    draw(target.get(), source.get(), c.x, c.y, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh);
    EXPECT_EQ(rows_of(target.get()), rows_from(4, c.expected));
  }
}

struct DepthCase {
  const char *what;
  host::PictureKind kind;
  int32_t depth;
  uint32_t red_reads_as;  // red drawn into a picture of that depth
};

// A picture of depth 8 holds greys: red reads back with 0x4C, or 76, in all three channels, which
// is close to 0.299 × 255.
const DepthCase kDepths[] = {
    {"depth 32", host::PictureKind::World, 32, kRed},
    {"depth 16", host::PictureKind::World, 16, kRed},
    {"depth 8", host::PictureKind::World, 8, 0xFF4C4C4C},
    {"bitmap", host::PictureKind::Bitmap, 32, kRed},
};

TEST_F(PictureTest, DrawPictureDrawsIntoAndOutOfEveryKindAndDepth) {
  for (const DepthCase &c : kDepths) {
    SCOPED_TRACE(c.what);
    host::Picture red = picture_of(rows_from(1, "R"), c.kind, c.depth);
    host::Picture target = picture_of(rows_from(3, "WWW"), c.kind, c.depth);
    host::Picture plain = host::Picture::adopt(new_picture(3, 1, 32));
    // The source and the target have the same kind and depth, so at depth 8 the red is already
    // grey in the source and must not change again when drawn. The one pixel lands in column 1,
    // and column 0 must stay white.
    draw(target.get(), red.get(), 1, 0, 1, 1, 0, 0, 1, 1);
    host::PictureRows drawn = rows_of(target.get());
    EXPECT_EQ(drawn.at(1, 0), c.red_reads_as);
    EXPECT_EQ(drawn.at(0, 0), kWhite);
    // The same source pixel is then stretched over a 32-bit picture, which checks reading from
    // each kind apart from writing to it.
    draw(plain.get(), red.get(), 0, 0, 3, 1, 0, 0, 1, 1);
    EXPECT_EQ(rows_of(plain.get()), host::PictureRows::filled(3, 1, c.red_reads_as));
  }
}

TEST_F(PictureTest, TheSourceColourIsOpaqueWhateverItsByteZero) {
  // The top byte of this pixel is 0. If it were taken as transparency, the target would stay
  // white.
  host::Picture source =
      picture_of(host::PictureRows::filled(1, 1, 0x00123456), host::PictureKind::World);
  host::Picture target = host::Picture::adopt(new_picture(1, 1, 32));
  draw(target.get(), source.get(), 0, 0, 1, 1, 0, 0, 1, 1);
  // The top byte is masked off, so the check covers the colour alone.
  EXPECT_EQ(rows_of(target.get()).at(0, 0) & 0xFFFFFF, 0x123456u);
}

TEST_F(PictureTest, TheSourceMaskDecidesWhatIsPutDown) {
  host::Picture source = picture_of(rows_from(3, "BBB"), host::PictureKind::World, 16);
  // Black in the mask puts the source down in full, white keeps the target, and a grey mixes the
  // two.
  host::Picture mask_source =
      picture_of(host::PictureRows{3, 1, {kBlack, kWhite, 0xFF808080}}, host::PictureKind::Bitmap);
  ASSERT_TRUE(steps::attach_mask(source.get(), mask_source.get(), 3, 1));
  host::Picture target = picture_of(rows_from(3, "RRR"), host::PictureKind::World);
  draw(target.get(), source.get(), 0, 0, 3, 1, 0, 0, 3, 1);
  host::PictureRows drawn = rows_of(target.get());
  EXPECT_EQ(drawn.at(0, 0), kBlue);
  EXPECT_EQ(drawn.at(1, 0), kRed);
  // A mask value of 128 leaves 128/255 of the red target and adds 127/255 of the blue source,
  // hence about 128 in red and 127 in blue; the tolerance of 1 allows for rounding.
  EXPECT_NEAR(int(drawn.at(2, 0) >> 16 & 0xFF), 128, 1);
  EXPECT_NEAR(int(drawn.at(2, 0) & 0xFF), 127, 1);
}

TEST_F(PictureTest, ErrorCaseDrawPictureWithWhatIsNotAPictureOrGraphicsIsIgnored) {
  host::Picture target = host::Picture::adopt(new_picture(2, 1, 32));
  host::Picture source = picture_of(rows_from(1, "R"), host::PictureKind::World);
  REALgraphics graphics = graphics_of(target.get());
  auto method = reinterpret_cast<DrawPictureMethod>(
      load_method(reinterpret_cast<REALobject>(graphics), kDrawPicture));
  // Zeroed memory stands in for both a picture and a graphics object; the loop at the end checks
  // that no call wrote to it.
  int32_t word[8] = {};
  auto *made_up_picture = reinterpret_cast<REALpicture>(word);
  auto *made_up_graphics = reinterpret_cast<REALgraphics>(word);
  testing::internal::CaptureStderr();
  method(graphics, made_up_picture, 0, 0, 2, 1, 0, 0, 1, 1);
  method(made_up_graphics, source.get(), 0, 0, 2, 1, 0, 0, 1, 1);
  // The third call passes a live picture where a graphics object belongs, so being a host object
  // is not enough: its class counts too.
  method(reinterpret_cast<REALgraphics>(source.get()), source.get(), 0, 0, 2, 1, 0, 0, 1, 1);
  std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("DrawPicture of 0x"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("which is not a live graphics object"), std::string::npos);
  // A capture of its own, so that the warnings from the calls above do not hide whether nil stays
  // silent.
  testing::internal::CaptureStderr();
  method(graphics, nullptr, 0, 0, 2, 1, 0, 0, 1, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a nil picture draws nothing";
  EXPECT_EQ(rows_of(target.get()), host::PictureRows::filled(2, 1, kWhite));
  for (int32_t w : word) EXPECT_EQ(w, 0);
  // This graphics object did not go through draw() or a handle, so its reference has to be dropped
  // by hand.
  unlock_object(reinterpret_cast<REALobject>(graphics));
}

}  // namespace

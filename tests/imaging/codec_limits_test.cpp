// What every codec shares: sniffing, the size limit checked before any pixel memory is taken,
// and the fault sites that make a decoder or an allocation fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec_test_support.hpp"
#include "fault/fault.h"
#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"
#include "made_photos.hpp"
#include "test_profiles.hpp"

namespace {

using imaging::Decoded;
using imaging::Format;

// Arms the allocation site so far ahead that it never fires, only counts.
void count_allocations() { qvx_fault_arm("imaging.alloc", 1 << 30, 0); }

// Appends the low 16 bits of v, low byte first, as GIF and BMP store numbers: 60000 (0xea60)
// becomes 0x60, 0xea. Higher bits are dropped, so a 32-bit value takes two calls.
void put16(std::vector<std::uint8_t> &out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

// A PNG whose header claims 100000 × 100000, ten thousand million pixels. Its IDAT holds just the
// two-byte zlib header and no row data, so a refusal for size has to come from the header.
std::vector<std::uint8_t> huge_png() {
  std::vector<std::uint8_t> file = codec_test::png_header(100000, 100000, 8, 2);
  const std::vector<std::uint8_t> idat = codec_test::png_chunk("IDAT", {0x78, 0x01});
  file.insert(file.end(), idat.begin(), idat.end());
  return file;
}

// A real JPEG whose frame header is altered to claim a huge size; the rest of the file stays as it
// was.
std::vector<std::uint8_t> huge_jpeg() {
  std::vector<std::uint8_t> file = codec_test::corpus_file("jpeg/testorig.jpg");
  const std::uint8_t sof[] = {0xff, 0xc0};
  auto at = std::search(file.begin(), file.end(), std::begin(sof), std::end(sof));
  // From the SOF0 marker, bytes 0 and 1 are the marker, 2 and 3 the length, 4 the precision, 5 and
  // 6 the height, 7 and 8 the width. Filling 5 to 8 with 0x75 makes both sides 0x7575. Without a
  // match the file stays at its normal size, and the test that expects a refusal fails.
  if (at != file.end()) std::fill(at + 5, at + 9, std::uint8_t(0x75));  // 30069 × 30069
  return file;
}

// A GIF with a 60000 × 60000 logical screen and no frame at all.
std::vector<std::uint8_t> huge_gif() {
  std::vector<std::uint8_t> file = {'G', 'I', 'F', '8', '9', 'a'};
  put16(file, 60000);
  put16(file, 60000);
  // The flag 0x80 announces a global colour table of two entries, black and white here, after the
  // background and aspect bytes. The trailer 0x3b follows at once, so the screen size is all there
  // is to refuse.
  file.insert(file.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x3b});
  return file;
}

// A BMP that claims 30000 × 30000 pixels of 24 bits. The first 18 bytes are the 14-byte file
// header, with the pixel data at offset 54, and the size field of the 40-byte info header.
std::vector<std::uint8_t> huge_bmp() {
  std::vector<std::uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0};
  for (std::uint32_t v : {30000u, 30000u}) {  // width, height
    // Width and height are 32-bit little-endian fields, written as low half and then high half.
    put16(file, v & 0xffff);
    put16(file, v >> 16);
  }
  file.insert(file.end(), {1, 0, 24, 0});
  // Zeroes fill the rest of the 54 header bytes and add 16 bytes of pixels, against the 2.7
  // thousand million that the header implies.
  file.resize(54 + 16, 0);
  return file;
}

// Runs every oversized file through decode and checks the message, the kind and the number of
// pixel allocations tried.
TEST(CodecLimits, OversizedImagesAreRefusedBeforeAnyPixelMemory) {
  struct Case {
    const char *name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"PNG", huge_png()}, {"JPEG", huge_jpeg()},
      {"GIF", huge_gif()}, {"TIFF", codec_test::tiff_file(100000, 100000, {}, {0})},
      {"BMP", huge_bmp()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    count_allocations();
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(imaging::decode(c.bytes.data(), c.bytes.size(), {}, d, &error));
    // The case's name doubles as the expected prefix of the message, so it must be spelt as the
    // codec spells it.
    EXPECT_EQ(error.message.rfind(std::string(c.name) + ": image too large", 0), 0u)
        << error.message;
    // 67108864 is 8192 × 8192, or 2 to the power 26.
    EXPECT_NE(error.message.find("the limit is 67108864 pixels"), std::string::npos)
        << error.message;
    EXPECT_EQ(error.kind, imaging::Failure::TooLarge);
    // Zero calls show that the size was checked before memory was asked for; a decoder that
    // allocated first and then gave up would be counted.
    EXPECT_EQ(qvx_fault_calls("imaging.alloc"), 0);
    // can_decode has to agree with decode about size, so that it does not promise a load that
    // would be refused.
    EXPECT_FALSE(imaging::can_decode(c.bytes.data(), c.bytes.size()));
  }
}

// A TIFF of `count` grey pages of width × height, LZW-compressed (a few hundred bytes a page),
// each tagged with `profile` when one is given.
std::vector<std::uint8_t> grey_pages(int count, std::int32_t width, std::int32_t height,
                                     const imaging::ProfileRef &profile = nullptr) {
  // Makes count empty bitmaps. Inside braces an int would be a narrowing conversion to the
  // vector's size type, hence the cast; count must not be negative.
  std::vector<imaging::Bitmap> pages{std::size_t(count)};
  for (imaging::Bitmap &page : pages) {
    EXPECT_TRUE(imaging::allocate(page, width, height, 8, 1, false, imaging::ColorModel::Gray));
    page.profile = profile;
  }
  imaging::EncodeOptions lzw;
  lzw.tiff_compression = imaging::kTiffLZW;
  imaging::EncodedBytes file;
  EXPECT_TRUE(imaging::encode_tiff(pages, lzw, file));
  return std::vector<std::uint8_t>(file.begin(), file.end());
}

TEST(CodecLimits, OneBudgetHoldsForEveryPageOfALoadBeforeItsMemoryIsTaken) {
  constexpr std::int32_t kSide = 512;
  // One 8-bit grey sample per pixel, so a page takes 512 × 512 = 262144 bytes.
  constexpr std::uint64_t kPage = kSide * kSide;
  // Built before counting starts, so that no allocation made for the input can appear in the
  // counts below.
  const std::vector<std::uint8_t> five = grey_pages(5, kSide, kSide);
  struct Case {
    const char *name;
    std::uint64_t budget;
    bool decodes;
    int allocations;  // pages taken before the refusal: none beyond the budget
  };
  // With four pages' worth, pages one to four fill the budget exactly and the fifth is refused
  // before its allocation, which leaves 4 calls. Five pages' worth shows that reaching the budget
  // exactly is allowed, and with half a page even the first is refused.
  const Case cases[] = {
      {"four pages' worth", 4 * kPage, false, 4},
      {"five pages' worth", 5 * kPage, true, 5},
      {"half a page", kPage / 2, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    imaging::DecodeOptions options;
    options.max_load_bytes = c.budget;
    count_allocations();
    imaging::Result<Decoded> d = imaging::decode(five.data(), five.size(), options);
    // The count is read right after the decode, and the site is disarmed before the ASSERT below,
    // which may leave the test; otherwise an armed site could carry over into the next one.
    EXPECT_EQ(qvx_fault_calls("imaging.alloc"), c.allocations);
    qvx_fault_disarm_all();
    ASSERT_EQ(d.ok(), c.decodes) << (d ? "" : d.error().message);
    if (c.decodes) {
      EXPECT_EQ(d->pages.size(), 5u);
      // A successful result has no error to look at, so the checks below are for refused loads.
      continue;
    }
    EXPECT_EQ(d.error().kind, imaging::Failure::TooLarge);
    EXPECT_EQ(
        d.error().message.rfind("TIFF: image too large in total (another 512 x 512 pixels", 0), 0u)
        << d.error().message;
  }
  // Turning a page upright replaces it: a budget of one page is enough.
  const std::vector<std::uint8_t> turned =
      codec_test::tiff_file(64, 32, {{274, 3, 6}}, std::vector<std::uint8_t>(64 * 32, 9));
  // Tag 274 is Orientation, and 6 asks for a quarter turn. The page takes 64 × 32 = 2048 bytes; if
  // the stored and the upright copy were both charged, the load would need 4096 and fail.
  imaging::DecodeOptions one_page;
  one_page.max_load_bytes = 64 * 32;
  imaging::Result<Decoded> upright = imaging::decode(turned.data(), turned.size(), one_page);
  ASSERT_TRUE(upright.ok()) << upright.error().message;
  // The width has gone from 64 to 32, so the page really was turned within that budget.
  EXPECT_EQ(upright->width, 32);
}

// Each page keeps its own copy of its colour profile, so the profiles count in the budget as
// the pixels do: a file of many small pages with large profiles cannot go round it.
TEST(CodecLimits, EveryPagesColourProfileCountsInTheBudget) {
  constexpr std::int32_t kSide = 64;
  constexpr std::uint64_t kPage = kSide * kSide;
  const std::vector<std::uint8_t> grey = qvxtest::ProfileBytes(qvxtest::TestProfile::Gray);
  const imaging::ProfileRef profile =
      imaging::profile_from_bytes(grey.data(), grey.size(), imaging::ColorModel::Gray);
  // Without this check a null profile would give untagged pages, and the test would no longer
  // measure profiles.
  ASSERT_TRUE(profile);
  const std::vector<std::uint8_t> tagged = grey_pages(5, kSide, kSide, profile);
  // The exact cost of the load: five times 4096 bytes of pixels plus one full profile per page,
  // even though all pages were tagged from the same profile object.
  const std::uint64_t whole = 5 * (kPage + grey.size());
  struct Case {
    const char *name;
    std::uint64_t budget;
    const char *refusal;  // how the error begins; null: the file decodes
  };
  // The table below keeps a pointer into this string, so it has to be a named variable that
  // outlives the loop.
  const std::string last_profile = "TIFF: image too large in total (another " +
                                   std::to_string(grey.size()) + "-byte colour profile";
  // One byte less than the whole is refused at the last profile, not at the last pixels, so a
  // page's pixels are charged before its profile. With room for the pixels alone, the profiles of
  // earlier pages have used up space that a later page's pixels need, and the message names pixels
  // instead.
  const Case cases[] = {
      {"pixels and profiles", whole, nullptr},
      {"one byte short of the last profile", whole - 1, last_profile.c_str()},
      {"the pixels alone", 5 * kPage, "TIFF: image too large in total (another 64 x 64 pixels"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    imaging::DecodeOptions options;
    options.max_load_bytes = c.budget;
    imaging::Result<Decoded> d = imaging::decode(tagged.data(), tagged.size(), options);
    ASSERT_EQ(d.ok(), c.refusal == nullptr) << (d ? "" : d.error().message);
    if (c.refusal == nullptr) {
      ASSERT_EQ(d->pages.size(), 5u);
      for (const imaging::Bitmap &page : d->pages) {
        ASSERT_TRUE(page.profile);
        // Every page must carry the complete profile, not just the first.
        EXPECT_EQ(page.profile->bytes, grey);
      }
      continue;
    }
    EXPECT_EQ(d.error().kind, imaging::Failure::TooLarge);
    EXPECT_EQ(d.error().message.rfind(c.refusal, 0), 0u) << d.error().message;
  }
}

// A 12 × 8 RGB picture tagged with the profile, written in the format by our encoders.
std::vector<std::uint8_t> tagged_rgb(imaging::Format format, const std::vector<std::uint8_t> &icc) {
  imaging::Bitmap picture;
  EXPECT_TRUE(imaging::allocate(picture, 12, 8, 8, 3, false, imaging::ColorModel::RGB));
  // The profile is made for the picture's own colour model, so icc has to be an RGB profile;
  // anything that yields none is reported by the next check.
  picture.profile = imaging::profile_from_bytes(icc.data(), icc.size(), picture.model);
  EXPECT_TRUE(picture.profile);
  imaging::EncodedBytes file;
  EXPECT_TRUE(imaging::encode(format, picture, {}, file));
  return std::vector<std::uint8_t>(file.begin(), file.end());
}

// The profile of a single image counts too: a budget one byte short of its pixels and its
// profile refuses the load, in every format that carries one.
TEST(CodecLimits, TheColourProfileOfEveryFormatCountsInTheBudget) {
  // One profile is used for all five formats, so its size is the same known share of each budget.
  // WebP and HEIF files come from the test helpers, the other three from the encoders.
  const std::vector<std::uint8_t> icc = qvxtest::ProfileBytes(qvxtest::TestProfile::AdobeRgb);
  qvxtest::HeifStill heif;
  heif.icc = icc;
  struct Case {
    const char *name;
    std::vector<std::uint8_t> file;
  };
  const Case cases[] = {
      {"PNG", tagged_rgb(imaging::Format::PNG, icc)},
      {"JPEG", tagged_rgb(imaging::Format::JPEG, icc)},
      {"TIFF", tagged_rgb(imaging::Format::TIFF, icc)},
      {"WebP", qvxtest::WithWebpChunks(qvxtest::MakeWebp({}), {}, icc)},
      {"HEIF", qvxtest::MakeHeif(heif)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    // A first load with the default options shows that the file is sound and tells how many bytes
    // its pixels take, which the budget below is built from.
    imaging::Result<Decoded> whole = imaging::decode(c.file.data(), c.file.size(), {});
    ASSERT_TRUE(whole.ok()) << whole.error().message;
    ASSERT_TRUE(whole->pages[0].profile);
    // The bytes must match exactly, otherwise icc.size() would not be the profile's true share of
    // the budget.
    ASSERT_EQ(whole->pages[0].profile->bytes, icc);
    imaging::DecodeOptions options;
    // The exact need, which must pass; one byte less must then fail. Together the two loads pin
    // the limit to the byte and show that the profile is counted once.
    options.max_load_bytes = whole->pages[0].byte_size() + icc.size();
    EXPECT_TRUE(imaging::decode(c.file.data(), c.file.size(), options).ok());
    options.max_load_bytes -= 1;
    imaging::Result<Decoded> short_one = imaging::decode(c.file.data(), c.file.size(), options);
    EXPECT_FALSE(short_one.ok()) << "a byte short";
    // A result that succeeded has no error to read, so the kind is checked for refusals alone.
    if (short_one.ok()) continue;
    EXPECT_EQ(short_one.error().kind, imaging::Failure::TooLarge) << short_one.error().message;
  }
}

// A one-strip grey TIFF whose strip offset points 100 bytes before the end of the file, so that
// the 256 bytes of the strip run past it.
std::vector<std::uint8_t> strip_past_the_end() {
  std::vector<std::uint8_t> file =
      codec_test::tiff_file(16, 16, {}, std::vector<std::uint8_t>(256, 7));
  // Reads a little-endian 32-bit number. Each byte is widened before it is shifted, because a
  // plain byte becomes a signed int, and one of 128 or more shifted by 24 would run into its sign
  // bit.
  auto u32 = [&](std::size_t at) {
    return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 |
           std::uint32_t(file[at + 2]) << 16 | std::uint32_t(file[at + 3]) << 24;
  };
  // Bytes 4 to 7 of a TIFF header hold the offset of the first IFD, which starts with a two-byte
  // entry count followed by entries of 12 bytes.
  const std::size_t ifd = u32(4);
  const std::size_t count = file[ifd] | file[ifd + 1] << 8;
  for (std::size_t e = ifd + 2; e < ifd + 2 + 12 * count; e += 12) {
    // Tag 273 is StripOffsets; other entries are left alone.
    if ((file[e] | file[e + 1] << 8) != 273) continue;
    // The strip still needs 16 × 16 = 256 bytes but now finds 100, so 156 are missing.
    const std::uint32_t offset = std::uint32_t(file.size() - 100);
    // The value field starts 8 bytes into the entry, after tag, type and count. With a single
    // strip the offset itself is stored there, low byte first.
    for (int i = 0; i < 4; ++i) file[e + 8 + i] = std::uint8_t(offset >> (8 * i));
  }
  return file;
}

// A TIFF of `count` 1 × 1 pages.
std::vector<std::uint8_t> tiny_pages(int count) { return grey_pages(count, 1, 1); }

// One input for each kind of failure, from data that no codec claims to a file with too many
// pages.
TEST(CodecLimits, EachFailureSaysWhyInOneLineWithItsKind) {
  using imaging::Failure;
  // With a single frame cut in half there is no complete frame that could be returned, so the load
  // has to fail.
  std::vector<std::uint8_t> half_gif = codec_test::corpus_file("gif/hopper.gif");  // one frame
  half_gif.resize(half_gif.size() / 2);
  struct Case {
    const char *name;
    std::vector<std::uint8_t> bytes;
    Failure kind;
    const char *reason;
  };
  const Case cases[] = {
      {"text",
       {'h', 'e', 'l', 'l', 'o'},
       Failure::NotAnImage,
       "decode: not a PNG, JPEG, GIF, TIFF, BMP, HEIF or WebP file"},
      {"PNG cut in its data", codec_test::corpus_file("bad/truncated_image.png"),
       Failure::Truncated, "PNG: file is truncated"},
      {"JPEG cut in its data", codec_test::corpus_file("bad/truncated_jpeg.jpg"),
       Failure::Truncated, "JPEG: file is truncated"},
      {"GIF cut in its first frame", half_gif, Failure::Truncated, "GIF: file is truncated"},
      {"BMP cut in its rows", codec_test::corpus_file("bad/shortfile.bmp"), Failure::Truncated,
       "BMP: pixel data is truncated"},
      {"lossless JPEG", codec_test::corpus_file("jpeg/jpeg_lossless_sel4.jpg"),
       Failure::Unsupported, "JPEG: lossless JPEG is not supported"},
      {"TIFF whose strip runs past the end", strip_past_the_end(), Failure::Truncated,
       "TIFF: cannot read strip 0"},
      {"TIFF of 1025 pages", tiny_pages(1025), Failure::TooManyPages,
       "TIFF: too many pages (more than 1024)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    imaging::Result<Decoded> d = imaging::decode(c.bytes.data(), c.bytes.size(), {});
    // Must stop here on success, since the checks below read the error.
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error().kind, c.kind) << d.error().message;
    EXPECT_EQ(d.error().message.rfind(c.reason, 0), 0u) << d.error().message;
    // Messages may include text from a codec library, which must not bring line breaks with it.
    EXPECT_EQ(d.error().message.find('\n'), std::string::npos);
  }
  // The limit is inclusive: 1024 pages still load, while the 1025 in the table are refused.
  Decoded most;
  const std::vector<std::uint8_t> allowed = tiny_pages(1024);
  EXPECT_TRUE(imaging::decode(allowed.data(), allowed.size(), {}, most));
}

// format is the last part of a fault site's name, so it must match the codec's lower-case spelling
// there; file is a path in the corpus.
struct Sample {
  const char *format;
  const char *file;
};
const Sample kSamples[] = {
    {"png", "png/basn6a16.png"}, {"jpeg", "jpeg/hopper_orientation_6.jpg"},
    {"gif", "gif/iss634.gif"},   {"tiff", "tiff/multipage.tiff"},
    {"bmp", "bmp/rgb24png.bmp"},
};

// Makes each decoder fail once on a file that is otherwise good, then loads the same file again.
TEST(CodecLimits, DecoderFaultSitesFailAsOnBadData) {
  for (const Sample &s : kSamples) {
    SCOPED_TRACE(s.file);
    const std::vector<std::uint8_t> bytes = codec_test::corpus_file(s.file);
    // The 1 makes the first call of the site fail, for example imaging.decode.png for the PNG
    // sample.
    qvx_fault_arm((std::string("imaging.decode.") + s.format).c_str(), 1, 0);
    Decoded d;
    imaging::Error error;
    EXPECT_FALSE(imaging::decode(bytes.data(), bytes.size(), {}, d, &error));
    EXPECT_NE(error.message.find("injected failure"), std::string::npos) << error.message;
    EXPECT_TRUE(d.pages.empty());
    // The site is still armed, yet this load must succeed: the fault fires once, and the failed
    // load must leave nothing behind in d or error that disturbs the next one.
    EXPECT_TRUE(imaging::decode(bytes.data(), bytes.size(), {}, d, &error)) << error.message;
    qvx_fault_disarm_all();
  }
}

// Fails the first allocation, then the second, and so on, until a load gets through because it
// needs fewer than nth.
TEST(CodecLimits, EveryFailedAllocationFailsTheDecodeCleanly) {
  // Each file takes more than one allocation (pages, an upright copy, an embedded stream).
  for (const Sample &s : kSamples) {
    SCOPED_TRACE(s.file);
    const std::vector<std::uint8_t> bytes = codec_test::corpus_file(s.file);
    bool decoded = false;
    // A file that takes two allocations fails for nth 1 and 2 and loads at 3. The bound of 8 means
    // that a sample may need at most 7; with more, decoded stays false and the final check fails.
    for (int nth = 1; nth <= 8 && !decoded; ++nth) {
      qvx_fault_arm("imaging.alloc", nth, 0);
      Decoded d;
      imaging::Error error;
      decoded = imaging::decode(bytes.data(), bytes.size(), {}, d, &error);
      if (!decoded) {
        EXPECT_NE(error.message.find("out of memory"), std::string::npos) << error.message;
        // Pages finished before the failing allocation must not be handed out either.
        EXPECT_TRUE(d.pages.empty());
      }
      // Needed after a success as well, because a fault that did not fire would otherwise stay
      // armed for later code.
      qvx_fault_disarm_all();
    }
    // Shows that the loop ended with a real load, so each allocation the file needs has had its
    // turn at failing.
    EXPECT_TRUE(decoded);
  }
}

TEST(CodecLimits, SniffingGoesBySignature) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    Format format;
  };
  // Near misses stand beside the real signatures: a JPEG needs its third byte, a RIFF file needs
  // all of WEBP from byte 8, and the ftyp box is judged by the brand after it. The inputs that are
  // cut short also check that a signature is not read beyond the given size.
  const Case cases[] = {
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, Format::PNG},
      {{0x89, 'P', 'N', 'G', '\n', 0x1a, '\n'}, Format::None},  // text-mode damage
      {{0xff, 0xd8, 0xff, 0xe0}, Format::JPEG},
      {{0xff, 0xd8}, Format::None},
      {{'G', 'I', 'F', '8', '7', 'a'}, Format::GIF},
      {{'G', 'I', 'F', '8', '9', 'a'}, Format::GIF},
      {{'G', 'I', 'F', '8', '8', 'a'}, Format::None},
      {{'I', 'I', 42, 0}, Format::TIFF},
      {{'M', 'M', 0, 42}, Format::TIFF},
      {{'I', 'I', 43, 0}, Format::TIFF},  // BigTIFF
      {{'B', 'M'}, Format::BMP},
      {{'R', 'I', 'F', 'F', 9, 0, 0, 0, 'W', 'E', 'B', 'P'}, Format::WebP},
      {{'R', 'I', 'F', 'F', 9, 0, 0, 0, 'W', 'A', 'V', 'E'}, Format::None},  // a sound
      {{'R', 'I', 'F', 'F', 9, 0, 0, 0, 'W', 'E', 'B'}, Format::None},
      {{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c'}, Format::HEIF},
      {{0, 0, 0, 24, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1'}, Format::HEIF},
      {{0, 0, 0, 24, 'f', 't', 'y', 'p', 'm', 'p', '4', '2'}, Format::None},  // a film
      {{}, Format::None},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(imaging::sniff(c.bytes.data(), c.bytes.size()), c.format)
        << imaging::format_name(c.format);
  }
  // A null pointer gives None even when the size claims there are bytes to read.
  EXPECT_EQ(imaging::sniff(nullptr, 10), Format::None);
  Decoded d;
  imaging::Error error;
  const std::uint8_t text[] = "plain text";
  // sizeof counts the closing zero of the string, so 11 bytes are passed.
  EXPECT_FALSE(imaging::decode(text, sizeof text, {}, d, &error));
  // The message begins with decode and not with a format, since no codec was chosen.
  EXPECT_EQ(error.message, "decode: not a PNG, JPEG, GIF, TIFF, BMP, HEIF or WebP file");
}

}  // namespace

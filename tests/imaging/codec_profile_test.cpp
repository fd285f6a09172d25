// The colour profiles the codecs read and write: PNG iCCP and sRGB, JPEG APP2 ICC chunks, TIFF's
// profile tag on each page; broken chunk sequences and unusable profiles give untagged pages.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "codec_test_support.hpp"
#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"
#include "test_profiles.hpp"

namespace {

using imaging::ColorModel;
using imaging::Decoded;
using qvxtest::ProfileBytes;
using qvxtest::TestProfile;

// A bitmap of the model (grey or RGB, 8 bits, no alpha) with a ramp of colours.
imaging::Bitmap ramp(ColorModel model) {
  imaging::Bitmap b;
  const int samples = model == ColorModel::Gray ? 1 : 3;
  EXPECT_TRUE(imaging::allocate(b, 16, 8, 8, samples, false, model));
  for (std::int32_t y = 0; y < b.height; ++y) {
    // Values wrap at 256: the last RGB sample of the last row is 47 * 5 + 7 * 9 = 298, stored as
    // 42.
    for (std::int32_t x = 0; x < b.width * samples; ++x) b.row(y)[x] = std::uint8_t(x * 5 + y * 9);
  }
  return b;
}

imaging::Bitmap tagged(imaging::Bitmap b, TestProfile profile) {
  const std::vector<std::uint8_t> bytes = ProfileBytes(profile);
  // The profile is checked against the bitmap's own model, and a null result means it was refused.
  // The bitmap came in by value, so the caller's copy stays untagged.
  b.profile = imaging::profile_from_bytes(bytes.data(), bytes.size(), b.model);
  EXPECT_NE(b.profile, nullptr);
  return b;
}

std::vector<std::uint8_t> encoded(imaging::Format format, const imaging::Bitmap &b) {
  imaging::EncodedBytes out;
  EXPECT_TRUE(imaging::encode(format, b, {}, out));
  return {out.data(), out.data() + out.size()};
}

Decoded decoded(const std::vector<std::uint8_t> &bytes) {
  Decoded out;
  imaging::Error error;
  EXPECT_TRUE(imaging::decode(bytes.data(), bytes.size(), {}, out, &error)) << error.message;
  return out;
}

// No profile reads as an empty vector, so the tests can compare tagged and untagged pages with the
// same EXPECT_EQ.
std::vector<std::uint8_t> profile_of(const imaging::Bitmap &page) {
  return page.profile ? page.profile->bytes : std::vector<std::uint8_t>{};
}

TEST(CodecProfile, EachFormatReadsBackTheProfileItWroteByteForByte) {
  const struct Case {
    imaging::Format format;
    ColorModel model;
    TestProfile profile;
  } cases[] = {
      {imaging::Format::PNG, ColorModel::RGB, TestProfile::AdobeRgb},
      {imaging::Format::PNG, ColorModel::Gray, TestProfile::Gray},
      {imaging::Format::JPEG, ColorModel::RGB, TestProfile::SwappedRedGreen},
      {imaging::Format::JPEG, ColorModel::Gray, TestProfile::Gray},
      {imaging::Format::TIFF, ColorModel::RGB, TestProfile::AdobeRgb},
      {imaging::Format::TIFF, ColorModel::Gray, TestProfile::Gray},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(imaging::format_name(c.format)) + " " +
                 imaging::color_model_name(c.model));
    const Decoded d = decoded(encoded(c.format, tagged(ramp(c.model), c.profile)));
    ASSERT_EQ(d.pages.size(), 1u);
    // The bytes are compared whole, so a codec that rebuilt an equivalent profile instead of
    // carrying the original would fail.
    EXPECT_EQ(profile_of(d.pages[0]), ProfileBytes(c.profile));
    EXPECT_EQ(d.pages[0].profile->space, c.model);
  }
}

TEST(CodecProfile, ProfilesOfRealFilesSurviveBeingWrittenAgain) {
  for (const char *path : {"png/icc_profile.png", "png/ljt-monkey16.png",
                           "png/F-exif-chunk-early.png", "jpeg/pil_sample_rgb.jpg"}) {
    const Decoded source = codec_test::decode_corpus(path);
    // Without this check a source read as untagged would compare empty with empty below, and the
    // test would pass without testing anything.
    ASSERT_NE(source.pages[0].profile, nullptr) << path;
    for (imaging::Format format :
         {imaging::Format::PNG, imaging::Format::JPEG, imaging::Format::TIFF}) {
      SCOPED_TRACE(std::string(path) + " as " + imaging::format_name(format));
      const Decoded again = decoded(encoded(format, source.pages[0]));
      EXPECT_EQ(profile_of(again.pages[0]), profile_of(source.pages[0]));
    }
  }
}

// BMP and GIF take part here although the round-trip tests above leave them out: whatever the
// format, the reader must not invent a profile.
TEST(CodecProfile, UntaggedBitmapsStayUntaggedThroughEveryFormat) {
  for (imaging::Format format : {imaging::Format::PNG, imaging::Format::JPEG, imaging::Format::TIFF,
                                 imaging::Format::BMP, imaging::Format::GIF}) {
    SCOPED_TRACE(imaging::format_name(format));
    const Decoded d = decoded(encoded(format, ramp(ColorModel::RGB)));
    ASSERT_FALSE(d.pages.empty());
    EXPECT_EQ(d.pages[0].profile, nullptr);
  }
}

TEST(CodecProfile, TiffPagesKeepTheirOwnProfiles) {
  // The untagged page sits between two tagged ones, so a profile carried over from the page before
  // would show on it. The last page also changes the colour model.
  const std::vector<imaging::Bitmap> pages = {tagged(ramp(ColorModel::RGB), TestProfile::AdobeRgb),
                                              ramp(ColorModel::RGB),
                                              tagged(ramp(ColorModel::Gray), TestProfile::Gray)};
  imaging::EncodedBytes file;
  ASSERT_TRUE(imaging::encode_tiff(pages, {}, file));
  const Decoded d = decoded({file.data(), file.data() + file.size()});
  ASSERT_EQ(d.pages.size(), 3u);
  EXPECT_EQ(profile_of(d.pages[0]), ProfileBytes(TestProfile::AdobeRgb));
  EXPECT_EQ(d.pages[1].profile, nullptr);
  EXPECT_EQ(profile_of(d.pages[2]), ProfileBytes(TestProfile::Gray));
}

// One APP2 ICC segment: sequence number, count and a slice of the profile.
std::vector<std::uint8_t> icc_segment(int sequence, int count, const std::uint8_t *data,
                                      std::size_t size) {
  // The length counts its own 2 bytes, the 12 of the name, the sequence and count bytes and the
  // data, but not the marker. A slice of 500 bytes gives 516, written as 2 and 4. The field has 16
  // bits, so a slice can hold at most 65519 bytes.
  const std::size_t length = 2 + 12 + 2 + size;
  std::vector<std::uint8_t> s = {0xff, 0xe2, std::uint8_t(length >> 8), std::uint8_t(length)};
  const char name[] = "ICC_PROFILE";
  // sizeof takes in the terminating zero, which is part of the 12-byte identifier.
  s.insert(s.end(), name, name + sizeof name);
  s.push_back(std::uint8_t(sequence));
  s.push_back(std::uint8_t(count));
  s.insert(s.end(), data, data + size);
  return s;
}

// An untagged RGB JPEG with the profile split into three chunks, spliced in after SOI as
// (sequence, count) says for each chunk index 0..2 (a negative index leaves a chunk out).
struct Chunk {
  int index, sequence, count;
};
std::vector<std::uint8_t> jpeg_with_chunks(const std::vector<std::uint8_t> &profile,
                                           const std::vector<Chunk> &chunks) {
  std::vector<std::uint8_t> file = encoded(imaging::Format::JPEG, ramp(ColorModel::RGB));
  const std::size_t third = profile.size() / 3;
  std::vector<std::uint8_t> segments;
  for (const Chunk &c : chunks) {
    const std::size_t begin = std::size_t(c.index) * third;
    // The last chunk takes what the division leaves over: 560 bytes split into 186, 186 and 188.
    const std::size_t end = c.index == 2 ? profile.size() : begin + third;
    const auto s = icc_segment(c.sequence, c.count, profile.data() + begin, end - begin);
    segments.insert(segments.end(), s.begin(), s.end());
  }
  // The first two bytes are the SOI marker, which must stay in front, so the segments go in right
  // behind it.
  file.insert(file.begin() + 2, segments.begin(), segments.end());
  return file;
}

TEST(CodecProfile, JpegChunksJoinOnlyWhenTheyNumberOneToCountInOrder) {
  const std::vector<std::uint8_t> profile = ProfileBytes(TestProfile::AdobeRgb);
  // Each case changes one thing about the valid sequence in the first row. The profile's bytes
  // stay good throughout, so only the numbering can cause a refusal.
  const struct Case {
    const char *what;
    std::vector<Chunk> chunks;
    bool tagged;
  } cases[] = {
      {"in order", {{0, 1, 3}, {1, 2, 3}, {2, 3, 3}}, true},
      {"one missing", {{0, 1, 3}, {2, 3, 3}}, false},
      {"the last missing", {{0, 1, 3}, {1, 2, 3}}, false},
      {"one repeated", {{0, 1, 3}, {1, 2, 3}, {1, 2, 3}, {2, 3, 3}}, false},
      {"out of order", {{0, 1, 3}, {2, 3, 3}, {1, 2, 3}}, false},
      {"counts that disagree", {{0, 1, 3}, {1, 2, 4}, {2, 3, 3}}, false},
      {"sequence zero", {{0, 0, 3}, {1, 1, 3}, {2, 2, 3}}, false},
      {"count zero", {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}}, false},
      {"more chunks than the count", {{0, 1, 2}, {1, 2, 2}, {2, 3, 2}}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A broken sequence costs the image its profile and nothing more: decoding must still succeed
    // and give one page.
    const Decoded d = decoded(jpeg_with_chunks(profile, c.chunks));
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(profile_of(d.pages[0]), c.tagged ? profile : std::vector<std::uint8_t>{});
  }
}

// The file's iCCP chunk (name, compression method, zlib stream) replaced by `data`.
std::vector<std::uint8_t> png_with_iccp(const std::vector<std::uint8_t> &data) {
  const std::vector<std::uint8_t> plain = encoded(imaging::Format::PNG, ramp(ColorModel::RGB));
  // The first 33 bytes are the 8-byte signature and the 25-byte IHDR chunk (13 bytes of data and
  // 12 around them). An iCCP chunk has to come before the image data, so it is spliced in here.
  // The file is made from an untagged bitmap, so this is its only profile.
  std::vector<std::uint8_t> file(plain.begin(), plain.begin() + 33);  // signature and IHDR
  const auto chunk = codec_test::png_chunk("iCCP", data);
  file.insert(file.end(), chunk.begin(), chunk.end());
  file.insert(file.end(), plain.begin() + 33, plain.end());
  return file;
}

std::vector<std::uint8_t> iccp_data(const std::vector<std::uint8_t> &profile) {
  // The profile name with its closing zero, then compression method 0, which is deflate.
  std::vector<std::uint8_t> data = {'I', 'C', 'C', 0, 0};
  // compressBound gives the worst case for the buffer. compress2 then lowers size to the bytes
  // really written, and only those are copied, as the rest of the buffer would trail the stream as
  // junk.
  uLongf size = compressBound(uLong(profile.size()));
  std::vector<std::uint8_t> packed(size);
  EXPECT_EQ(compress2(packed.data(), &size, profile.data(), uLong(profile.size()), 9), Z_OK);
  data.insert(data.end(), packed.begin(), packed.begin() + std::ptrdiff_t(size));
  return data;
}

TEST(CodecProfile, PngProfilesThatCannotBeUsedLeaveTheImageUntagged) {
  const std::vector<std::uint8_t> adobe = ProfileBytes(TestProfile::AdobeRgb);
  std::vector<std::uint8_t> damaged = iccp_data(adobe);
  // The byte is flipped before png_chunk computes the CRC, so the chunk itself is valid and the
  // damage only shows when the profile is inflated.
  damaged[damaged.size() / 2] ^= 0xff;
  // A profile header stating 6 MB followed by zeros: inflates beyond the limit.
  std::vector<std::uint8_t> huge(6 << 20, 0);
  // The size field is big-endian: 0x00600000 is 6,291,456, exactly the length of the vector. The
  // stated size is therefore true, and the profile is refused for being too large, not for a
  // mismatch.
  huge[0] = 0x00, huge[1] = 0x60, huge[2] = 0x00, huge[3] = 0x00;
  // An ICC header carries this signature at offset 36. With it in place the data is not turned
  // down at once as something other than a profile.
  std::copy_n("acsp", 4, huge.begin() + 36);
  const struct Case {
    const char *what;
    std::vector<std::uint8_t> iccp;
    bool tagged;
  } cases[] = {
      {"a good profile", iccp_data(adobe), true},
      {"a damaged zlib stream", damaged, false},
      {"a grey profile on RGB pixels", iccp_data(ProfileBytes(TestProfile::Gray)), false},
      {"bytes that are no profile", iccp_data(std::vector<std::uint8_t>(500, 7)), false},
      {"a profile over the size limit", iccp_data(huge), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = decoded(png_with_iccp(c.iccp));
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(profile_of(d.pages[0]), c.tagged ? adobe : std::vector<std::uint8_t>{});
  }
}

// The profile with the data of one tag (found in the tag table) made unreadable: lcms2 still
// opens it and sees the tag, but cannot build a conversion from it.
std::vector<std::uint8_t> with_broken_tag(std::vector<std::uint8_t> profile, const char tag[4]) {
  // Numbers in an ICC profile are big-endian whatever the machine, so they are put together byte
  // by byte.
  auto be32 = [&](std::size_t at) {
    return std::uint32_t(profile[at]) << 24 | std::uint32_t(profile[at + 1]) << 16 |
           std::uint32_t(profile[at + 2]) << 8 | profile[at + 3];
  };
  // The tag count follows the 128-byte header. The entries start at 132 and take 12 bytes each
  // (signature, offset, size), so entry 2 is at 156.
  const std::uint32_t count = be32(128);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 132 + std::size_t(i) * 12;
    // The entry stays as it is and the four bytes its offset points to are overwritten. Those name
    // the type of the tag's data, so the tag is still listed but cannot be read. Other tags that
    // share the same data break with it.
    if (std::memcmp(&profile[entry], tag, 4) == 0)
      std::memcpy(&profile[be32(entry + 4)], "zzzz", 4);
  }
  return profile;
}

TEST(CodecProfile, AProfileLcmsCannotConvertFromIsNoProfile) {
  const std::vector<std::uint8_t> broken =
      with_broken_tag(ProfileBytes(TestProfile::AdobeRgb), "rTRC");
  // If the tag were not in the table, with_broken_tag would hand the profile back unchanged. This
  // check stops the test from going on with a good profile.
  ASSERT_NE(broken, ProfileBytes(TestProfile::AdobeRgb));
  EXPECT_EQ(imaging::profile_from_bytes(broken.data(), broken.size(), ColorModel::RGB), nullptr);
  // The same bytes go through the PNG reader, which must drop the profile and still decode the
  // image.
  const Decoded d = decoded(png_with_iccp(iccp_data(broken)));
  EXPECT_EQ(d.pages[0].profile, nullptr);
}

TEST(CodecProfile, PngSrgbChunkTagsSrgbAndGammaAloneIsIgnored) {
  const std::vector<std::uint8_t> plain = encoded(imaging::Format::PNG, ramp(ColorModel::RGB));
  // Splices a chunk in right after IHDR, as png_with_iccp does, but of any type.
  auto with_chunk = [&](const char type[4], const std::vector<std::uint8_t> &data) {
    std::vector<std::uint8_t> file(plain.begin(), plain.begin() + 33);
    const auto chunk = codec_test::png_chunk(type, data);
    file.insert(file.end(), chunk.begin(), chunk.end());
    file.insert(file.end(), plain.begin() + 33, plain.end());
    return file;
  };
  // The chunk's one byte is the rendering intent, 0 for perceptual. The chunk holds no profile
  // data, so the reader has to supply the sRGB profile itself.
  const Decoded srgb = decoded(with_chunk("sRGB", {0}));
  ASSERT_NE(srgb.pages[0].profile, nullptr);
  EXPECT_NE(srgb.pages[0].profile->description.find("sRGB"), std::string::npos);
  // 0xb18f is 45455, the gamma 1/2.2 times 100000.
  const Decoded gamma = decoded(with_chunk("gAMA", {0, 0, 0xb1, 0x8f}));
  EXPECT_EQ(gamma.pages[0].profile, nullptr);
  const Decoded plain_page = decoded(plain);
  // Ignored means that the pixels are left alone too: they must match the file without the chunk
  // exactly.
  EXPECT_EQ(codec_test::max_difference(gamma.pages[0], plain_page.pages[0]), 0u);
}

TEST(CodecProfile, TiffProfileTagsThatCannotBeUsedLeaveThePageUntagged) {
  std::vector<std::uint8_t> truncated = ProfileBytes(TestProfile::Gray);
  // The end of the profile is lost while its header stays whole, so a look at the header's colour
  // space alone would still accept it.
  truncated.resize(truncated.size() - 40);
  for (const auto &bytes : {ProfileBytes(TestProfile::AdobeRgb), truncated}) {
    imaging::Bitmap grey = ramp(ColorModel::Gray);
    // Written as it is, bypassing the reader's checks: an RGB profile on grey pixels, or a cut one.
    auto profile = std::make_shared<imaging::ColorProfile>();
    profile->bytes = bytes;
    // The profile object claims grey, matching the pixels. Only the bytes written to the file can
    // tell the reader otherwise.
    profile->space = ColorModel::Gray;
    grey.profile = profile;
    const Decoded d = decoded(encoded(imaging::Format::TIFF, grey));
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_EQ(d.pages[0].profile, nullptr);
  }
}

// The CMYK press profile ycck.jpg carries, joined from its APP2 chunks (in order in that file).
std::vector<std::uint8_t> corpus_cmyk_profile() {
  const std::vector<std::uint8_t> file = codec_test::corpus_file("jpeg/ycck.jpg");
  std::vector<std::uint8_t> profile;
  // Walks the marker segments from behind SOI up to SOS (0xda), after which compressed data
  // follows. A missing corpus file is empty and gives an empty profile, which the calling tests
  // catch.
  for (std::size_t at = 2; at + 4 <= file.size() && file[at] == 0xff && file[at + 1] != 0xda;) {
    const std::size_t length = std::size_t(file[at + 2]) << 8 | file[at + 3];
    // 16 bytes are the length field, the name and the two numbering bytes, so a longer segment
    // holds at least one byte of profile. The 12 compared bytes include the name's closing zero.
    if (file[at + 1] == 0xe2 && length > 16 && std::memcmp(&file[at + 4], "ICC_PROFILE", 12) == 0) {
      // The data starts 18 bytes after the marker: 2 for the marker, 2 for the length, 12 for the
      // name and 2 for the numbering. With a length of 516 the range is at + 18 to at + 518, which
      // is 500 bytes.
      profile.insert(profile.end(), file.begin() + std::ptrdiff_t(at + 18),
                     file.begin() + std::ptrdiff_t(at + 2 + length));
    }
    at += 2 + length;
  }
  return profile;
}

// The file's CMYK samples as libjpeg itself gives them (Adobe's inverted inks).
std::vector<std::uint8_t> raw_cmyk(const std::vector<std::uint8_t> &file, int &width) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  // The error handler must be in place before the decompressor is created, since creating it can
  // already report an error. The standard handler ends the whole program on a fatal one.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Reading the header sets a default output space, so the choice has to come after it and before
  // decompression starts. libjpeg then undoes YCCK into CMYK without looking at any profile.
  cinfo.out_color_space = JCS_CMYK;
  jpeg_start_decompress(&cinfo);
  width = int(cinfo.output_width);
  std::vector<std::uint8_t> samples(std::size_t(cinfo.output_width) * cinfo.output_height * 4);
  // jpeg_read_scanlines moves output_scanline forward itself, which both ends the loop and picks
  // the next row's place in the buffer.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = samples.data() + std::size_t(cinfo.output_scanline) * cinfo.output_width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return samples;
}

// The largest difference between a decoded 8-bit RGB page and the expected RGB samples.
int largest_difference(const imaging::Bitmap &page, const std::vector<std::uint8_t> &rgb) {
  int worst = 0;
  for (std::int32_t y = 0; y < page.height; ++y) {
    for (std::int32_t x = 0; x < page.width * 3; ++x) {
      // The expected samples are packed without padding, so row 1 of a page 12 pixels wide starts
      // at 36. The vector must hold width * height * 3 samples.
      const int expected = rgb[(std::size_t(y) * page.width) * 3 + x];
      worst = std::max(worst, std::abs(int(page.row(y)[x]) - expected));
    }
  }
  return worst;
}

TEST(CodecProfile, CmykJpegWithAProfileIsConvertedAsLcmsConvertsIt) {
  const std::vector<std::uint8_t> profile = corpus_cmyk_profile();
  // A corpus file that is missing or carries no profile ends the test here, before raw_cmyk hands
  // the file to libjpeg.
  ASSERT_GT(profile.size(), 100000u);
  const std::vector<std::uint8_t> file = codec_test::corpus_file("jpeg/ycck.jpg");
  int width = 0;
  const std::vector<std::uint8_t> cmyk = raw_cmyk(file, width);
  const Decoded d = decoded(file);
  ASSERT_EQ(d.pages[0].model, ColorModel::RGB);
  EXPECT_EQ(d.pages[0].profile, nullptr) << "the pixels are sRGB now";
  // The last argument goes with the inverted inks that raw_cmyk returns; the TIFF test below
  // writes its inks as they are and leaves it out. One step of 255 is allowed for rounding.
  EXPECT_LE(largest_difference(d.pages[0], qvxtest::ConvertedToSrgb(profile, cmyk, 4, true)), 1);
}

TEST(CodecProfile, CmykTiffWithAProfileIsConvertedAsLcmsConvertsIt) {
  const std::vector<std::uint8_t> profile = corpus_cmyk_profile();
  imaging::Bitmap cmyk;
  ASSERT_TRUE(imaging::allocate(cmyk, 12, 5, 8, 4, false, ColorModel::CMYK));
  for (std::int32_t y = 0; y < cmyk.height; ++y) {
    for (std::int32_t x = 0; x < cmyk.width * 4; ++x)
      cmyk.row(y)[x] = std::uint8_t(x * 21 + y * 50);
  }
  const std::vector<std::uint8_t> inks(cmyk.row(0), cmyk.row(0) + cmyk.byte_size());
  // The reference without a profile has to be encoded before the next line tags the same bitmap.
  const Decoded untagged = decoded(encoded(imaging::Format::TIFF, cmyk));
  cmyk.profile = imaging::profile_from_bytes(profile.data(), profile.size(), ColorModel::CMYK);
  ASSERT_NE(cmyk.profile, nullptr);
  const Decoded d = decoded(encoded(imaging::Format::TIFF, cmyk));
  ASSERT_EQ(d.pages[0].model, ColorModel::RGB);
  // The pixels have become RGB, which a CMYK profile no longer describes, so it must not stay on
  // the page.
  EXPECT_EQ(d.pages[0].profile, nullptr);
  EXPECT_LE(largest_difference(d.pages[0], qvxtest::ConvertedToSrgb(profile, inks, 4)), 1);
  // max_difference works on the 16-bit scale, where one 8-bit step is 257, so the pages must
  // differ by more than 10 steps somewhere. A reader that ignored the profile would give two equal
  // pages.
  EXPECT_GT(codec_test::max_difference(d.pages[0], untagged.pages[0]), 10u * 257)
      << "without the profile the plain ink formula applies";
}

TEST(CodecProfile, AProfileNamesItselfAndItsColourSpace) {
  const imaging::Bitmap b = tagged(ramp(ColorModel::RGB), TestProfile::AdobeRgb);
  // The description comes out of the profile's own data, as tagged passes in nothing but the bytes
  // and the model.
  EXPECT_EQ(b.profile->description, "Adobe RGB (1998)");
  EXPECT_STREQ(imaging::color_model_name(b.profile->space), "RGB");
}

}  // namespace

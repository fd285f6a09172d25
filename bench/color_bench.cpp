// What honouring colour profiles costs, each tagged case against the same pixels untagged in
// the same run:
//  - Thumbnail: a 6000 × 4000 JPEG (24 Mpixels, quality 90) loaded with -[NSImage
//    initWithData:] and drawn at 256 × 171 with high interpolation into a lockFocus image, as
//    qvx convert --size does; tagged Adobe RGB (1998) against untagged. The draw reads a DCT
//    decode at an eighth and converts only the drawn pixels.
//  - PNG to PNG: a 1536 × 1152 photo-like PNG loaded, its TIFF data made into a bitmap and that
//    encoded as PNG (the category's PNG road); tagged against untagged.
// Counters: `ratio` is the tagged case's best time over the untagged one's; `tagged_ms` and
// `untagged_ms` those best times. The reported time is the tagged case's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "AppKit/AppKit.h"
#include "imaging/codecs.hpp"
#include "imaging/color_profile.hpp"
#include "made_profiles.hpp"
#include "objc/runtime.h"
#include "objc/send.hpp"
#include "timing.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Smooth gradients with noise, so that the codecs see photo-like data.
imaging::Bitmap Photo(std::int32_t width, std::int32_t height) {
  imaging::Bitmap b;
  imaging::allocate(b, width, height, 8, 3, false, imaging::ColorModel::RGB);
  std::minstd_rand noise(7);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t *row = b.row(y);
    for (std::int32_t x = 0; x < width; ++x) {
      const int n = int(noise() % 17) - 8;
      row[x * 3] = std::uint8_t(std::clamp(x * 255 / width + n, 0, 255));
      row[x * 3 + 1] = std::uint8_t(std::clamp(y * 255 / height + n, 0, 255));
      row[x * 3 + 2] = std::uint8_t(std::clamp((x + y) * 127 / (width + height) + 64 + n, 0, 255));
    }
  }
  return b;
}

Bytes Encoded(imaging::Format format, const imaging::Bitmap &b, float quality) {
  imaging::EncodeOptions options;
  options.quality = quality;
  imaging::EncodedBytes out;
  if (!imaging::encode(format, b, options, out)) return {};
  return Bytes(out.data(), out.data() + out.size());
}

struct Files {
  Bytes jpeg_untagged, jpeg_tagged, png_untagged, png_tagged;
};

const Files &TheFiles() {
  static const Files files = [] {
    Files f;
    const Bytes adobe = qvxtest::AdobeRgbProfile();
    imaging::Bitmap big = Photo(6000, 4000);
    f.jpeg_untagged = Encoded(imaging::Format::JPEG, big, 0.9f);
    big.profile = imaging::profile_from_bytes(adobe.data(), adobe.size(), big.model);
    f.jpeg_tagged = Encoded(imaging::Format::JPEG, big, 0.9f);
    imaging::Bitmap photo = Photo(1536, 1152);
    f.png_untagged = Encoded(imaging::Format::PNG, photo, 1);
    photo.profile = imaging::profile_from_bytes(adobe.data(), adobe.size(), photo.model);
    f.png_tagged = Encoded(imaging::Format::PNG, photo, 1);
    return f;
  }();
  return files;
}

id DataOf(const Bytes &bytes) {
  return objc::send<id>(objc_getClass("NSData"), objc::sel<"dataWithBytes:length:">(),
                        static_cast<const void *>(bytes.data()), unsigned(bytes.size()));
}

void Thumbnail(const Bytes &file) {
  void *pool = objc_autoreleasePoolPush();
  id image = objc::send<id>(objc::send<id>(objc_getClass("NSImage"), objc::sel<"alloc">()),
                            objc::sel<"initWithData:">(), DataOf(file));
  id thumb = objc::send<id>(objc::send<id>(objc_getClass("NSImage"), objc::sel<"alloc">()),
                            objc::sel<"initWithSize:">(), NSMakeSize(256, 171));
  objc::send<void>(thumb, objc::sel<"lockFocus">());
  id context = objc::send<id>(objc_getClass("NSGraphicsContext"), objc::sel<"currentContext">());
  objc::send<void>(context, objc::sel<"setImageInterpolation:">(), 3u);
  objc::send<void>(image, objc::sel<"drawInRect:fromRect:operation:fraction:">(),
                   NSMakeRect(0, 0, 256, 171), NSMakeRect(0, 0, 6000, 4000), 2, 1.0f);
  objc::send<void>(thumb, objc::sel<"unlockFocus">());
  objc_release(thumb);
  objc_release(image);
  objc_autoreleasePoolPop(pool);
}

void PngToPng(const Bytes &file) {
  void *pool = objc_autoreleasePoolPush();
  id image = objc::send<id>(objc::send<id>(objc_getClass("NSImage"), objc::sel<"alloc">()),
                            objc::sel<"initWithData:">(), DataOf(file));
  id tiff = objc::send<id>(image, objc::sel<"TIFFRepresentation">());
  id rep =
      objc::send<id>(objc_getClass("NSBitmapImageRep"), objc::sel<"imageRepWithData:">(), tiff);
  benchmark::DoNotOptimize(objc::send<id>(rep, objc::sel<"representationUsingType:properties:">(),
                                          unsigned(NSPNGFileType), static_cast<id>(nullptr)));
  objc_release(image);
  objc_autoreleasePoolPop(pool);
}

// True when the file's first representation carries a profile.
bool LoadsTagged(const Bytes &file) {
  void *pool = objc_autoreleasePoolPush();
  id rep = objc::send<id>(objc_getClass("NSBitmapImageRep"), objc::sel<"imageRepWithData:">(),
                          DataOf(file));
  const bool tagged = rep != nullptr && objc::send<id>(rep, objc::sel<"valueForProperty:">(),
                                                       NSImageColorSyncProfileData) != nullptr;
  objc_autoreleasePoolPop(pool);
  return tagged;
}

// Each iteration times the untagged case and then the tagged one.
void TaggedAgainstUntagged(benchmark::State &state, const std::function<void(const Bytes &)> &run,
                           const Bytes &untagged, const Bytes &tagged) {
  if (untagged.empty() || tagged.empty() || LoadsTagged(untagged) || !LoadsTagged(tagged)) {
    state.SkipWithError("the files could not be made, or load tagged otherwise than made");
    return;
  }
  run(untagged);  // warm-up, and the transform cache filled as in a program that has drawn
  run(tagged);
  double best_tagged = 1e9, best_untagged = 1e9;
  for (auto _ : state) {
    best_untagged = std::min(best_untagged, bench::SecondsOf([&] { run(untagged); }));
    const double seconds = bench::SecondsOf([&] { run(tagged); });
    best_tagged = std::min(best_tagged, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["ratio"] = best_tagged / best_untagged;
  state.counters["tagged_ms"] = best_tagged * 1e3;
  state.counters["untagged_ms"] = best_untagged * 1e3;
}

void BM_Thumbnail24MpJpeg(benchmark::State &state) {
  const Files &f = TheFiles();
  TaggedAgainstUntagged(state, Thumbnail, f.jpeg_untagged, f.jpeg_tagged);
}

void BM_PngToPng(benchmark::State &state) {
  const Files &f = TheFiles();
  TaggedAgainstUntagged(state, PngToPng, f.png_untagged, f.png_tagged);
}

}  // namespace

BENCHMARK(BM_Thumbnail24MpJpeg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngToPng)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Decoding 12-megapixel (4000 × 3000) HEIC and WebP photos through -[NSBitmapImageRep
// initWithData:], each against the library's own decode of the same file to 8-bit RGB in the
// same run (libheif: the primary image interleaved, as our decoder asks; libwebp: WebPDecodeRGB
// with its defaults). The photos are made once by libheif (x265) and libwebp at quality 85
// from photo-like pixels.
//
// Counters: `ratio` is the road's best time over the library's best time (1.0 = as fast);
// `row_ms` and `raw_ms` those best times; `bytes` the file's size. The reported time is the
// road's.
#include <benchmark/benchmark.h>
#include <libheif/heif.h>
#include <webp/decode.h>

#include <algorithm>
#include <functional>

#include "AppKit/NSGraphics.h"
#include "Foundation/Foundation.h"
#include "made_photos.hpp"
#include "objc/runtime.h"
#include "objc/send.hpp"
#include "timing.hpp"

namespace {

using qvxtest::Bytes;

constexpr int kWidth = 4000, kHeight = 3000;

struct Photos {
  Bytes heic, webp;
};

const Photos &Shared() {
  static const Photos *photos = [] {
    const Bytes rgba = qvxtest::PhotoLikeRgba(kWidth, kHeight);
    qvxtest::HeifStill heic;
    heic.width = kWidth;
    heic.height = kHeight;
    heic.quality = 85;
    heic.rgba = rgba;
    return new Photos{qvxtest::MakeHeif(heic),
                      qvxtest::MakeWebp({kWidth, kHeight, false, false, 85, rgba})};
  }();
  return *photos;
}

// The road: a bitmap representation made from the data, inside a pool of its own.
bool InitWithData(const Bytes &file) {
  // Names an AppKit constant, so that the linker keeps AppKit, whose classes load with it.
  benchmark::DoNotOptimize(NSDeviceRGBColorSpace);
  void *pool = objc_autoreleasePoolPush();
  id data = objc::send<id>(objc::cls<"NSData">(), objc::sel<"dataWithBytes:length:">(),
                           static_cast<const void *>(file.data()), unsigned(file.size()));
  id rep = objc::send<id>(objc::cls<"NSBitmapImageRep">(), objc::sel<"alloc">());
  rep = objc::send<id>(rep, objc::sel<"initWithData:">(), data);
  const bool ok = rep != nullptr;
  objc_release(rep);
  objc_autoreleasePoolPop(pool);
  return ok;
}

bool LibheifDecode(const Bytes &file) {
  heif_context *context = heif_context_alloc();
  heif_image_handle *handle = nullptr;
  heif_image *image = nullptr;
  bool ok =
      heif_context_read_from_memory_without_copy(context, file.data(), file.size(), nullptr).code ==
          heif_error_Ok &&
      heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
      heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
              .code == heif_error_Ok;
  heif_image_release(image);
  heif_image_handle_release(handle);
  heif_context_free(context);
  return ok;
}

bool LibwebpDecode(const Bytes &file) {
  int width = 0, height = 0;
  std::uint8_t *rgb = WebPDecodeRGB(file.data(), file.size(), &width, &height);
  WebPFree(rgb);
  return rgb != nullptr;
}

// Each iteration times the library and then the road, so that both see the same load.
void RunAgainstRaw(benchmark::State &state, const Bytes &file,
                   const std::function<bool(const Bytes &)> &raw) {
  if (file.empty()) {
    state.SkipWithError("the encoder made no file");
    return;
  }
  if (!InitWithData(file)) {
    state.SkipWithError("initWithData: refused the file");
    return;
  }
  if (!raw(file)) {
    state.SkipWithError("the library did not decode the file");
    return;
  }
  double best_road = 1e9, best_raw = 1e9;
  for (auto _ : state) {
    best_raw = std::min(best_raw, bench::SecondsOf([&] { raw(file); }));
    const double seconds = bench::SecondsOf([&] { InitWithData(file); });
    best_road = std::min(best_road, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["ratio"] = best_road / best_raw;
  state.counters["row_ms"] = best_road * 1e3;
  state.counters["raw_ms"] = best_raw * 1e3;
  state.counters["bytes"] = double(file.size());
}

void BM_HeicInitWithData(benchmark::State &state) {
  RunAgainstRaw(state, Shared().heic, LibheifDecode);
}
void BM_WebpInitWithData(benchmark::State &state) {
  RunAgainstRaw(state, Shared().webp, LibwebpDecode);
}

BENCHMARK(BM_HeicInitWithData)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebpInitWithData)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The plug-in's encoded-data roads on a photo of 1536 × 1152 pixels, each against the raw
// library encoding the same pixels with the same settings in the same run: the category's
// PNG, GIF, JPEG (factor 1.0 and 0.75) and BMP methods sent to the image, and NSImageQVX's TIFF
// rows called through the host (uncompressed, LZW, PackBits, JPEG). The JPEG and BMP roads
// draw the image over white first; the photo is opaque, so both sides encode the same pixels.
//
// Counters: `ratio` is the road's best time over the raw library's best time (1.0 = as fast);
// `row_ms` and `raw_ms` those best times; `max_diff` the largest difference of a sample between
// the two outputs decoded again (0 where both sides wrote the same pixels losslessly). The
// reported time is the road's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <tiffio.h>

#include "Foundation/Foundation.h"
#include "bundle_loading.hpp"
#include "host/host.hpp"
#include "imaging/codecs.hpp"
#include "objc/runtime.h"
#include "objc/send.hpp"
#include "raw_encoders.hpp"
#include "timing.hpp"

namespace {

using bench::Bytes;
using bench::RgbPixels;

constexpr const char *kPhoto = "jpeg/junk_jpeg_header.jpg";  // 1024 × 768, scaled by 1.5
constexpr float kFactor = 0.75f;                             // JPEG quality 75 on both sides
constexpr int kFactorQuality = 75;

std::string CorpusDir() {
  const char *dir = std::getenv("QVX_CORPUS");
  return dir != nullptr ? dir : QVX_CORPUS_DIR;
}

Bytes FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string s = bytes.str();
  return Bytes(s.begin(), s.end());
}

// Sample c of pixel (x, y) of an 8-bit bitmap.
int SampleAt(const imaging::Bitmap &b, int x, int y, int c) {
  return b.row(y)[x * b.samples_per_pixel + c];
}

// Bilinear scaling of the decoded photo's RGB samples, so that the pixels stay photo-like.
RgbPixels ScaledPhoto(const imaging::Bitmap &photo, int width, int height) {
  RgbPixels out{width, height, Bytes(std::size_t(width) * std::size_t(height) * 3)};
  for (int y = 0; y < height; ++y) {
    const float fy = std::max(0.0f, (y + 0.5f) * photo.height / height - 0.5f);
    const int y0 = std::min(int(fy), photo.height - 1), y1 = std::min(y0 + 1, photo.height - 1);
    for (int x = 0; x < width; ++x) {
      const float fx = std::max(0.0f, (x + 0.5f) * photo.width / width - 0.5f);
      const int x0 = std::min(int(fx), photo.width - 1), x1 = std::min(x0 + 1, photo.width - 1);
      const float ax = fx - x0, ay = fy - y0;
      for (int c = 0; c < 3; ++c) {
        const float top = SampleAt(photo, x0, y0, c) * (1 - ax) + SampleAt(photo, x1, y0, c) * ax;
        const float bottom =
            SampleAt(photo, x0, y1, c) * (1 - ax) + SampleAt(photo, x1, y1, c) * ax;
        out.samples[(std::size_t(y) * width + x) * 3 + c] =
            std::uint8_t(top * (1 - ay) + bottom * ay + 0.5f);
      }
    }
  }
  return out;
}

struct Setup {
  RgbPixels pixels;
  host::Object image;  // an NSImageQVX whose image holds one bitmap of the pixels
  id ns_image = nullptr;
  std::string error;
};

// The bundles as qvx loads them (from the lib folder beside bin/, or $QVX_BUNDLE_DIR).
bool LoadBundles(std::string &error) {
  error = qvx::load_family_bundles();
  if (!error.empty()) return false;
  host::Host::instance().make("NSImageRepQVX");  // the Cocoa environment, made once
  return true;
}

Setup MakeSetup() {
  Setup s;
  Bytes jpeg = FileBytes(CorpusDir() + "/" + kPhoto);
  imaging::Decoded decoded;
  imaging::Error error;
  if (!imaging::decode(jpeg.data(), jpeg.size(), {}, decoded, &error)) {
    s.error = std::string(kPhoto) + ": " + error.message;
    return s;
  }
  const imaging::Bitmap &photo = decoded.pages[0];
  s.pixels = ScaledPhoto(photo, photo.width * 3 / 2, photo.height * 3 / 2);
  if (!LoadBundles(s.error)) return s;
  // The image is made from uncompressed TIFF data, so its one representation holds exactly
  // the pixels the raw libraries get.
  Bytes tiff = bench::RawTiff(s.pixels, COMPRESSION_NONE, 0);
  host::Host &host = host::Host::instance();
  s.image = host.make_with("NSImageQVX", "Constructor(data as string)",
                           host::String::bytes(tiff.data(), tiff.size()));
  s.ns_image = reinterpret_cast<id>(std::intptr_t(host.property_as<int32_t>(s.image, "Handle")));
  if (s.ns_image == nullptr) s.error = "the image did not load";
  return s;
}

// Kept until the process ends: the image must not be destroyed after the runtime's per-thread
// pools are gone.
Setup &Shared() {
  static Setup *setup = new Setup(MakeSetup());
  return *setup;
}

using bench::SecondsOf;

// The largest difference of a colour sample between the two files decoded again; -1 when one
// does not decode or their sizes differ.
int MaxDifference(const Bytes &a, const Bytes &b) {
  imaging::Decoded da, db;
  if (!imaging::decode(a.data(), a.size(), {}, da) || !imaging::decode(b.data(), b.size(), {}, db))
    return -1;
  const imaging::Bitmap &pa = da.pages[0], &pb = db.pages[0];
  if (pa.width != pb.width || pa.height != pb.height || pa.bits_per_sample != 8 ||
      pb.bits_per_sample != 8)
    return -1;
  int worst = 0;
  for (int y = 0; y < pa.height; ++y) {
    for (int x = 0; x < pa.width; ++x) {
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(SampleAt(pa, x, y, c) - SampleAt(pb, x, y, c)));
    }
  }
  return worst;
}

// A road: runs once, keeping its bytes when asked.
using Road = std::function<void(Bytes *keep)>;

// Each iteration times the raw library and then the road, so that both see the same load on
// the machine; the counters compare the best time of each.
void RunAgainstRaw(benchmark::State &state, const Road &road, const Road &raw) {
  Setup &s = Shared();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  Bytes road_bytes, raw_bytes;
  road(&road_bytes);  // also the warm-up: the image's pixels are ready after it
  raw(&raw_bytes);
  if (road_bytes.empty() || raw_bytes.empty()) {
    state.SkipWithError(road_bytes.empty() ? "the road gave no data" : "the library failed");
    return;
  }
  double best_road = 1e9, best_raw = 1e9;
  for (auto _ : state) {
    best_raw = std::min(best_raw, SecondsOf([&] { raw(nullptr); }));
    double seconds = SecondsOf([&] { road(nullptr); });
    best_road = std::min(best_road, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["ratio"] = best_road / best_raw;
  state.counters["row_ms"] = best_road * 1e3;
  state.counters["raw_ms"] = best_raw * 1e3;
  state.counters["max_diff"] = MaxDifference(road_bytes, raw_bytes);
  state.counters["bytes"] = double(road_bytes.size());
}

Road RawRoad(std::function<Bytes()> encode) {
  return [encode](Bytes *keep) {
    Bytes bytes = encode();
    if (keep != nullptr) *keep = std::move(bytes);
  };
}

void Keep(Bytes *keep, const void *data, std::size_t size) {
  if (keep == nullptr) return;
  const auto *bytes = static_cast<const std::uint8_t *>(data);
  keep->assign(bytes, bytes + size);
}

// The category method sent to the image, inside a pool of its own as a host call would be.
template <class... A>
Road CategoryRoad(SEL selector, A... args) {
  return [=](Bytes *keep) {
    void *pool = objc_autoreleasePoolPush();
    id data = objc::send<id>(Shared().ns_image, selector, args...);
    if (data != nullptr) {
      Keep(keep, objc::send<const void *>(data, objc::sel<"bytes">()),
           objc::send<unsigned>(data, objc::sel<"length">()));
    }
    objc_autoreleasePoolPop(pool);
  };
}

// A row of NSImageQVX called through the host; its host string is given back.
template <class... A>
Road HostRowRoad(const char *row, A... args) {
  return [=](Bytes *keep) {
    void *pool = objc_autoreleasePoolPush();
    host::String data = host::Host::instance().call<host::String>(Shared().image, row, args...);
    Keep(keep, data.bytes().data(), data.bytes().size());
    objc_autoreleasePoolPop(pool);
  };
}

const RgbPixels &Pixels() { return Shared().pixels; }

void PNG(benchmark::State &state) {
  RunAgainstRaw(state, CategoryRoad(objc::sel<"PNGRepresentationQVX">()),
                RawRoad([] { return bench::RawPng(Pixels()); }));
}

void GIF(benchmark::State &state) {
  RunAgainstRaw(state, CategoryRoad(objc::sel<"GIFRepresentationQVX">()),
                RawRoad([] { return bench::RawGif(Pixels()); }));
}

void JPEG(benchmark::State &state) {
  RunAgainstRaw(state, CategoryRoad(objc::sel<"JPEGRepresentationQVX">()),
                RawRoad([] { return bench::RawJpeg(Pixels(), 100); }));
}

void JPEGWithFactor(benchmark::State &state) {
  RunAgainstRaw(state,
                CategoryRoad(objc::sel<"JPEGRepresentationWithCompressionFactorQVX:">(), kFactor),
                RawRoad([] { return bench::RawJpeg(Pixels(), kFactorQuality); }));
}

void BMP(benchmark::State &state) {
  RunAgainstRaw(state, CategoryRoad(objc::sel<"BMPRepresentationQVX">()),
                RawRoad([] { return bench::RawBmp(Pixels()); }));
}

void TIFFPlain(benchmark::State &state) {
  RunAgainstRaw(state, HostRowRoad("TIFFRepresentation as String"),
                RawRoad([] { return bench::RawTiff(Pixels(), COMPRESSION_NONE, 0); }));
}

// Cocoa's compression code on the row's side, libtiff's on the raw side.
void TIFFUsingCompression(benchmark::State &state) {
  const auto cocoa_code = std::int32_t(state.range(0));
  const auto tiff_code = std::uint16_t(state.range(1));
  RunAgainstRaw(
      state,
      HostRowRoad("TIFFRepresentationUsingCompression(comp as integer, factor as double) as String",
                  cocoa_code, double(kFactor)),
      RawRoad([=] { return bench::RawTiff(Pixels(), tiff_code, kFactorQuality); }));
}

}  // namespace

#define ENCODER_BENCH(name) BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)
ENCODER_BENCH(PNG);
ENCODER_BENCH(GIF);
ENCODER_BENCH(JPEG);
ENCODER_BENCH(JPEGWithFactor);
ENCODER_BENCH(BMP);
ENCODER_BENCH(TIFFPlain);
ENCODER_BENCH(TIFFUsingCompression)
    ->ArgNames({"comp", "libtiff"})
    ->Args({1, COMPRESSION_NONE})
    ->Args({5, COMPRESSION_LZW})
    ->Args({32773, COMPRESSION_PACKBITS})
    ->Args({6, COMPRESSION_JPEG});

BENCHMARK_MAIN();

// Speed of the pixel engine's drawing side: a high-quality reduction of a 4000 × 3000 image to
// 256 wide against pixman's bilinear of the same, and the 32-bit conversion loops against a
// memcpy of as many bytes. Ratios are reported as counters of one run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/raster.hpp"

namespace {

constexpr std::int32_t kSourceW = 4000, kSourceH = 3000;
// The product comes before the division: 3000 * 256 = 768000, and 768000 / 4000 leaves no
// remainder. With 256 / 4000 first, integer division would give 0.
constexpr std::int32_t kTargetW = 256, kTargetH = kSourceH * kTargetW / kSourceW;  // 192

// A photo-sized surface with detail at every scale, made once.
const imaging::Surface &photo() {
  // The first call pays for filling 12 million pixels; later calls return the same surface. Where
  // a benchmark calls photo() before its loop, that cost stays out of the timing.
  static const imaging::Surface surface = [] {
    imaging::Surface s;
    imaging::make_surface(s, kSourceW, kSourceH, imaging::PixelOrder::Native);
    std::uint32_t seed = 12345;
    for (std::int32_t y = 0; y < kSourceH; ++y) {
      for (std::int32_t x = 0; x < kSourceW; ++x) {
        seed = seed * 1103515245u + 12345u;
        std::uint8_t *p = s.pixel(x, y);
        // The top four bits of the seed add 0 to 15 of noise, and the sum keeps only its low byte.
        // The next two channels are smooth ramps that end at 249 (3999 / 16 and 2999 / 12), so
        // they do not wrap.
        p[0] = std::uint8_t((x ^ y) + (seed >> 28));
        p[1] = std::uint8_t(x / 16);
        p[2] = std::uint8_t(y / 12);
        p[3] = 255;
      }
    }
    return s;
  }();
  return surface;
}

// Maps the whole photo onto kTargetW × kTargetH, the size thumbnail() makes. The signature is that
// of reduce_pixman_bilinear, which lets seconds_of take either.
void reduce_high(const imaging::Surface &target) {
  imaging::DrawParams p;
  p.destination = {0, 0, double(kTargetW), double(kTargetH)};
  p.source = {0, 0, double(kSourceW), double(kSourceH)};
  p.operation = imaging::composite::Copy;
  p.interpolation = imaging::interpolation::High;
  imaging::draw(photo(), target, p);
}

// pixman on its own: bilinear scaling with the same mapping, no layer of ours around it.
void reduce_pixman_bilinear(const imaging::Surface &target) {
  const imaging::Surface &src = photo();
  // pixman works directly on the surfaces' memory and copies nothing, so both surfaces must
  // outlive the two image objects.
  pixman_image_t *from =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, src.width, src.height,
                               reinterpret_cast<std::uint32_t *>(src.data), src.row_bytes);
  pixman_image_t *to =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width, target.height,
                               reinterpret_cast<std::uint32_t *>(target.data), target.row_bytes);
  pixman_transform_t t;
  // A pixman transform leads from target to source coordinates, so the scale is source over
  // target: 4000 / 256 = 15.625, which 16.16 fixed point holds exactly, and 3000 / 192 gives the
  // same.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kSourceW) / kTargetW),
                              pixman_double_to_fixed(double(kSourceH) / kTargetH));
  pixman_image_set_transform(from, &t);
  // Bilinear blends at most four source pixels per target pixel, though about 244 (15.625 squared)
  // fall under each one here, so most of the photo is skipped.
  pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kTargetW, kTargetH);
  pixman_image_unref(from);
  pixman_image_unref(to);
}

imaging::Surface thumbnail() {
  imaging::Surface s;
  imaging::make_surface(s, kTargetW, kTargetH, imaging::PixelOrder::Native);
  return s;
}

void BM_ReduceHigh(benchmark::State &state) {
  imaging::Surface target = thumbnail();
  photo();
  for (auto _ : state) {
    reduce_high(target);
    benchmark::DoNotOptimize(target.data[0]);
  }
}
BENCHMARK(BM_ReduceHigh)->Unit(benchmark::kMillisecond);

void BM_ReduceBilinearPixman(benchmark::State &state) {
  imaging::Surface target = thumbnail();
  photo();
  for (auto _ : state) {
    reduce_pixman_bilinear(target);
    benchmark::DoNotOptimize(target.data[0]);
  }
}
BENCHMARK(BM_ReduceBilinearPixman)->Unit(benchmark::kMillisecond);

// Times a single call on the monotonic clock, so a change of the system time cannot distort it.
double seconds_of(void (*work)(const imaging::Surface &), const imaging::Surface &target) {
  auto start = std::chrono::steady_clock::now();
  work(target);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both reductions in every iteration, so that the ratio comes from one run on one machine state.
void BM_HighAgainstBilinear(benchmark::State &state) {
  imaging::Surface target = thumbnail();
  photo();
  // Both sums run over the same iterations, so high / bilinear below needs no averaging; n only
  // serves the two millisecond counters. The time reported for this benchmark covers both
  // reductions together.
  double high = 0, bilinear = 0;
  for (auto _ : state) {
    high += seconds_of(reduce_high, target);
    bilinear += seconds_of(reduce_pixman_bilinear, target);
  }
  const double n = double(state.iterations());
  state.counters["high_ms"] = 1000 * high / n;
  state.counters["bilinear_ms"] = 1000 * bilinear / n;
  state.counters["high_over_bilinear"] = high / bilinear;
}
BENCHMARK(BM_HighAgainstBilinear)->Unit(benchmark::kMillisecond);

// The other big draws: the photo over white at its own size into an ARGB surface (what an
// opaque representation costs), and the thumbnail enlarged back with high quality.
void BM_PhotoOverWhite(benchmark::State &state) {
  imaging::Surface target;
  imaging::make_surface(target, kSourceW, kSourceH, imaging::PixelOrder::ARGB);
  imaging::DrawParams p;
  p.destination = p.source = {0, 0, double(kSourceW), double(kSourceH)};
  for (auto _ : state) {
    // The white is laid again in every iteration because the previous draw has covered it; its
    // cost is part of the reported time.
    imaging::fill_rect(target, p.destination, imaging::Color{1, 1, 1, 1}, imaging::composite::Copy);
    imaging::draw(photo(), target, p);
    benchmark::DoNotOptimize(target.data[0]);
  }
}
BENCHMARK(BM_PhotoOverWhite)->Unit(benchmark::kMillisecond);

void BM_EnlargeHigh(benchmark::State &state) {
  imaging::Surface small = thumbnail(), target;
  // The small image is filled once, before the loop; each iteration then enlarges it by 15.625 on
  // both axes.
  reduce_high(small);
  imaging::make_surface(target, kSourceW, kSourceH, imaging::PixelOrder::Native);
  imaging::DrawParams p;
  p.destination = {0, 0, double(kSourceW), double(kSourceH)};
  p.source = {0, 0, double(kTargetW), double(kTargetH)};
  p.operation = imaging::composite::Copy;
  p.interpolation = imaging::interpolation::High;
  for (auto _ : state) {
    imaging::draw(small, target, p);
    benchmark::DoNotOptimize(target.data[0]);
  }
}
BENCHMARK(BM_EnlargeHigh)->Unit(benchmark::kMillisecond);

// The conversions, on a 2000 × 1500 image.
constexpr std::int32_t kConvertW = 2000, kConvertH = 1500;

// Noise; with `opaque`, every alpha sample 255.
imaging::Bitmap rgba_bitmap(int samples, bool opaque = false) {
  imaging::Bitmap b;
  imaging::allocate(b, kConvertW, kConvertH, 8, samples, samples == 4, imaging::ColorModel::RGB);
  for (std::size_t i = 0; i < b.byte_size(); ++i) {
    // The whole && chain is the condition of the ?:, so byte 3 becomes 255 when opaque and 21
    // otherwise. The i >> 9 term varies the pattern every 512 bytes: i * 7 alone repeats its low
    // byte every 256, whereas byte 512 gives 3584 + 1, kept as 1, against 0 at byte 0.
    b.pixels[i] = opaque && samples == 4 && i % 4 == 3 ? 255 : std::uint8_t(i * 7 + (i >> 9));
  }
  return b;
}

std::size_t surface_bytes() { return std::size_t(kConvertW) * kConvertH * 4; }

void BM_BitmapToSurface(benchmark::State &state) {
  const imaging::Bitmap bitmap = rgba_bitmap(int(state.range(0)));
  imaging::Surface target;
  imaging::make_surface(target, kConvertW, kConvertH, imaging::PixelOrder::ARGB);
  for (auto _ : state) {
    imaging::convert_bitmap(bitmap, target);
    benchmark::DoNotOptimize(target.data[0]);
  }
  // With three samples the bitmap's pixels take only 9,000,000 bytes, yet the surface's 12,000,000
  // are counted for both arguments, so the rates compare pixel for pixel.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(surface_bytes()));
}
BENCHMARK(BM_BitmapToSurface)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond);

// Argument 1: an opaque image (straight colour needs no division); 0: alpha everywhere.
void BM_SurfaceToBitmap(benchmark::State &state) {
  imaging::Surface source;
  imaging::surface_from_bitmap(rgba_bitmap(4, state.range(0) != 0), imaging::PixelOrder::ARGB,
                               source);
  imaging::Bitmap out;
  imaging::allocate(out, kConvertW, kConvertH, 8, 4, true, imaging::ColorModel::RGB);
  for (auto _ : state) {
    imaging::convert_surface(source, out);
    benchmark::DoNotOptimize(out.pixels[0]);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(surface_bytes()));
}
BENCHMARK(BM_SurfaceToBitmap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State &state) {
  // Both vectors are written when constructed, so the loop does not pay for the first touch of
  // their memory.
  std::vector<std::uint8_t> from(surface_bytes(), 1), to(surface_bytes());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to[0]);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(surface_bytes()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

// Conversion of an opaque image into a surface and back, each against a memcpy of the same
// bytes, in one run.
void BM_ConversionAgainstMemcpy(benchmark::State &state) {
  const imaging::Bitmap bitmap = rgba_bitmap(4, true);
  imaging::Surface surface;
  imaging::make_surface(surface, kConvertW, kConvertH, imaging::PixelOrder::ARGB);
  imaging::Bitmap back;
  imaging::allocate(back, kConvertW, kConvertH, 8, 4, true, imaging::ColorModel::RGB);
  std::vector<std::uint8_t> copy(surface_bytes());
  double in = 0, out = 0, plain = 0;
  // Four clock readings bound three steps. The order matters: convert_surface reads the surface
  // that convert_bitmap has just filled.
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    imaging::convert_bitmap(bitmap, surface);
    auto t1 = std::chrono::steady_clock::now();
    imaging::convert_surface(surface, back);
    auto t2 = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), bitmap.pixels.get(), copy.size());
    auto t3 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(copy[0]);
    in += std::chrono::duration<double>(t1 - t0).count();
    out += std::chrono::duration<double>(t2 - t1).count();
    plain += std::chrono::duration<double>(t3 - t2).count();
  }
  // The iteration counts cancel: sums of 30 ms and 20 ms over ten iterations give 1.5, as 3 ms
  // against 2 ms would.
  state.counters["into_surface_over_memcpy"] = in / plain;
  state.counters["back_to_bitmap_over_memcpy"] = out / plain;
}
BENCHMARK(BM_ConversionAgainstMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

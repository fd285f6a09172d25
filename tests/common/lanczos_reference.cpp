/*
 * Computes a Lanczos-3 reduction in double precision and scores an 8-bit picture against it.
 * LanczosReduction filters one channel along the source rows into an intermediate, then down its
 * columns, with weights for both passes from LanczosTaps. LanczosPsnr repeats that for three
 * channels and pools the squared errors into one figure.
 */
#include "lanczos_reference.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace qvxtest {
namespace {

// Lanczos-3 taps for one output position of a reduction by `scale`.
std::vector<std::pair<int, double>> LanczosTaps(int out, double scale, int size) {
  auto sinc = [](double t) { return t == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t); };
  // Pixel centres lie at half positions: at scale 2, output 0 is centred on 0.5 and source
  // positions -5 to 6 get weights.
  const double centre = (out + 0.5) * scale - 0.5, radius = 3 * scale;
  std::vector<std::pair<int, double>> taps;
  double total = 0;
  for (int i = int(std::floor(centre - radius)); i <= int(std::ceil(centre + radius)); ++i) {
    const double t = (i - centre) / scale;
    if (std::abs(t) >= 3) continue;
    const double w = sinc(t) * sinc(t / 3);
    // Positions past an edge fold onto the edge pixel, so an index may occur in several taps.
    taps.emplace_back(std::clamp(i, 0, size - 1), w);
    total += w;
  }
  // Weights must sum to 1, or flat areas would change brightness.
  for (auto &tap : taps) tap.second /= total;
  return taps;
}

}  // namespace

std::vector<double> LanczosReduction(const PixelView &source, int width, int height, int c) {
  const double sx = double(source.width) / width, sy = double(source.height) / height;
  std::vector<double> rows(std::size_t(width) * source.height), out(std::size_t(width) * height);
  for (int x = 0; x < width; ++x) {
    auto taps = LanczosTaps(x, sx, source.width);
    for (int y = 0; y < source.height; ++y) {
      double v = 0;
      for (auto [i, w] : taps) v += w * source.row(y)[i * source.samples + c];
      rows[std::size_t(y) * width + x] = v;
    }
  }
  for (int y = 0; y < height; ++y) {
    auto taps = LanczosTaps(y, sy, source.height);
    for (int x = 0; x < width; ++x) {
      double v = 0;
      for (auto [i, w] : taps) v += w * rows[std::size_t(i) * width + x];
      // Clamped only here, so that overshoot from the first pass still counts in the second.
      out[std::size_t(y) * width + x] = std::clamp(v, 0.0, 255.0);
    }
  }
  return out;
}

double LanczosPsnr(const PixelView &source, const PixelView &reduced) {
  double squared = 0;
  for (int c = 0; c < 3; ++c) {
    std::vector<double> want = LanczosReduction(source, reduced.width, reduced.height, c);
    for (int y = 0; y < reduced.height; ++y) {
      for (int x = 0; x < reduced.width; ++x) {
        const double d =
            reduced.row(y)[x * reduced.samples + c] - want[std::size_t(y) * reduced.width + x];
        squared += d * d;
      }
    }
  }
  const double mse = squared / (3.0 * reduced.width * reduced.height);
  // The floor keeps identical pictures finite, at about 168 dB.
  return 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-12));
}

}  // namespace qvxtest

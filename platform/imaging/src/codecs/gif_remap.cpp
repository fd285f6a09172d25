#include "codecs/gif_remap.hpp"

#include <algorithm>
#include <cstdlib>

#include "imaging/parallel.hpp"

namespace imaging::codec {

namespace {

constexpr std::size_t kOneBandPixels = std::size_t(1) << 18;  // pictures up to this: one band
constexpr std::size_t kBandPixels = std::size_t(1) << 17;
// Rows a band diffuses before its own, from no error, so that its first row gets error much
// like the one the band above would have passed down: no seam where bands meet.
constexpr std::int32_t kWarmRows = 8;

// Diffused error is kept in sixteenths of a level; what reaches a pixel is first held to
// ±kErrorLimit levels, so that one far-off colour does not smear along a row.
constexpr int kErrorLimit = 32 * 16;
// The share of the error a pixel takes, in 256ths: 3/4 in smooth areas, falling to none where
// a neighbour differs by kBusy levels or more.
constexpr int kFullStrength = 192;
constexpr int kCalm = 8;
constexpr int kBusy = 24;

constexpr int kCellBits = 4;  // colour cells of 16 × 16 × 16 levels
constexpr int kCellsASide = 256 >> kCellBits;
constexpr int kCells = kCellsASide * kCellsASide * kCellsASide;

bool clear(const std::uint8_t *pixel) { return pixel[3] == 0; }

// The nearest opaque entry to any colour, exactly (squared distance, the lowest index among
// equals): each colour cell lists the entries that can be nearest to some colour inside it.
// The lists are made on the pool when `spread`, else on the calling thread.
class Nearest {
 public:
  Nearest(const Palette &palette, bool spread) : palette_(palette), counts_(kCells), lists_() {
    for (int i = 0; i < int(palette.colours.size()); ++i) {
      if (i != palette.transparent) opaque_.push_back(std::uint8_t(i));
    }
    if (opaque_.empty() && !palette.colours.empty()) opaque_.push_back(0);
    lists_.resize(std::size_t(kCells) * std::max<std::size_t>(opaque_.size(), 1));
    if (spread) {
      parallel_for(kCellsASide, [&](std::size_t r) { fill_slab(int(r)); });
    } else {
      for (int r = 0; r < kCellsASide; ++r) fill_slab(r);
    }
  }

  std::uint8_t find(int r, int g, int b) const {
    const int cell =
        ((r >> kCellBits) * kCellsASide + (g >> kCellBits)) * kCellsASide + (b >> kCellBits);
    const std::uint8_t *list = lists_.data() + std::size_t(cell) * opaque_.size();
    std::uint8_t best = list[0];
    int best_distance = 1 << 30;
    for (int i = 0; i < counts_[std::size_t(cell)]; ++i) {
      const std::array<std::uint8_t, 3> &c = palette_.colours[list[i]];
      const int dr = c[0] - r, dg = c[1] - g, db = c[2] - b;
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < best_distance) {
        best_distance = distance;
        best = list[i];
      }
    }
    return best;
  }

 private:
  // The cells whose red part is `r`: an entry is listed when its nearest point of the cell is
  // no farther than the farthest point of the cell is from the entry best at that.
  void fill_slab(int r) {
    std::vector<int> near(opaque_.size());
    for (int g = 0; g < kCellsASide; ++g) {
      for (int b = 0; b < kCellsASide; ++b) {
        const int low[3] = {r << kCellBits, g << kCellBits, b << kCellBits};
        int bound = 1 << 30;
        for (std::size_t i = 0; i < opaque_.size(); ++i) {
          const std::array<std::uint8_t, 3> &c = palette_.colours[opaque_[i]];
          int nearest = 0, farthest = 0;
          for (int k = 0; k < 3; ++k) {
            const int lo = low[k], hi = low[k] + (1 << kCellBits) - 1, v = c[std::size_t(k)];
            const int in = v < lo ? lo - v : v > hi ? v - hi : 0;
            const int out = std::max(std::abs(v - lo), std::abs(v - hi));
            nearest += in * in;
            farthest += out * out;
          }
          near[i] = nearest;
          bound = std::min(bound, farthest);
        }
        const int cell = (r * kCellsASide + g) * kCellsASide + b;
        std::uint8_t *list = lists_.data() + std::size_t(cell) * opaque_.size();
        int count = 0;
        for (std::size_t i = 0; i < opaque_.size(); ++i) {
          if (near[i] <= bound) list[count++] = opaque_[i];
        }
        counts_[std::size_t(cell)] = std::uint16_t(count);
      }
    }
  }

  const Palette &palette_;
  std::vector<std::uint8_t> opaque_;
  std::vector<std::uint16_t> counts_;
  std::vector<std::uint8_t> lists_;
};

std::size_t band_count(const RgbaPicture &p) {
  const std::int32_t rows = remap_band_rows(p.width, p.height);
  return std::size_t((p.height + rows - 1) / rows);
}

const std::uint8_t *pixel_at(const RgbaPicture &p, std::int32_t x, std::int32_t y) {
  return p.pixels + (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4;
}

// How much of the diffused error the pixel at (x, y) takes, from its largest difference in any
// channel to the pixels beside, above and below it.
int strength_at(const RgbaPicture &p, std::int32_t x, std::int32_t y) {
  const std::uint8_t *here = pixel_at(p, x, y);
  int busy = 0;
  auto against = [&](std::int32_t nx, std::int32_t ny) {
    if (nx < 0 || ny < 0 || nx >= p.width || ny >= p.height) return;
    const std::uint8_t *there = pixel_at(p, nx, ny);
    for (int k = 0; k < 3; ++k) busy = std::max(busy, std::abs(int(there[k]) - int(here[k])));
  };
  against(x - 1, y);
  against(x + 1, y);
  against(x, y - 1);
  against(x, y + 1);
  if (busy <= kCalm) return kFullStrength;
  if (busy >= kBusy) return 0;
  return kFullStrength * (kBusy - busy) / (kBusy - kCalm);
}

// Floyd–Steinberg over rows [from, end), left to right on even rows and right to left on odd
// ones, writing the indices of rows [first, end) only (the rows before are the warm-up).
void diffuse_rows(const RgbaPicture &p, const Palette &palette, const Nearest &nearest,
                  std::int32_t from, std::int32_t first, std::int32_t end, std::uint8_t *indices) {
  const std::size_t slots = (std::size_t(p.width) + 2) * 3;  // a spare pixel at either end
  std::vector<int> here(slots, 0), below(slots, 0);
  for (std::int32_t y = from; y < end; ++y) {
    std::fill(below.begin(), below.end(), 0);
    const bool backwards = (y & 1) != 0;
    const int step = backwards ? -3 : 3;
    for (std::int32_t i = 0; i < p.width; ++i) {
      const std::int32_t x = backwards ? p.width - 1 - i : i;
      const std::uint8_t *pixel = pixel_at(p, x, y);
      std::uint8_t index;
      if (clear(pixel) && palette.transparent >= 0) {
        index = std::uint8_t(palette.transparent);
      } else {
        const int strength = strength_at(p, x, y);
        int *error = here.data() + (std::size_t(x) + 1) * 3;
        int wanted[3];
        for (int k = 0; k < 3; ++k) {
          const int e = std::clamp(error[k], -kErrorLimit, kErrorLimit);
          wanted[k] = std::clamp(pixel[k] + ((e * strength + 2048) >> 12), 0, 255);
        }
        index = nearest.find(wanted[0], wanted[1], wanted[2]);
        int *ahead = error + step;
        int *under = below.data() + (std::size_t(x) + 1) * 3;
        for (int k = 0; k < 3; ++k) {
          const int d = wanted[k] - palette.colours[index][std::size_t(k)];
          ahead[k] += 7 * d;
          under[k - step] += 3 * d;
          under[k] += 5 * d;
          under[k + step] += d;
        }
      }
      if (y >= first) indices[std::size_t(y) * std::size_t(p.width) + std::size_t(x)] = index;
    }
    std::swap(here, below);
  }
}

}  // namespace

std::int32_t remap_band_rows(std::int32_t width, std::int32_t height) {
  if (std::size_t(width) * std::size_t(height) <= kOneBandPixels) return std::max(height, 1);
  const std::size_t rows = (kBandPixels + std::size_t(width) - 1) / std::size_t(width);
  return std::int32_t(std::clamp<std::size_t>(rows, kWarmRows, std::size_t(height)));
}

void refine_palette(const RgbaPicture &picture, Palette &palette) {
  if (palette.colours.empty()) return;
  const std::size_t bands = band_count(picture);
  const Nearest nearest(palette, bands > 1);
  const std::int32_t rows = remap_band_rows(picture.width, picture.height);
  using Sums = std::vector<std::array<std::uint64_t, 4>>;  // red, green, blue, pixels
  std::vector<Sums> sums(bands, Sums(palette.colours.size()));
  parallel_for(sums.size(), [&](std::size_t band) {
    const std::int32_t y0 = std::int32_t(band) * rows;
    const std::int32_t y1 = std::min(picture.height, y0 + rows);
    for (std::int32_t y = y0; y < y1; ++y) {
      for (std::int32_t x = 0; x < picture.width; ++x) {
        const std::uint8_t *pixel = pixel_at(picture, x, y);
        if (clear(pixel)) continue;
        std::array<std::uint64_t, 4> &s = sums[band][nearest.find(pixel[0], pixel[1], pixel[2])];
        for (int k = 0; k < 3; ++k) s[std::size_t(k)] += pixel[k];
        ++s[3];
      }
    }
  });
  for (std::size_t i = 0; i < palette.colours.size(); ++i) {
    if (int(i) == palette.transparent) continue;
    std::array<std::uint64_t, 4> total{};
    for (const Sums &band : sums) {
      for (std::size_t k = 0; k < 4; ++k) total[k] += band[i][k];
    }
    if (total[3] == 0) continue;
    for (std::size_t k = 0; k < 3; ++k)
      palette.colours[i][k] = std::uint8_t((total[k] + total[3] / 2) / total[3]);
  }
}

void remap_picture(const RgbaPicture &picture, const Palette &palette, std::uint8_t *indices) {
  if (palette.colours.empty()) {
    std::fill_n(indices, std::size_t(picture.width) * std::size_t(picture.height), 0);
    return;
  }
  const std::size_t bands = band_count(picture);
  const Nearest nearest(palette, bands > 1);
  const std::int32_t rows = remap_band_rows(picture.width, picture.height);
  parallel_for(bands, [&](std::size_t band) {
    const std::int32_t first = std::int32_t(band) * rows;
    const std::int32_t end = std::min(picture.height, first + rows);
    diffuse_rows(picture, palette, nearest, std::max(0, first - kWarmRows), first, end, indices);
  });
}

}  // namespace imaging::codec

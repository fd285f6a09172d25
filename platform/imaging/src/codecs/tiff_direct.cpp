// The direct TIFF reader: stored samples unpacked row by row into the promised layout (1-bit
// grey kept with 0 = black; up to 8 bits widened to 8, 9 to 16 bits to 16; palette to 8-bit
// RGB; CMYK to RGB, through the page's profile when it has one; signed samples offset to
// unsigned).
#include <cstring>
#include <vector>

#include "codecs/limits.hpp"
#include "codecs/pixel_rows.hpp"
#include "codecs/tiff_bands.hpp"
#include "codecs/tiff_page.hpp"
#include "codecs/tiff_profile.hpp"

namespace imaging::codec {

namespace {

std::uint32_t fetch(const std::uint8_t *row, std::uint64_t index, int bits) {
  if (bits == 8) return row[index];
  if (bits == 16) {
    std::uint16_t v;
    std::memcpy(&v, row + index * 2, 2);
    return v;
  }
  const std::uint64_t bit = index * std::uint64_t(bits);
  const std::uint8_t *p = row + (bit >> 3);  // rows carry slack for the bytes after
  const std::uint32_t window = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  return (window >> (24 - bits - int(bit & 7))) & ((1u << bits) - 1);
}

struct Unpacker {
  const TiffPage &page;
  int out_bits = 8;
  std::uint32_t max = 255;
  const std::uint16_t *map[3] = {};
  int map_shift = 8;
  const std::uint8_t *rows[5] = {};  // one per plane used (only [0] when contiguous)

  std::uint32_t sample(std::int32_t x, int s) const {
    const bool planar = page.planar == PLANARCONFIG_SEPARATE;
    std::uint32_t v = planar ? fetch(rows[s], std::uint64_t(x), page.bits)
                             : fetch(rows[0], std::uint64_t(x) * page.samples + s, page.bits);
    if (page.sample_format == SAMPLEFORMAT_INT) v ^= 1u << (page.bits - 1);
    return v;
  }

  std::uint32_t scale(std::uint32_t v) const {
    const std::uint32_t out_max = out_bits == 16 ? 65535 : 255;
    return max == out_max ? v : std::uint32_t((std::uint64_t(v) * out_max + max / 2) / max);
  }

  void put(std::uint8_t *out, int i, std::uint32_t v) const {
    if (out_bits == 8) {
      out[i] = std::uint8_t(v);
    } else {
      const std::uint16_t s = std::uint16_t(v);
      std::memcpy(out + i * 2, &s, 2);
    }
  }

  void pixel(std::int32_t x, std::uint8_t *out) const;
};

void Unpacker::pixel(std::int32_t x, std::uint8_t *out) const {
  switch (page.photometric) {
    case PHOTOMETRIC_MINISWHITE:
      put(out, 0, scale(max - sample(x, 0)));
      break;
    case PHOTOMETRIC_MINISBLACK:
      put(out, 0, scale(sample(x, 0)));
      break;
    case PHOTOMETRIC_PALETTE: {
      const std::uint32_t index = sample(x, 0);
      for (int i = 0; i < 3; ++i) put(out, i, std::uint8_t(map[i][index] >> map_shift));
      break;
    }
    case PHOTOMETRIC_SEPARATED: {
      const std::uint32_t black = sample(x, 3);
      for (int i = 0; i < 3; ++i) put(out, i, scale(cmyk_to_rgb_sample(sample(x, i), black, max)));
      break;
    }
    default:
      for (int i = 0; i < 3; ++i) put(out, i, scale(sample(x, i)));
  }
}

Result<> load_palette(TIFF *tiff, Unpacker &u) {
  std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &r, &g, &b) != 1 || !r || !g || !b) {
    return damaged("palette page without a colour map");
  }
  u.map[0] = r, u.map[1] = g, u.map[2] = b;
  // Some writers store 8-bit values in the 16-bit colour map; then no entry exceeds 255.
  u.map_shift = 0;
  for (std::uint32_t i = 0; i < (1u << u.page.bits); ++i) {
    if (r[i] > 255 || g[i] > 255 || b[i] > 255) u.map_shift = 8;
  }
  u.out_bits = 8;
  return {};
}

bool bilevel(const TiffPage &p) {
  return p.bits == 1 && p.colours == 1 && !p.alpha && p.photometric != PHOTOMETRIC_PALETTE;
}

int output_bits(const TiffPage &p) { return bilevel(p) ? 1 : p.bits <= 8 ? 8 : 16; }

// Samples a pixel of the bitmap holds: grey or RGB (a palette gives RGB), and alpha.
int samples_of(const TiffPage &p) {
  const bool grey = p.colours == 1 && p.photometric != PHOTOMETRIC_PALETTE;
  return (grey ? 1 : 3) + (p.alpha ? 1 : 0);
}

// 1-bit grey stays packed; min-is-white rows are inverted so that 0 is black.
void copy_bilevel_row(const TiffPage &p, const std::uint8_t *from, std::uint8_t *to,
                      std::size_t n) {
  std::memcpy(to, from, n);
  if (p.photometric == PHOTOMETRIC_MINISWHITE) {
    for (std::size_t i = 0; i < n; ++i) to[i] = std::uint8_t(~to[i]);
  }
}

// `whole_rows`: every byte of every row will be written (rows copied or packed bits), so the
// memory need not be zeroed first.
Result<> allocate_page(const TiffPage &p, int out_bits, bool whole_rows, LoadBudget &budget,
                       Bitmap &out) {
  const bool grey = p.colours == 1 && p.photometric != PHOTOMETRIC_PALETTE;
  Result<> made =
      budget.allocate(out, std::int32_t(p.width), std::int32_t(p.height), out_bits, samples_of(p),
                      p.alpha, grey ? ColorModel::Gray : ColorModel::RGB, !whole_rows);
  if (!made) return made;
  out.premultiplied = p.alpha && p.first_extra == EXTRASAMPLE_ASSOCALPHA;
  return {};
}

// A row of CMYK inks made sRGB through the page's profile: the inks unpacked at the output
// depth into `inks`, converted into `target`, and the alpha put after them.
void convert_inks(const Unpacker &u, const color::Transform &transform, std::uint32_t width,
                  std::uint8_t *inks, std::uint8_t *target, int samples_per_pixel) {
  const std::size_t bytes = std::size_t(u.out_bits / 8);
  for (std::uint32_t x = 0; x < width; ++x) {
    for (int s = 0; s < 4; ++s)
      u.put(inks + x * 4 * bytes, s, u.scale(u.sample(std::int32_t(x), s)));
  }
  transform.convert(inks, target, width);
  if (!u.page.alpha) return;
  for (std::uint32_t x = 0; x < width; ++x) {
    u.put(target + x * samples_per_pixel * bytes, samples_per_pixel - 1,
          u.scale(u.sample(std::int32_t(x), u.page.colours)));
  }
}

}  // namespace

bool tiff_rows_stored_as_bitmap(const TiffPage &p) {
  const bool grey = p.photometric == PHOTOMETRIC_MINISBLACK;
  const bool converted = p.photometric == PHOTOMETRIC_MINISWHITE ||
                         p.photometric == PHOTOMETRIC_PALETTE ||
                         p.photometric == PHOTOMETRIC_SEPARATED;
  return p.colours > 0 && !converted && p.planar == PLANARCONFIG_CONTIG &&
         p.sample_format != SAMPLEFORMAT_INT && p.bits == output_bits(p) &&
         (p.bits == 8 || p.bits == 16) && p.colours == (grey ? 1 : 3) && p.samples == samples_of(p);
}

Result<> read_tiff_direct(TIFF *tiff, const TiffPage &page, LoadBudget &budget, Bitmap &out) {
  Unpacker u{page};
  u.out_bits = output_bits(page);
  u.max = (1u << page.bits) - 1;
  if (page.photometric == PHOTOMETRIC_PALETTE) {
    if (Result<> r = load_palette(tiff, u); !r) return r;
  }
  const int planes = page.planar == PLANARCONFIG_SEPARATE ? page.colours + (page.alpha ? 1 : 0) : 1;
  TiffBands bands;
  const bool copy_rows = tiff_rows_stored_as_bitmap(page);
  if (Result<> r = bands.start(tiff, page, planes); !r) return r;
  if (Result<> r = allocate_page(page, u.out_bits, copy_rows || u.out_bits == 1, budget, out); !r)
    return r;
  const std::size_t bilevel_bytes = (std::size_t(page.width) + 7) / 8;
  const color::TransformRef inks =
      page.photometric == PHOTOMETRIC_SEPARATED
          ? tiff_cmyk_to_srgb(page.cmyk_profile, u.out_bits, page.alpha)
          : nullptr;
  std::vector<std::uint8_t> ink_row(inks ? std::size_t(page.width) * 4 * (u.out_bits / 8) : 0);
  for (std::uint32_t y = 0; y < page.height; ++y) {
    if (Result<> r = bands.load(y); !r) return r;
    std::uint8_t *target = out.row(std::int32_t(y));
    if (u.out_bits == 1) {
      copy_bilevel_row(page, bands.row(0, y), target, bilevel_bytes);
      continue;
    }
    if (copy_rows) {
      std::memcpy(target, bands.row(0, y),
                  std::size_t(page.width) * out.samples_per_pixel * (u.out_bits / 8));
      continue;
    }
    for (int p = 0; p < planes; ++p) u.rows[p] = bands.row(p, y);
    if (inks) {
      convert_inks(u, *inks, page.width, ink_row.data(), target, out.samples_per_pixel);
      continue;
    }
    const std::size_t step = std::size_t(out.samples_per_pixel) * (u.out_bits / 8);
    for (std::int32_t x = 0; x < std::int32_t(page.width); ++x) {
      u.pixel(x, target + x * step);
      if (page.alpha)
        u.put(target + x * step, out.samples_per_pixel - 1, u.scale(u.sample(x, page.colours)));
    }
  }
  return {};
}

}  // namespace imaging::codec

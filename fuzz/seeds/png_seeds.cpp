// PNG seeds: every colour type at every bit depth it allows, plain and interlaced, with each
// filter type; every standard ancillary chunk (and APNG's, and a private one) in its place;
// image data split over several IDAT chunks; and a file cut short inside its image data.
#include <zlib.h>

#include "seeds.hpp"

namespace seeds {

namespace {

Bytes chunk(const char *type, const Bytes &data) {
  Bytes c;
  put_be32(c, std::uint32_t(data.size()));
  put_text(c, std::string(type, 4));
  c.insert(c.end(), data.begin(), data.end());
  const uLong crc = crc32(crc32(0, nullptr, 0), c.data() + 4, uInt(c.size() - 4));
  put_be32(c, std::uint32_t(crc));
  return c;
}

Bytes deflated(const Bytes &raw) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9) != Z_OK) return {};
  out.resize(size);
  return out;
}

int channels_of(int colour_type) {
  switch (colour_type) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

// The filtered rows of one (sub)image: each row a filter byte (cycling through the five
// types) and bytes that any filter turns into valid samples.
void append_rows(Bytes &raw, int width, int height, int depth, int colour_type) {
  const std::size_t row_bytes = (std::size_t(width) * channels_of(colour_type) * depth + 7) / 8;
  for (int y = 0; y < height; ++y) {
    raw.push_back(std::uint8_t(y % 5));
    for (std::size_t i = 0; i < row_bytes; ++i) {
      std::uint8_t v = std::uint8_t(i * 29 + std::size_t(y) * 53);
      if (colour_type == 3) v = depth == 8 ? v % 4 : depth == 4 ? v & 0x33 : v;  // four entries
      raw.push_back(v);
    }
  }
}

// Adam7's seven passes: start and step in x and y.
constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

Bytes image_data(int width, int height, int depth, int colour_type, bool interlaced) {
  Bytes raw;
  if (!interlaced) {
    append_rows(raw, width, height, depth, colour_type);
  } else {
    for (const auto &p : kPass) {
      const int w = (width - p[0] + p[2] - 1) / p[2], h = (height - p[1] + p[3] - 1) / p[3];
      if (w > 0 && h > 0) append_rows(raw, w, h, depth, colour_type);
    }
  }
  return deflated(raw);
}

Bytes ihdr(int width, int height, int depth, int colour_type, bool interlaced) {
  Bytes d;
  put_be32(d, std::uint32_t(width));
  put_be32(d, std::uint32_t(height));
  d.push_back(std::uint8_t(depth));
  d.push_back(std::uint8_t(colour_type));
  d.push_back(0);
  d.push_back(0);
  d.push_back(interlaced ? 1 : 0);
  return chunk("IHDR", d);
}

struct Png {
  int width = 7;
  int height = 5;
  int depth = 8;
  int colour_type = 2;
  bool interlaced = false;
  std::vector<Bytes> before =
      {};                         // chunks between IHDR and the image data (PLTE when needed first)
  std::vector<Bytes> after = {};  // chunks between the image data and IEND
  int idat_parts = 1;
};

const Bytes kPalette = chunk("PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 250});

Bytes png(const Png &p) {
  Bytes f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const Bytes header = ihdr(p.width, p.height, p.depth, p.colour_type, p.interlaced);
  f.insert(f.end(), header.begin(), header.end());
  if (p.colour_type == 3) f.insert(f.end(), kPalette.begin(), kPalette.end());
  for (const Bytes &c : p.before) f.insert(f.end(), c.begin(), c.end());
  const Bytes data = image_data(p.width, p.height, p.depth, p.colour_type, p.interlaced);
  const std::size_t part = (data.size() + p.idat_parts - 1) / std::size_t(p.idat_parts);
  for (std::size_t at = 0; at < data.size(); at += part) {
    const Bytes c =
        chunk("IDAT", Bytes(data.begin() + at, data.begin() + std::min(data.size(), at + part)));
    f.insert(f.end(), c.begin(), c.end());
  }
  for (const Bytes &c : p.after) f.insert(f.end(), c.begin(), c.end());
  const Bytes end = chunk("IEND", {});
  f.insert(f.end(), end.begin(), end.end());
  return f;
}

Bytes be32s(std::initializer_list<std::uint32_t> values) {
  Bytes d;
  for (std::uint32_t v : values) put_be32(d, v);
  return d;
}

Bytes text(std::initializer_list<std::string> parts) {
  Bytes d;
  bool first = true;
  for (const std::string &s : parts) {
    if (!first) d.push_back(0);
    put_text(d, s);
    first = false;
  }
  return d;
}

// A compressed field: keyword, NUL, method 0, then the deflated text.
Bytes compressed_field(const std::string &keyword, const Bytes &body) {
  Bytes d;
  put_text(d, keyword);
  d.push_back(0);
  d.push_back(0);
  const Bytes z = deflated(body);
  d.insert(d.end(), z.begin(), z.end());
  return d;
}

// A minimal EXIF block (big-endian TIFF structure) with an orientation.
Bytes exif(int orientation) {
  Bytes d = {'M', 'M', 0, 42};
  put_be32(d, 8);
  put_be16(d, 1);
  put_be16(d, 274);
  put_be16(d, 3);
  put_be32(d, 1);
  put_be16(d, std::uint32_t(orientation));
  put_be16(d, 0);
  put_be32(d, 0);
  return d;
}

// APNG: acTL before the data, fcTL for the default image, then a second frame in fdAT.
Png animated() {
  Png p;
  p.before.push_back(chunk("acTL", be32s({2, 0})));
  Bytes fctl = be32s({0, 7, 5, 0, 0});
  put_be16(fctl, 1);
  put_be16(fctl, 10);
  fctl.push_back(0);
  fctl.push_back(0);
  p.before.push_back(chunk("fcTL", fctl));
  Bytes second = be32s({1, 7, 5, 0, 0});
  put_be16(second, 1);
  put_be16(second, 10);
  second.push_back(1);
  second.push_back(1);
  p.after.push_back(chunk("fcTL", second));
  Bytes fdat = be32s({2});
  const Bytes data = image_data(7, 5, 8, 2, false);
  fdat.insert(fdat.end(), data.begin(), data.end());
  p.after.push_back(chunk("fdAT", fdat));
  return p;
}

}  // namespace

void png_seeds(Seeds &out) {
  struct Kind {
    int colour_type;
    std::vector<int> depths;
  };
  const Kind kinds[] = {
      {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
  for (const Kind &k : kinds) {
    for (int depth : k.depths) {
      const std::string name = "ct" + std::to_string(k.colour_type) + "-" + std::to_string(depth);
      out.push_back({name + ".png", png({9, 6, depth, k.colour_type})});
      out.push_back({name + "-adam7.png", png({9, 6, depth, k.colour_type, true})});
    }
  }
  // Transparency for each colour type that takes a tRNS chunk.
  out.push_back({"trns-grey.png", png({7, 5, 8, 0, false, {chunk("tRNS", {0, 7})}})});
  out.push_back({"trns-grey16.png", png({7, 5, 16, 0, false, {chunk("tRNS", {1, 7})}})});
  out.push_back({"trns-rgb.png", png({7, 5, 8, 2, false, {chunk("tRNS", {0, 0, 0, 29, 0, 53})}})});
  out.push_back({"trns-palette.png", png({7, 5, 8, 3, false, {chunk("tRNS", {0, 128})}})});
  // Every ancillary chunk before the image data, then those allowed after it.
  const std::vector<Bytes> before = {
      chunk("gAMA", be32s({45455})),
      chunk("cHRM", be32s({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000})),
      chunk("sRGB", {0}),
      chunk("sBIT", {5, 6, 5}),
      chunk("bKGD", {0, 1, 0, 2, 0, 3}),
      chunk("pHYs", {0, 0, 0x0e, 0xc4, 0, 0, 0x1d, 0x88, 1}),
      chunk("sPLT",
            [] {
              Bytes d = text({"suggested", ""});
              d.push_back(8);
              for (int i = 0; i < 3; ++i)
                d.insert(d.end(), {std::uint8_t(i * 80), 0, 0, 255, 0, 1});
              return d;
            }()),
      chunk("oFFs", {0, 0, 0, 5, 0, 0, 0, 9, 0}),
      chunk("pCAL",
            [] {
              Bytes d = text({"calibration", ""});
              const Bytes rest = be32s({0, 255});
              d.insert(d.end(), rest.begin(), rest.end());
              d.insert(d.end(), {0, 2});  // linear: two parameters
              put_text(d, "m");
              d.push_back(0);
              put_text(d, "1.5");
              d.push_back(0);
              put_text(d, "2");
              return d;
            }()),
      chunk("sCAL", text({"\x01"
                          "0.5",
                          "0.25"})),
      chunk("sTER", {0}),
      chunk("eXIf", exif(6)),
      chunk("prVt", {1, 2, 3}),
  };
  out.push_back({"ancillary.png", png({7, 5, 8, 2, false, before})});
  const std::vector<Bytes> after = {
      chunk("tIME", {0x07, 0xe3, 1, 2, 3, 4, 5}),
      chunk("tEXt", text({"Title", "a seed"})),
      chunk("zTXt", compressed_field("Comment", Bytes(300, 'z'))),
      chunk("iTXt",
            [] {
              Bytes d = text({"Description", ""});
              d.insert(d.end(), {0, 'e', 'n', 0});  // not compressed; language "en"
              put_text(d, "Beschreibung");
              d.push_back(0);
              put_text(d, "text");
              return d;
            }()),
      chunk("iTXt",
            [] {
              Bytes d;
              put_text(d, "Compressed");
              d.insert(d.end(), {0, 1, 0, 0, 0});  // compressed, no language, no translated keyword
              const Bytes z = deflated(Bytes(200, 'i'));
              d.insert(d.end(), z.begin(), z.end());
              return d;
            }()),
  };
  out.push_back({"text-after-data.png", png({7, 5, 8, 2, false, {}, after})});
  out.push_back(
      {"palette-hist.png",
       png({7, 5, 8, 3, false, {chunk("bKGD", {2}), chunk("hIST", {0, 1, 0, 2, 0, 3, 0, 4})}})});
  out.push_back(
      {"pHYs-unknown-unit.png", png({7, 5, 8, 0, false, {chunk("pHYs", be32s({1, 2}))}})});
  out.push_back({"split-idat.png", png({16, 16, 8, 6, false, {}, {}, 5})});
  out.push_back({"apng.png", png(animated())});
  // Cut short inside the image data.
  Bytes cut = png({16, 16, 8, 2});
  cut.resize(cut.size() - 30);
  out.push_back({"idat-cut.png", cut, false});
}

}  // namespace seeds

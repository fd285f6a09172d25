// The codec entry points: one table row per format, so that decode() and can_decode() stay
// the same short checks whatever the format.
#include "codecs/bmp.hpp"
#include "codecs/gif.hpp"
#include "codecs/jpeg.hpp"
#include "codecs/limits.hpp"
#include "codecs/png.hpp"
#include "codecs/tiff.hpp"

namespace imaging {

namespace {

using DecodeFn = bool (*)(const std::uint8_t *, std::size_t, const DecodeOptions &, Decoded &,
                          Error *);

struct Codec {
  Format format;
  DecodeFn decode;
};

constexpr Codec kCodecs[] = {
    {Format::PNG, codec::decode_png}, {Format::JPEG, codec::decode_jpeg},
    {Format::GIF, codec::decode_gif}, {Format::TIFF, codec::decode_tiff},
    {Format::BMP, codec::decode_bmp},
};

const Codec *codec_for(Format format) {
  for (const Codec &c : kCodecs) {
    if (c.format == format) return &c;
  }
  return nullptr;
}

bool valid_scale(int denom) { return denom == 1 || denom == 2 || denom == 4 || denom == 8; }

// The summary fields come from the first page, after the decoder has turned it upright.
void summarise(Decoded &d) {
  const Bitmap &first = d.pages.front();
  d.width = first.width;
  d.height = first.height;
  if (d.source_width == 0) {
    d.source_width = first.width;
    d.source_height = first.height;
  }
  d.dpi_x = first.dpi_x;
  d.dpi_y = first.dpi_y;
}

}  // namespace

bool decode(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options, Decoded &out,
            Error *error) {
  out = Decoded{};
  if (!valid_scale(options.jpeg_scale_denom)) {
    return codec::fail(error, "decode", "JPEG scale must be 1, 2, 4 or 8");
  }
  const Codec *codec = codec_for(sniff(bytes, size));
  if (codec == nullptr)
    return codec::fail(error, "decode", "not a PNG, JPEG, GIF, TIFF or BMP file");
  Decoded result;
  result.format = codec->format;
  if (!codec->decode(bytes, size, options, result, error)) return false;
  if (result.pages.empty()) return codec::fail(error, format_name(codec->format), "no image");
  summarise(result);
  out = std::move(result);
  return true;
}

bool can_decode(const std::uint8_t *bytes, std::size_t size) {
  DecodeOptions cheapest;
  cheapest.apply_orientation = false;
  cheapest.jpeg_scale_denom = 8;
  Decoded thrown_away;
  return decode(bytes, size, cheapest, thrown_away, nullptr);
}

}  // namespace imaging

// The codec entry points: one table row per format, so that decode(), can_decode() and
// encode() stay the same short checks whatever the format.
#include "codecs/bmp.hpp"
#include "codecs/gif.hpp"
#include "codecs/heif.hpp"
#include "codecs/jpeg.hpp"
#include "codecs/limits.hpp"
#include "codecs/png.hpp"
#include "codecs/tiff.hpp"
#include "codecs/webp.hpp"
#include "fault/fault.h"

#include <new>

namespace imaging {

namespace {

using DecodeFn = Result<> (*)(const std::uint8_t *, std::size_t, codec::DecodeJob &, Decoded &);

using EncodeFn = bool (*)(const Bitmap &, const EncodeOptions &, EncodedBytes &, Error *);

bool encode_one_tiff(const Bitmap &bitmap, const EncodeOptions &options, EncodedBytes &out,
                     Error *error) {
  return codec::encode_tiff_pages({{&bitmap, nullptr}}, options, out, error);
}

struct Codec {
  Format format;
  DecodeFn decode;
  EncodeFn encode;
  const char *encode_site;
};

constexpr Codec kCodecs[] = {
    {Format::PNG, codec::decode_png, codec::encode_png, "imaging.encode.png"},
    {Format::JPEG, codec::decode_jpeg, codec::encode_jpeg, "imaging.encode.jpeg"},
    {Format::GIF, codec::decode_gif, codec::encode_gif, "imaging.encode.gif"},
    {Format::TIFF, codec::decode_tiff, encode_one_tiff, "imaging.encode.tiff"},
    {Format::BMP, codec::decode_bmp, codec::encode_bmp, "imaging.encode.bmp"},
    {Format::HEIF, codec::decode_heif, nullptr, nullptr},  // read only
    {Format::WebP, codec::decode_webp, nullptr, nullptr},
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

// A layout an encoder can write: within the limits, its sample counts consistent.
bool layout_encodable(const Bitmap &b) {
  if (!dimensions_allowed(b.width, b.height)) return false;
  if (b.bits_per_sample != 1 && b.bits_per_sample != 8 && b.bits_per_sample != 16) return false;
  const int colours = b.model == ColorModel::Gray ? 1 : b.model == ColorModel::RGB ? 3 : 4;
  if (b.samples_per_pixel != colours + (b.has_alpha ? 1 : 0)) return false;
  return std::int64_t(b.bytes_per_row) * 8 >= std::int64_t(b.width) * b.bits_per_pixel();
}

// A bitmap an encoder can read: allocated, and of a layout it can write.
bool encodable(const Bitmap &b) { return b.pixels != nullptr && layout_encodable(b); }

// A page given row by row: a fill, and an 8 or 16-bit layout whose rows are exactly as long as
// the fill writes them.
bool rows_encodable(const TiffRowPage &page) {
  const Bitmap &b = page.shape;
  return page.fill && layout_encodable(b) && (b.bits_per_sample == 8 || b.bits_per_sample == 16) &&
         std::int64_t(b.bytes_per_row) * 8 == std::int64_t(b.width) * b.bits_per_pixel();
}

// Runs a codec; running out of memory in our own containers fails like any other shortage.
template <typename Run>
bool guarded(const char *prefix, Error *error, Run &&run) {
  try {
    return run();
  } catch (const std::bad_alloc &) {
    return codec::fail(error, prefix, "out of memory");
  }
}

bool encode_checked(const char *prefix, const char *site, const std::vector<Bitmap> &pages,
                    EncodedBytes &out, Error *error) {
  out.clear();
  for (const Bitmap &page : pages) {
    if (!encodable(page)) return codec::fail(error, prefix, "bitmap has no valid pixels");
  }
  if (qvx_fault_hit(site) != 0) return codec::fail(error, prefix, "injected failure");
  return true;
}

// Writes the pages, each made a page to write by `to_write`; `out` is empty after a failure.
template <typename Page, typename ToWrite>
bool write_tiff_pages(const std::vector<Page> &pages, const EncodeOptions &options,
                      EncodedBytes &out, Error *error, ToWrite to_write) {
  if (guarded("TIFF", error, [&] {
        std::vector<codec::PageToWrite> writes;
        for (const Page &page : pages) writes.push_back(to_write(page));
        return codec::encode_tiff_pages(writes, options, out, error);
      })) {
    return true;
  }
  out.clear();
  return false;
}

}  // namespace

Result<Decoded> decode(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options) {
  auto named = [](const char *prefix, Error e) {
    e.message = std::string(prefix) + ": " + e.message;
    return e;
  };
  if (!valid_scale(options.jpeg_scale_denom)) {
    return named("decode", failure(Failure::BadArgument, "JPEG scale must be 1, 2, 4 or 8"));
  }
  const Codec *codec = codec_for(sniff(bytes, size));
  if (codec == nullptr) {
    return named("decode", failure(Failure::NotAnImage,
                                   "not a PNG, JPEG, GIF, TIFF, BMP, HEIF or WebP file"));
  }
  Decoded result;
  result.format = codec->format;
  const char *prefix = format_name(codec->format);
  codec::DecodeJob job{options};
  Result<> decoded = failure(Failure::OutOfMemory, "out of memory");
  try {
    decoded = codec->decode(bytes, size, job, result);
  } catch (const std::bad_alloc &) {
    // running out of memory in our own containers fails like any other shortage
  }
  if (!decoded) return named(prefix, std::move(decoded).error());
  if (result.pages.empty()) return named(prefix, codec::damaged("no image"));
  summarise(result);
  return result;
}

bool decode(const std::uint8_t *bytes, std::size_t size, const DecodeOptions &options, Decoded &out,
            Error *error) {
  out = Decoded{};
  Result<Decoded> decoded = decode(bytes, size, options);
  if (!decoded) {
    if (error != nullptr) *error = std::move(decoded).error();
    return false;
  }
  out = std::move(decoded).value();
  return true;
}

bool can_decode(const std::uint8_t *bytes, std::size_t size) {
  DecodeOptions cheapest;
  cheapest.apply_orientation = false;
  cheapest.jpeg_scale_denom = 8;
  return decode(bytes, size, cheapest).ok();
}

bool encode(Format format, const Bitmap &bitmap, const EncodeOptions &options, EncodedBytes &out,
            Error *error) {
  const Codec *codec = codec_for(format);
  if (codec == nullptr || codec->encode == nullptr) {
    out.clear();
    return codec::fail(error, "encode", "no encoder for this format");
  }
  if (!encode_checked(format_name(format), codec->encode_site, {bitmap}, out, error)) return false;
  if (guarded(format_name(format), error,
              [&] { return codec->encode(bitmap, options, out, error); })) {
    return true;
  }
  out.clear();
  return false;
}

bool encode_tiff(const std::vector<Bitmap> &pages, const EncodeOptions &options, EncodedBytes &out,
                 Error *error) {
  if (pages.empty()) {
    out.clear();
    return codec::fail(error, "TIFF", "no pages to write");
  }
  if (!encode_checked("TIFF", "imaging.encode.tiff", pages, out, error)) return false;
  return write_tiff_pages(pages, options, out, error, [](const Bitmap &page) {
    return codec::PageToWrite{&page, nullptr};
  });
}

bool encode_tiff_rows(const std::vector<TiffRowPage> &pages, const EncodeOptions &options,
                      EncodedBytes &out, Error *error) {
  out.clear();
  if (pages.empty()) return codec::fail(error, "TIFF", "no pages to write");
  for (const TiffRowPage &page : pages) {
    if (!rows_encodable(page)) return codec::fail(error, "TIFF", "page has no valid rows");
  }
  if (qvx_fault_hit("imaging.encode.tiff") != 0)
    return codec::fail(error, "TIFF", "injected failure");
  return write_tiff_pages(pages, options, out, error, [](const TiffRowPage &page) {
    return codec::PageToWrite{&page.shape, &page.fill};
  });
}

}  // namespace imaging

// The container is read with libwebp's demuxer (canvas, frames, chunks) before any pixel
// memory is taken; the first frame is then decoded by libwebp straight into the bitmap.
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <string>
#include <vector>

#include "codecs/exif.hpp"
#include "codecs/limits.hpp"
#include "codecs/orientation.hpp"
#include "codecs/webp.hpp"
#include "imaging/color_profile.hpp"

namespace imaging::codec {

namespace {

struct DemuxRelease {
  void operator()(WebPDemuxer *demuxer) const { WebPDemuxDelete(demuxer); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxRelease>;

struct IteratorRelease {
  void operator()(WebPIterator *it) const { WebPDemuxReleaseIterator(it); }
};

// What the container says: the canvas, the first frame's place and bitstream, and the chunks.
struct WebpFile {
  Demuxer demuxer;
  std::int32_t width = 0, height = 0;  // the canvas
  int frames = 1;
  bool animated = false;
  bool alpha = false;
  WebPIterator first{};
};

Result<> open_file(const std::uint8_t *bytes, std::size_t size, WebpFile &file) {
  const WebPData data{bytes, size};
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  file.demuxer.reset(WebPDemuxPartial(&data, &state));
  if (file.demuxer == nullptr || state == WEBP_DEMUX_PARSE_ERROR)
    return damaged("not a valid WebP container");
  if (state != WEBP_DEMUX_DONE) return truncated("file");
  WebPDemuxer *d = file.demuxer.get();
  const std::uint32_t flags = WebPDemuxGetI(d, WEBP_FF_FORMAT_FLAGS);
  file.width = std::int32_t(WebPDemuxGetI(d, WEBP_FF_CANVAS_WIDTH));
  file.height = std::int32_t(WebPDemuxGetI(d, WEBP_FF_CANVAS_HEIGHT));
  file.frames = int(WebPDemuxGetI(d, WEBP_FF_FRAME_COUNT));
  file.animated = (flags & ANIMATION_FLAG) != 0;
  if (file.frames < 1 || !WebPDemuxGetFrame(d, 1, &file.first)) return damaged("file has no image");
  file.alpha = file.animated || file.first.has_alpha != 0;
  return {};
}

// The EXIF chunk's orientation and resolution, when it has them.
void read_exif(const WebpFile &file, Bitmap &bitmap, int &orientation) {
  WebPChunkIterator chunk{};
  if (!WebPDemuxGetChunk(file.demuxer.get(), "EXIF", 1, &chunk)) return;
  const std::vector<std::uint8_t> block = exif_block(chunk.chunk.bytes, chunk.chunk.size);
  WebPDemuxReleaseChunkIterator(&chunk);
  orientation = exif_orientation(block.data(), block.size());
  exif_resolution(block.data(), block.size(), bitmap.dpi_x, bitmap.dpi_y);
}

// The ICCP chunk's profile, when it has one lcms2 can use, counted in the load's budget.
Result<ProfileRef> read_profile(const WebpFile &file, LoadBudget &budget) {
  WebPChunkIterator chunk{};
  if (!WebPDemuxGetChunk(file.demuxer.get(), "ICCP", 1, &chunk)) return ProfileRef{};
  Result<ProfileRef> profile = budget.profile(chunk.chunk.bytes, chunk.chunk.size, ColorModel::RGB);
  WebPDemuxReleaseChunkIterator(&chunk);
  return profile;
}

Error library_error(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return failure(Failure::OutOfMemory, "out of memory");
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return unsupported("bitstream uses a feature libwebp does not decode");
    case VP8_STATUS_NOT_ENOUGH_DATA:
    case VP8_STATUS_SUSPENDED:
      return truncated("image data");
    default:
      return damaged("image data is corrupt");
  }
}

// A still is decoded at 1/denom of its size (sides rounded up, as libjpeg rounds); an
// animation's first frame keeps its place on the canvas, so it is decoded at full size.
int scale_of(const WebpFile &file, const DecodeOptions &options) {
  return file.animated ? 1 : options.jpeg_scale_denom;
}

// Decodes the first frame into its rectangle of `bitmap`, which the caller laid out for it.
Result<> decode_frame(const WebpFile &file, int denom, Bitmap &bitmap) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return unsupported("libwebp version mismatch");
  config.options.use_threads = 1;
  if (denom > 1) {
    config.options.use_scaling = 1;
    config.options.scaled_width = bitmap.width;
    config.options.scaled_height = bitmap.height;
  }
  const int pixel_bytes = bitmap.samples_per_pixel;
  const std::int32_t w = denom > 1 ? bitmap.width : file.first.width;
  const std::int32_t h = denom > 1 ? bitmap.height : file.first.height;
  const std::int32_t x = denom > 1 ? 0 : file.first.x_offset;
  const std::int32_t y = denom > 1 ? 0 : file.first.y_offset;
  WebPRGBABuffer &rgba = config.output.u.RGBA;
  config.output.colorspace = bitmap.has_alpha ? MODE_RGBA : MODE_RGB;
  config.output.is_external_memory = 1;
  rgba.rgba = bitmap.row(y) + std::size_t(x) * pixel_bytes;
  rgba.stride = bitmap.bytes_per_row;
  rgba.size = std::size_t(bitmap.bytes_per_row) * std::size_t(h - 1) + std::size_t(w) * pixel_bytes;
  const VP8StatusCode status =
      WebPDecode(file.first.fragment.bytes, file.first.fragment.size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return library_error(status);
  return {};
}

Result<> make_bitmap(const WebpFile &file, int denom, LoadBudget &budget, Bitmap &bitmap) {
  const std::int32_t w = (file.width + denom - 1) / denom;
  const std::int32_t h = (file.height + denom - 1) / denom;
  // A frame smaller than the canvas leaves the rest transparent; otherwise libwebp writes every
  // byte.
  const bool covers = file.first.width == file.width && file.first.height == file.height;
  return budget.allocate(bitmap, w, h, 8, file.alpha ? 4 : 3, file.alpha, ColorModel::RGB, !covers);
}

}  // namespace

Result<> decode_webp(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out) {
  if (Result<> r = fault_check("imaging.decode.webp"); !r) return r;
  const DecodeOptions &options = job.options;
  WebpFile file;
  if (Result<> r = open_file(bytes, size, file); !r) return r;
  std::unique_ptr<WebPIterator, IteratorRelease> first(&file.first);
  if (Result<> r = check_dimensions(file.width, file.height); !r) return r;
  const int denom = scale_of(file, options);
  Bitmap bitmap;
  if (Result<> r = make_bitmap(file, denom, job.budget, bitmap); !r) return r;
  if (Result<> r = decode_frame(file, denom, bitmap); !r) return r;
  read_exif(file, bitmap, out.orientation);
  bitmap.dpi_x /= denom;
  bitmap.dpi_y /= denom;
  const bool swap = options.apply_orientation && orientation_swaps_axes(out.orientation);
  out.source_width = swap ? file.height : file.width;
  out.source_height = swap ? file.width : file.height;
  if (options.apply_orientation) {
    if (Result<> r = apply_orientation(bitmap, out.orientation, job.budget); !r) return r;
  }
  Result<ProfileRef> profile = read_profile(file, job.budget);  // after the turn: a new bitmap
  if (!profile) return std::move(profile).error();
  bitmap.profile = std::move(*profile);
  out.frame_count = file.frames;
  out.pages.push_back(std::move(bitmap));
  return {};
}

}  // namespace imaging::codec

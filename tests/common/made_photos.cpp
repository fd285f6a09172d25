/*
 * Builds WebP, HEIF and bare TIFF files in memory from generated or given RGBA pixels, and decodes
 * WebP and HEIF back through the libraries themselves for comparison. WebP stills come straight
 * from the encoder; animations and added metadata pass through a mux that Assemble turns into
 * bytes. HEIF pictures go from HeifPicture through EncodeInto into a context, which Written
 * serialises once the images are in. Library objects are held by unique_ptr wrappers, so the early
 * returns on failure release what was already made.
 */
#include "made_photos.hpp"

#include <libheif/heif.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace qvxtest {

namespace {

// Takes over a buffer that libwebp allocated: the bytes are copied and the buffer freed, so the
// caller must not touch the pointer afterwards.
Bytes Adopt(const std::uint8_t *bytes, std::size_t size) {
  Bytes out(bytes, bytes + size);
  WebPFree(const_cast<std::uint8_t *>(bytes));
  return out;
}

struct MuxRelease {
  void operator()(WebPMux *m) const { WebPMuxDelete(m); }
};
using Mux = std::unique_ptr<WebPMux, MuxRelease>;

// The mux stays with the caller; only the assembled output is allocated here, and Adopt frees it.
Bytes Assemble(WebPMux *mux) {
  WebPData out{};
  if (WebPMuxAssemble(mux, &out) != WEBP_MUX_OK) return {};
  return Adopt(out.bytes, out.size);
}

struct ContextRelease {
  void operator()(heif_context *c) const { heif_context_free(c); }
};
struct EncoderRelease {
  void operator()(heif_encoder *e) const { heif_encoder_release(e); }
};
struct ImageRelease {
  void operator()(heif_image *i) const { heif_image_release(i); }
};
struct HandleRelease {
  void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
using HeifContext = std::unique_ptr<heif_context, ContextRelease>;
using HeifImage = std::unique_ptr<heif_image, ImageRelease>;
using HeifHandle = std::unique_ptr<heif_image_handle, HandleRelease>;

// The sample picture as a libheif image of the still's depth.
HeifImage HeifPicture(const HeifStill &s) {
  // Above 8 bits the interleaved layout holds two bytes a sample, low byte first, which the pixel
  // loop below has to match.
  const bool deep = s.bits > 8;
  const heif_chroma chroma =
      deep ? (s.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (s.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image *raw = nullptr;
  if (heif_image_create(s.width, s.height, heif_colorspace_RGB, chroma, &raw).code != heif_error_Ok)
    return nullptr;
  // Owned from here on, so a failure to add the plane still releases the image.
  HeifImage image(raw);
  if (heif_image_add_plane(raw, heif_channel_interleaved, s.width, s.height, s.bits).code !=
      heif_error_Ok)
    return nullptr;
  int stride = 0;
  std::uint8_t *plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
  // Either source has four bytes a pixel, even for a picture without alpha; the loop then skips
  // the fourth. A given buffer must hold width × height × 4 bytes, since its size is not checked.
  const Bytes rgba = s.rgba.empty() ? SampleRgba(s.width, s.height, s.alpha) : s.rgba;
  const int channels = s.alpha ? 4 : 3;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const std::uint32_t v = rgba[(std::size_t(y) * s.width + x) * 4 + c];
        if (deep) {
          // Repeats the top bits in the new low ones, so that full scale stays full scale: at 10
          // bits 255 becomes 1020 | 3 = 1023 and 128 becomes 512 | 2 = 514. A plain shift would
          // stop at 1020.
          const std::uint32_t wide = v << (s.bits - 8) | v >> (16 - s.bits);
          // The stride counts bytes and may exceed the packed row, so rows are found by stride and
          // only the samples within a row are doubled.
          std::uint8_t *at = plane + std::size_t(y) * stride + (std::size_t(x) * channels + c) * 2;
          at[0] = std::uint8_t(wide);
          at[1] = std::uint8_t(wide >> 8);
        } else {
          plane[std::size_t(y) * stride + std::size_t(x) * channels + c] = std::uint8_t(v);
        }
      }
    }
  }
  if (!s.icc.empty()) heif_image_set_raw_color_profile(raw, "prof", s.icc.data(), s.icc.size());
  // The colour description is attached to the image before encoding; EncodeInto must also switch
  // off the option that would leave it out of the file.
  if (s.nclx_primaries != 0) {
    std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx *)> nclx(
        heif_nclx_color_profile_alloc(), heif_nclx_color_profile_free);
    heif_nclx_color_profile_set_color_primaries(nclx.get(), std::uint16_t(s.nclx_primaries));
    heif_nclx_color_profile_set_transfer_characteristics(
        nclx.get(), heif_transfer_characteristic_IEC_61966_2_1);
    heif_nclx_color_profile_set_matrix_coefficients(nclx.get(),
                                                    heif_matrix_coefficients_ITU_R_BT_601_6);
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(raw, nclx.get());
  }
  return image;
}

// Encodes the still into the context; the handle of the new image, or nil.
HeifHandle EncodeInto(heif_context *context, const HeifStill &s) {
  heif_encoder *raw = nullptr;
  if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &raw).code !=
      heif_error_Ok)
    return nullptr;
  std::unique_ptr<heif_encoder, EncoderRelease> encoder(raw);
  heif_encoder_set_lossy_quality(raw, s.quality);
  heif_encoder_set_lossless(raw, s.lossless ? 1 : 0);
  // x265's slower presets take minutes over a photo of several megapixels.
  if (std::int64_t(s.width) * s.height > 1000000)
    heif_encoder_set_parameter_string(raw, "preset", "ultrafast");
  // The picture is needed only for the encode call; what stays in the context is the coded image,
  // which the returned handle refers to.
  HeifImage image = HeifPicture(s);
  if (image == nullptr) return nullptr;
  std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options *)> options(
      heif_encoding_options_alloc(), heif_encoding_options_free);
  // The number is cast directly, so it must be one of the EXIF orientations 1 to 8.
  options->image_orientation = heif_orientation(s.orientation);
  // libheif pads the coded picture and crops it back with a clap box when its workaround for
  // macOS readers (a grid image in place of the box) is off.
  if (s.cropped) options->macOS_compatibility_workaround = 0;
  // libheif leaves the nclx box out for old macOS readers unless told otherwise.
  if (s.nclx_primaries != 0) options->macOS_compatibility_workaround_no_nclx_profile = 0;
  heif_image_handle *handle = nullptr;
  if (heif_context_encode_image(context, image.get(), raw, options.get(), &handle).code !=
      heif_error_Ok)
    return nullptr;
  // Owned before the metadata is added, so that a failure there releases the handle. The coded
  // image remains in the context even then, and the callers give up the whole context.
  HeifHandle kept(handle);
  if (!s.exif.empty() &&
      heif_context_add_exif_metadata(context, handle, s.exif.data(), int(s.exif.size())).code !=
          heif_error_Ok)
    return nullptr;
  return kept;
}

// Write callback for libheif: adds each piece to the end of the Bytes passed as userdata, so the
// output is right however many pieces it comes in.
heif_error Append(heif_context *, const void *data, std::size_t size, void *userdata) {
  auto *out = static_cast<Bytes *>(userdata);
  const auto *bytes = static_cast<const std::uint8_t *>(data);
  out->insert(out->end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

Bytes Written(heif_context *context) {
  Bytes out;
  heif_writer writer{1, Append};
  // A failed write may already have appended some bytes; they are dropped, so that callers see an
  // empty vector and not a truncated file.
  if (heif_context_write(context, &writer, &out).code != heif_error_Ok) return {};
  return out;
}

}  // namespace

// Lays the file out as header, pixels, directory, rationals. The offsets are worked out before
// anything is written, so a change to the size of one part must be carried into the sums below.
// Each entry holds exactly one value.
Bytes TiffStructure(std::vector<TiffEntry> entries, const Bytes &pixels) {
  // Appends the low `bytes` bytes of v, least significant first: 300 in two bytes gives 0x2c,
  // 0x01.
  auto le = [](std::vector<std::uint8_t> &out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
  };
  const std::uint32_t pixel_at = 8;
  // TIFF wants directory entries in ascending tag order; callers may pass them in any order.
  std::sort(entries.begin(), entries.end(), [](auto &a, auto &b) { return a.tag < b.tag; });
  // Rounds up to an even offset, as TIFF requires of a directory: 3 bytes of pixels end at 11 and
  // the directory starts at 12; with 4 bytes it starts at 12 too.
  const std::uint32_t ifd_at = (pixel_at + std::uint32_t(pixels.size()) + 1) & ~1u;
  // The directory takes a 2-byte count, 12 bytes an entry and a 4-byte link. Four entries and no
  // pixels put it at 8 and the first rational at 8 + 2 + 48 + 4 = 62.
  std::uint32_t rational_at = ifd_at + 2 + 12 * std::uint32_t(entries.size()) + 4;
  std::vector<std::uint8_t> file = {'I', 'I', 42, 0};
  le(file, ifd_at, 4);
  file.insert(file.end(), pixels.begin(), pixels.end());
  // Fills the gap left by the rounding with a zero byte, if there is one, so that the directory
  // lands exactly at ifd_at.
  file.resize(ifd_at);
  std::vector<std::uint8_t> rationals;
  le(file, std::uint32_t(entries.size()), 2);
  for (const TiffEntry &e : entries) {
    le(file, e.tag, 2);
    le(file, e.type, 2);
    le(file, 1, 4);
    if (e.type == 5) {
      // A rational does not fit the 4-byte value field, so the field holds its offset: the base
      // plus what earlier entries have queued, 62 and then 70 in the example above.
      le(file, rational_at + std::uint32_t(rationals.size()), 4);
      le(rationals, e.value, 4);
      le(rationals, e.denominator, 4);
    } else {
      le(file, e.value, e.type == 3 ? 2 : 4);
      // A SHORT sits in the first two bytes of the value field; the other two are padding that
      // keeps the entry at 12 bytes.
      if (e.type == 3) le(file, 0, 2);
    }
  }
  le(file, 0, 4);  // no next directory
  file.insert(file.end(), rationals.begin(), rationals.end());
  return file;
}

Bytes ExifTiff(int orientation, std::uint32_t dpi) {
  std::vector<TiffEntry> entries;
  // With both arguments 0 the result is still a TIFF structure, with a directory of no entries.
  if (orientation != 0) entries.push_back({274, 3, std::uint32_t(orientation)});
  if (dpi != 0) {
    entries.insert(entries.end(), {{282, 5, dpi}, {283, 5, dpi}, {296, 3, 2}});
  }
  return TiffStructure(std::move(entries), {});
}

Bytes SampleRgba(int width, int height, bool alpha) {
  Bytes rgba(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t *p = &rgba[(std::size_t(y) * width + x) * 4];
      // The divisor is held at 1 or more, so a picture one pixel wide or high does not divide by
      // zero and gets 0 here.
      p[0] = std::uint8_t(x * 255 / std::max(1, width - 1));
      p[1] = std::uint8_t(y * 255 / std::max(1, height - 1));
      // Wraps instead of running smoothly: x + y = 6 gives 240 and 7 gives 280 & 255 = 24, which
      // makes diagonal bands.
      p[2] = std::uint8_t(((x + y) * 40) & 0xff);
      p[3] = alpha ? std::uint8_t(255 - x * 191 / std::max(1, width - 1)) : 255;
    }
  }
  return rgba;
}

Bytes PhotoLikeRgba(int width, int height) {
  Bytes rgba(std::size_t(width) * height * 4);
  // A fixed seed and wrapping unsigned arithmetic make the noise the same on every call, so the
  // same size gives the same bytes.
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t *p = &rgba[(std::size_t(y) * width + x) * 4];
      // Coordinates are scaled to 0..1023 first, so the shapes cover the picture in the same way
      // at any size.
      const int u = x * 1024 / width, v = y * 1024 / height;
      const int shapes[3] = {(u * v / 1024 + ((u ^ v) & 0xff)) / 2, (u + (v * v / 1024)) / 8,
                             ((u - 512) * (u - 512) + (v - 512) * (v - 512)) / 2048};
      for (int c = 0; c < 3; ++c) {
        noise = noise * 1664525u + 1013904223u;
        // The top four bits give noise from -8 to 7. Adding it to a shape near 0 or 255 can leave
        // the byte range, hence the clamp on the next line.
        const int value = (shapes[c] & 0xff) + int(noise >> 28) - 8;
        p[c] = std::uint8_t(std::clamp(value, 0, 255));
      }
      p[3] = 255;
    }
  }
  return rgba;
}

Bytes MakeWebp(const WebpStill &s) {
  const Bytes rgba = s.rgba.empty() ? SampleRgba(s.width, s.height, s.alpha) : s.rgba;
  std::uint8_t *out = nullptr;
  std::size_t size = 0;
  const int stride = s.width * 4;
  // Lossless is tested first and always passes four channels, so the alpha flag then matters only
  // for what the sample picture contains.
  if (s.lossless) {
    size = WebPEncodeLosslessRGBA(rgba.data(), s.width, s.height, stride, &out);
  } else if (s.alpha) {
    size = WebPEncodeRGBA(rgba.data(), s.width, s.height, stride, s.quality, &out);
  } else {
    Bytes rgb;
    // The alpha byte is dropped, not blended: given pixels that are partly transparent keep their
    // colour values and become opaque.
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i] + 3);
    size = WebPEncodeRGB(rgb.data(), s.width, s.height, s.width * 3, s.quality, &out);
  }
  // The encoders report failure as a size of 0, in which case there is no output to adopt.
  if (size == 0) return {};
  return Adopt(out, size);
}

Bytes MakeAnimatedWebp(int width, int height, int frames, int first_x, int first_y) {
  Mux mux(WebPMuxNew());
  if (mux == nullptr || WebPMuxSetCanvasSize(mux.get(), width, height) != WEBP_MUX_OK) return {};
  WebPMuxAnimParams params{0, 0};
  WebPMuxSetAnimationParams(mux.get(), &params);
  for (int i = 0; i < frames; ++i) {
    const int x = i == 0 ? first_x : 0, y = i == 0 ? first_y : 0;
    // The first frame is lossless and opaque, the later ones lossless with alpha. On a 16 × 12
    // canvas with the first frame at (4, 2), that frame is 12 × 10 and the others are full size.
    WebpStill still{width - x, height - y, true, i != 0};
    const Bytes frame = MakeWebp(still);
    if (frame.empty()) return {};
    WebPMuxFrameInfo info{};
    info.bitstream = WebPData{frame.data(), frame.size()};
    info.x_offset = x;
    info.y_offset = y;
    info.duration = 100;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    // Without blending, a later frame replaces the canvas pixels, transparency included, instead
    // of being drawn over the frame before.
    info.blend_method = WEBP_MUX_NO_BLEND;
    // The final 1 has the mux copy the data, which it must, because `frame` is gone at the end of
    // each pass while the mux is assembled after the loop.
    if (WebPMuxPushFrame(mux.get(), &info, 1) != WEBP_MUX_OK) return {};
  }
  return Assemble(mux.get());
}

Bytes WithWebpChunks(const Bytes &webp, const Bytes &exif, const Bytes &icc) {
  const WebPData data{webp.data(), webp.size()};
  Mux mux(WebPMuxCreate(&data, 1));
  if (mux == nullptr) return {};
  const WebPData exif_data{exif.data(), exif.size()}, icc_data{icc.data(), icc.size()};
  if (!exif.empty() && WebPMuxSetChunk(mux.get(), "EXIF", &exif_data, 1) != WEBP_MUX_OK) return {};
  if (!icc.empty() && WebPMuxSetChunk(mux.get(), "ICCP", &icc_data, 1) != WEBP_MUX_OK) return {};
  return Assemble(mux.get());
}

Bytes WebpReferenceRgba(const Bytes &webp, int &width, int &height) {
  const WebPData data{webp.data(), webp.size()};
  WebPAnimDecoderOptions options;
  // Fills in the defaults, so it has to come before the colour mode is set.
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder *)> decoder(
      WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
  WebPAnimInfo info{};
  std::uint8_t *frame = nullptr;
  int timestamp = 0;
  if (decoder == nullptr || !WebPAnimDecoderGetInfo(decoder.get(), &info) ||
      !WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp))
    return {};
  width = int(info.canvas_width);
  height = int(info.canvas_height);
  // The frame buffer belongs to the decoder, so it is copied out before the decoder is destroyed.
  // Width and height are written only on success.
  return Bytes(frame, frame + std::size_t(width) * height * 4);
}

Bytes MakeHeif(const HeifStill &still) {
  HeifContext context(heif_context_alloc());
  // The returned handle is released at once; the image it refers to stays in the context for
  // Written.
  if (context == nullptr || EncodeInto(context.get(), still) == nullptr) return {};
  return Written(context.get());
}

Bytes MakeHeifPair(const HeifStill &first, const HeifStill &second) {
  HeifContext context(heif_context_alloc());
  if (context == nullptr || EncodeInto(context.get(), first) == nullptr) return {};
  // Declared after the context, so it is released before the context is freed.
  HeifHandle primary = EncodeInto(context.get(), second);
  if (primary == nullptr ||
      heif_context_set_primary_image(context.get(), primary.get()).code != heif_error_Ok)
    return {};
  return Written(context.get());
}

HeifReference HeifReferenceDecode(const Bytes &heif, bool ignore_transformations) {
  HeifContext context(heif_context_alloc());
  heif_image_handle *raw = nullptr;
  // The context reads from the caller's bytes without a copy, so they must outlive it; here it
  // ends with this call.
  if (context == nullptr ||
      heif_context_read_from_memory_without_copy(context.get(), heif.data(), heif.size(), nullptr)
              .code != heif_error_Ok ||
      heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok)
    return {};
  HeifHandle handle(raw);
  const bool alpha = heif_image_handle_has_alpha_channel(raw) != 0;
  const bool deep = heif_image_handle_get_luma_bits_per_pixel(raw) > 8;
  const heif_chroma chroma =
      deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  std::unique_ptr<heif_decoding_options, void (*)(heif_decoding_options *)> options(
      heif_decoding_options_alloc(), heif_decoding_options_free);
  options->ignore_transformations = ignore_transformations ? 1 : 0;
  heif_image *decoded = nullptr;
  if (heif_decode_image(raw, &decoded, heif_colorspace_RGB, chroma, options.get()).code !=
      heif_error_Ok)
    return {};
  HeifImage image(decoded);
  HeifReference ref;
  // Sizes come from the decoded image and not from the handle, so they match the plane being
  // copied, with transformations applied or ignored.
  ref.width = heif_image_get_width(decoded, heif_channel_interleaved);
  ref.height = heif_image_get_height(decoded, heif_channel_interleaved);
  ref.channels = alpha ? 4 : 3;
  ref.bits = heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t *plane =
      heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
  // Only the samples are copied, without the padding that the stride may include: 16 RGBA pixels
  // of a deep image take 16 × 4 × 2 = 128 bytes.
  const std::size_t row = std::size_t(ref.width) * ref.channels * (deep ? 2 : 1);
  for (int y = 0; y < ref.height; ++y) {
    const std::uint8_t *from = plane + std::size_t(y) * stride;
    ref.samples.insert(ref.samples.end(), from, from + row);
  }
  return ref;
}

}  // namespace qvxtest

// x265 (through libheif's encoder) keeps about a kilobyte per encode that nothing frees; the
// leak checker of the sanitizer build is told to overlook it in the programs that make photos.
extern "C" const char *__lsan_default_suppressions() { return "leak:libx265.so\n"; }

// libjpeg reports errors by longjmp (see jpeg_errors.hpp). Everything that owns memory lives in
// JpegReader, which the caller's frame destroys; the frames that run libjpeg hold only plain
// values, so no destructor is ever skipped.
#include <cstring>

#include "codecs/exif.hpp"
#include "codecs/jpeg.hpp"
#include "codecs/jpeg_errors.hpp"
#include "codecs/jpeg_profile.hpp"
#include "codecs/limits.hpp"
#include "codecs/orientation.hpp"
#include "codecs/pixel_rows.hpp"

namespace imaging::codec {

namespace {

// APP1, the marker segment that carries EXIF. run asks libjpeg to keep these segments and
// orientation_of searches for them, so both use this one number.
constexpr unsigned kExifMarker = JPEG_APP0 + 1;

// run fills the reader and decode_jpeg takes the results out of it. cinfo is tied to errors from
// the first line of run, so a reader has to stay where it was made.
struct JpegReader {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  // Set once jpeg_create_decompress has returned; until then the destructor leaves cinfo alone.
  bool created = false;
  Bitmap bitmap;
  std::vector<std::uint8_t> cmyk_row;  // one row of CMYK before it becomes RGB
  ProfileRef profile;                  // the file's, for its colour space
  color::TransformRef cmyk_to_srgb;    // CMYK through the file's profile, when it has one
  int orientation = 1;

  JpegReader() { std::memset(&cinfo, 0, sizeof cinfo); }
  ~JpegReader() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

bool is_cmyk(const jpeg_decompress_struct &cinfo) {
  return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

// Has to run after the header is read and before decompression starts. YCCK goes to CMYK, not RGB,
// because libjpeg has no conversion from four inks to RGB; read_rows does that step.
void choose_output(jpeg_decompress_struct &cinfo, int scale_denom) {
  if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
    cinfo.out_color_space = JCS_GRAYSCALE;
  } else if (is_cmyk(cinfo)) {
    cinfo.out_color_space = JCS_CMYK;
  } else {
    cinfo.out_color_space = JCS_RGB;
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(scale_denom);
}

// Unit 1 is dots per inch and unit 2 dots per centimetre, so a density of 118 in unit 2 gives
// 299.72. Unit 0 states only a pixel aspect ratio, which falls back to 72 like a missing JFIF
// marker or a zero density.
double jfif_dpi(const jpeg_decompress_struct &cinfo, unsigned density) {
  if (!cinfo.saw_JFIF_marker || density == 0) return 72.0;
  if (cinfo.density_unit == 1) return density;
  if (cinfo.density_unit == 2) return density * 2.54;
  return 72.0;
}

ColorModel model_of(const jpeg_decompress_struct &cinfo) {
  if (cinfo.jpeg_color_space == JCS_GRAYSCALE) return ColorModel::Gray;
  return is_cmyk(cinfo) ? ColorModel::CMYK : ColorModel::RGB;
}

// Needs jpeg_start_decompress to have run, as that settles the scaled output_width and
// output_height.
Result<> make_bitmap(JpegReader &r, int scale_denom, LoadBudget &budget) {
  const jpeg_decompress_struct &c = r.cinfo;
  const bool grey = c.out_color_space == JCS_GRAYSCALE;
  Result<> made =
      budget.allocate(r.bitmap, std::int32_t(c.output_width), std::int32_t(c.output_height), 8,
                      grey ? 1 : 3, false, grey ? ColorModel::Gray : ColorModel::RGB);
  if (!made) return made;
  if (c.out_color_space == JCS_CMYK) {
    // A non-empty cmyk_row is also what tells read_rows to convert; for grey and RGB it stays
    // empty and libjpeg writes straight into the bitmap.
    r.cmyk_row.resize(std::size_t(c.output_width) * 4);
    // The file's CMYK profile is used up in this transform and is not put on the bitmap, whose
    // pixels end as RGB.
    r.cmyk_to_srgb = jpeg_cmyk_to_srgb(r.profile, c.saw_Adobe_marker != 0);
  } else {
    r.bitmap.profile = r.profile;
  }
  // Fewer pixels cover the same printed size: 300 dpi decoded at a denominator of 2 becomes 150.
  r.bitmap.dpi_x = jfif_dpi(c, c.X_density) / scale_denom;
  r.bitmap.dpi_y = jfif_dpi(c, c.Y_density) / scale_denom;
  return {};
}

void read_rows(JpegReader &r) {
  // Photoshop's Adobe-marked CMYK stores ink amounts inverted (0 = full ink).
  const bool inverted = r.cinfo.saw_Adobe_marker != 0;
  while (r.cinfo.output_scanline < r.cinfo.output_height) {
    // Taken before the read, since jpeg_read_scanlines advances output_scanline.
    std::uint8_t *row = r.bitmap.row(std::int32_t(r.cinfo.output_scanline));
    JSAMPROW target = r.cmyk_row.empty() ? row : r.cmyk_row.data();
    jpeg_read_scanlines(&r.cinfo, &target, 1);
    if (r.cmyk_row.empty()) continue;
    if (r.cmyk_to_srgb) {
      r.cmyk_to_srgb->convert(r.cmyk_row.data(), row, std::uint32_t(r.bitmap.width));
    } else {
      cmyk8_to_rgb8(r.cmyk_row.data(), row, r.bitmap.width, inverted);
    }
  }
}

// Read before jpeg_finish_decompress, which frees the saved markers.
int orientation_of(const jpeg_decompress_struct &cinfo) {
  // APP1 also carries other data such as XMP, so the signature decides, after the length check
  // that keeps memcmp inside the segment. The first EXIF segment wins, and without one the picture
  // counts as upright.
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker == kExifMarker && m->data_length >= 6 &&
        std::memcmp(m->data, "Exif\0\0", 6) == 0) {
      return exif_orientation(m->data, m->data_length);
    }
  }
  return 1;
}

// The kind of failure libjpeg's last error names, and its words; processes libjpeg does not
// decode (lossless, hierarchical) are named as such.
Error library_error(const JpegErrors &errors) {
  const int code = errors.manager.msg_code;
  if (code == JWRN_JPEG_EOF) return truncated("file");
  if (code == JERR_OUT_OF_MEMORY) return failure(Failure::OutOfMemory, "out of memory");
  if (code == JERR_IMAGE_TOO_BIG) return failure(Failure::TooLarge, errors.message);
  if (code == JERR_SOF_UNSUPPORTED || code == JERR_ARITH_NOTIMPL || code == JERR_NOT_COMPILED ||
      code == JERR_BAD_PRECISION) {
    // For an unsupported frame type this parameter is the SOF marker code. The lossless ones end
    // in binary 11: 0xC3 & 3 is 3, while the hierarchical 0xC5 & 3 is 1. With the other error
    // codes it is not a marker, hence the test on code beside it.
    const int marker = errors.manager.msg_parm.i[0];
    const bool lossless = code == JERR_SOF_UNSUPPORTED && (marker & 3) == 3;
    if (lossless)
      return unsupported("lossless JPEG is not supported (" + std::string(errors.message) + ")");
    if (code == JERR_SOF_UNSUPPORTED)
      return unsupported("hierarchical JPEG is not supported (" + std::string(errors.message) +
                         ")");
    return unsupported(errors.message);
  }
  return damaged(errors.message);
}

// The frame that catches libjpeg's longjmp; only libjpeg jumps, with its message kept. The
// results made here live only until the next libjpeg call.
Result<> run(JpegReader &r, const std::uint8_t *bytes, std::size_t size, int scale_denom,
             LoadBudget &budget) {
  r.cinfo.err = install_jpeg_errors(r.errors);
  // A libjpeg error in any call below comes back here with a nonzero value. The half-filled bitmap
  // is dropped before the error is reported.
  if (setjmp(r.errors.jump) != 0) {
    r.bitmap = Bitmap{};
    return library_error(r.errors);
  }
  jpeg_create_decompress(&r.cinfo);
  r.created = true;
  jpeg_mem_src(&r.cinfo, bytes, static_cast<unsigned long>(size));
  // Markers are kept only if asked for before jpeg_read_header; 0xffff is enough for a segment of
  // any length.
  jpeg_save_markers(&r.cinfo, kExifMarker, 0xffff);
  request_jpeg_profile(r.cinfo);
  jpeg_read_header(&r.cinfo, TRUE);
  r.orientation = orientation_of(r.cinfo);
  Result<ProfileRef> profile = jpeg_profile(r.cinfo, model_of(r.cinfo), budget);
  if (!profile) return std::move(profile).error();
  r.profile = std::move(*profile);
  // Checked on the header's size before jpeg_start_decompress, which allocates working memory in
  // proportion to the picture.
  if (Result<> dimensions = check_dimensions(r.cinfo.image_width, r.cinfo.image_height);
      !dimensions) {
    return dimensions;
  }
  choose_output(r.cinfo, scale_denom);
  jpeg_start_decompress(&r.cinfo);
  if (Result<> made = make_bitmap(r, scale_denom, budget); !made) return made;
  read_rows(r);
  jpeg_finish_decompress(&r.cinfo);
  return {};
}

}  // namespace

Result<> decode_jpeg(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out) {
  if (Result<> r = fault_check("imaging.decode.jpeg"); !r) return r;
  const DecodeOptions &options = job.options;
  JpegReader reader;
  if (Result<> r = run(reader, bytes, size, options.jpeg_scale_denom, job.budget); !r) return r;
  out.orientation = reader.orientation;
  // The source size is the full size from the header, whatever the scaling, but in the orientation
  // the caller receives: a stored 4000 by 3000 picture with code 6 reports 3000 by 4000 when
  // orientation is applied. If it is not applied, the stored size stands and out.orientation tells
  // the caller what remains to be done.
  const bool swap = options.apply_orientation && orientation_swaps_axes(out.orientation);
  out.source_width = std::int32_t(swap ? reader.cinfo.image_height : reader.cinfo.image_width);
  out.source_height = std::int32_t(swap ? reader.cinfo.image_width : reader.cinfo.image_height);
  if (options.apply_orientation) {
    if (Result<> r = apply_orientation(reader.bitmap, out.orientation, job.budget); !r) return r;
  }
  out.pages.push_back(std::move(reader.bitmap));
  return {};
}

}  // namespace imaging::codec

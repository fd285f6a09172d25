// JPEG seeds, written by libjpeg: baseline, extended (16-bit tables), progressive and
// arithmetic processes; grey, YCbCr at each common subsampling, RGB, CMYK and YCCK; restart
// intervals; JFIF in each density unit, EXIF with every orientation, Adobe, Photoshop and
// comment markers; and the processes libjpeg refuses (lossless, hierarchical) and a file cut
// short, made by changing a written file.
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>

#include <jpeglib.h>

#include "seeds.hpp"

namespace seeds {

namespace {

struct Marker {
  int code;
  Bytes data;
};

struct Jpeg {
  int width = 16;
  int height = 12;
  J_COLOR_SPACE input = JCS_RGB;
  J_COLOR_SPACE stored = JCS_YCbCr;
  int h_sampling = 2, v_sampling = 2;  // of the first component
  bool progressive = false;
  bool arithmetic = false;
  bool optimize = false;
  int quality = 75;
  bool baseline_tables = true;  // false: 16-bit quantisation tables (an extended process)
  int restart_rows = 0;
  bool jfif = true;
  int density_unit = 1;
  bool adobe = false;
  std::vector<Marker> markers;
};

int components_of(J_COLOR_SPACE space) {
  return space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK || space == JCS_YCCK ? 4 : 3;
}

Bytes jpeg(const Jpeg &j) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  errors.output_message = [](j_common_ptr) {};  // libjpeg's cautions are not the seeds' news
  jpeg_create_compress(&c);
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = JDIMENSION(j.width);
  c.image_height = JDIMENSION(j.height);
  c.input_components = components_of(j.input);
  c.in_color_space = j.input;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, j.stored);
  jpeg_set_quality(&c, j.quality, j.baseline_tables ? TRUE : FALSE);
  c.comp_info[0].h_samp_factor = j.h_sampling;
  c.comp_info[0].v_samp_factor = j.v_sampling;
  if (j.progressive) jpeg_simple_progression(&c);
  c.arith_code = j.arithmetic ? TRUE : FALSE;
  c.optimize_coding = j.optimize ? TRUE : FALSE;
  c.restart_in_rows = j.restart_rows;
  c.write_JFIF_header = j.jfif ? TRUE : FALSE;
  c.density_unit = UINT8(j.density_unit);
  c.X_density = 72;
  c.Y_density = 96;
  c.write_Adobe_marker = j.adobe ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  for (const Marker &m : j.markers)
    jpeg_write_marker(&c, m.code, m.data.data(), unsigned(m.data.size()));
  const int components = components_of(j.input);
  const Bytes pixels = picture(j.width, j.height, components);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(pixels.data() + std::size_t(c.next_scanline) * j.width * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// An APP1 EXIF payload: "Exif\0\0", a little-endian TIFF header and one IFD holding the
// orientation (and a resolution, so the IFD is not a single entry).
Bytes exif(int orientation) {
  Bytes d = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
  put_le32(d, 8);
  put_le16(d, 2);
  put_le16(d, 274);  // Orientation, SHORT
  put_le16(d, 3);
  put_le32(d, 1);
  put_le16(d, std::uint32_t(orientation));
  put_le16(d, 0);
  put_le16(d, 296);  // ResolutionUnit, SHORT
  put_le16(d, 3);
  put_le32(d, 1);
  put_le32(d, 2);
  put_le32(d, 0);
  return d;
}

// The written file with its start-of-frame marker changed to `sof` (0xc3 lossless, 0xc5
// hierarchical...).
Bytes with_frame_marker(Bytes file, std::uint8_t sof) {
  for (std::size_t i = 2; i + 1 < file.size(); ++i) {
    if (file[i] == 0xff && (file[i + 1] == 0xc0 || file[i + 1] == 0xc1)) {
      file[i + 1] = sof;
      break;
    }
  }
  return file;
}

}  // namespace

void jpeg_seeds(Seeds &out) {
  Jpeg base;
  auto with = [&](auto change) {
    Jpeg j = base;
    change(j);
    return jpeg(j);
  };
  out.push_back({"baseline-420.jpg", jpeg(base)});
  out.push_back({"baseline-444.jpg", with([](Jpeg &j) { j.h_sampling = j.v_sampling = 1; })});
  out.push_back({"baseline-422.jpg", with([](Jpeg &j) { j.v_sampling = 1; })});
  out.push_back({"baseline-411.jpg", with([](Jpeg &j) { j.h_sampling = 4, j.v_sampling = 1; })});
  out.push_back({"baseline-440.jpg", with([](Jpeg &j) { j.h_sampling = 1; })});
  out.push_back({"odd-size.jpg", with([](Jpeg &j) { j.width = 13, j.height = 7; })});
  out.push_back({"optimized.jpg", with([](Jpeg &j) { j.optimize = true; })});
  out.push_back({"extended-16bit-tables.jpg",
                 with([](Jpeg &j) { j.quality = 2, j.baseline_tables = false; })});
  out.push_back({"progressive.jpg", with([](Jpeg &j) { j.progressive = true; })});
  out.push_back({"arithmetic.jpg", with([](Jpeg &j) { j.arithmetic = true; })});
  out.push_back(
      {"progressive-arithmetic.jpg", with([](Jpeg &j) { j.progressive = j.arithmetic = true; })});
  out.push_back({"restarts.jpg", with([](Jpeg &j) { j.restart_rows = 1; })});
  out.push_back({"grey.jpg", with([](Jpeg &j) { j.input = j.stored = JCS_GRAYSCALE; })});
  out.push_back({"grey-progressive.jpg",
                 with([](Jpeg &j) { j.input = j.stored = JCS_GRAYSCALE, j.progressive = true; })});
  out.push_back({"rgb-adobe.jpg", with([](Jpeg &j) {
                   j.stored = JCS_RGB, j.adobe = true, j.jfif = false;
                   j.h_sampling = j.v_sampling = 1;
                 })});
  out.push_back({"cmyk-adobe.jpg", with([](Jpeg &j) {
                   j.input = j.stored = JCS_CMYK, j.adobe = true, j.jfif = false;
                   j.h_sampling = j.v_sampling = 1;
                 })});
  out.push_back({"cmyk-plain.jpg", with([](Jpeg &j) {
                   j.input = j.stored = JCS_CMYK, j.jfif = false;
                   j.h_sampling = j.v_sampling = 1;
                 })});
  out.push_back({"ycck.jpg", with([](Jpeg &j) {
                   j.input = JCS_CMYK, j.stored = JCS_YCCK, j.adobe = true, j.jfif = false;
                 })});
  for (int unit : {0, 1, 2})
    out.push_back({"jfif-unit" + std::to_string(unit) + ".jpg",
                   with([&](Jpeg &j) { j.density_unit = unit; })});
  for (int orientation = 1; orientation <= 8; ++orientation) {
    out.push_back({"exif-orientation-" + std::to_string(orientation) + ".jpg", with([&](Jpeg &j) {
                     j.markers.push_back({JPEG_APP0 + 1, exif(orientation)});
                   })});
  }
  out.push_back({"markers.jpg", with([](Jpeg &j) {
                   Bytes photoshop = {'P', 'h', 'o', 't', 'o', 's', 'h',
                                      'o', 'p', ' ', '3', '.', '0', 0};
                   put_text(photoshop, "8BIM");
                   photoshop.insert(photoshop.end(), {0x04, 0x04, 0, 0, 0, 0, 0, 0});
                   j.markers.push_back({JPEG_APP0 + 13, photoshop});
                   j.markers.push_back({JPEG_COM, Bytes{'a', ' ', 's', 'e', 'e', 'd'}});
                   j.markers.push_back({JPEG_APP0 + 1, Bytes{'h', 't', 't', 'p', ':', 0}});
                   j.markers.push_back({JPEG_APP0 + 15, Bytes(20, 0x5a)});
                 })});
  // Processes that are refused, and a file cut short.
  out.push_back({"lossless-sof3.jpg", with_frame_marker(jpeg(base), 0xc3), false});
  out.push_back({"hierarchical-sof5.jpg", with_frame_marker(jpeg(base), 0xc5), false});
  Bytes cut = with([](Jpeg &j) { j.width = 64, j.height = 64; });
  cut.resize(cut.size() / 2);
  out.push_back({"cut.jpg", cut, false});
}

}  // namespace seeds

// The first frame of a GIF drawn onto its logical screen, and a count of every frame. Frames
// after the first are skipped block by block without decompressing them, and a damaged tail
// after the first frame only ends the count.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "codecs/gif.hpp"
#include "codecs/limits.hpp"

namespace imaging::codec {

namespace {

struct Source {
  const std::uint8_t *bytes;
  std::size_t size;
  std::size_t offset;
};

int read_source(GifFileType *gif, GifByteType *into, int length) {
  auto *source = static_cast<Source *>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(std::size_t(length), source->size - source->offset);
  std::memcpy(into, source->bytes + source->offset, n);
  source->offset += n;
  return int(n);
}

struct GifClose {
  void operator()(GifFileType *gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifClose>;

// giflib's error as ours: running out of data is a truncated file.
Error gif_error(int code) {
  if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON) return truncated("file");
  if (code == D_GIF_ERR_NOT_GIF_FILE) return failure(Failure::NotAnImage, gif_error_text(code));
  if (code == D_GIF_ERR_NOT_ENOUGH_MEM) return failure(Failure::OutOfMemory, "out of memory");
  return damaged(gif_error_text(code));
}

// The stored row that line `i` of an interlaced frame of `height` rows belongs to.
int interlaced_row(int i, int height) {
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows =
        height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (i < rows) return kStart[pass] + i * kStep[pass];
    i -= rows;
  }
  return -1;
}

struct Palette {
  const ColorMapObject *map;
  int transparent;

  void colour(int index, std::uint8_t *rgba) const {
    if (index == transparent) return;  // the screen keeps alpha 0 there
    if (map == nullptr) {              // no palette at all: the indices are grey levels
      rgba[0] = rgba[1] = rgba[2] = std::uint8_t(index);
    } else if (index < map->ColorCount) {
      rgba[0] = map->Colors[index].Red;
      rgba[1] = map->Colors[index].Green;
      rgba[2] = map->Colors[index].Blue;
    } else {
      rgba[0] = rgba[1] = rgba[2] = 0;
    }
    rgba[3] = 255;
  }
};

void draw_line(Bitmap &screen, const GifImageDesc &frame, int row, const GifPixelType *line,
               const Palette &palette) {
  const std::int64_t y = std::int64_t(frame.Top) + row;
  if (row < 0 || y >= screen.height) return;
  std::uint8_t *out = screen.row(std::int32_t(y));
  for (int x = 0; x < frame.Width; ++x) {
    const std::int64_t sx = std::int64_t(frame.Left) + x;
    if (sx >= screen.width) break;
    palette.colour(line[x], out + sx * 4);
  }
}

// Draws every line of the first frame; false when giflib fails on its data.
bool draw_first_frame(GifFileType *gif, Bitmap &screen, int transparent) {
  const GifImageDesc &frame = gif->Image;
  const Palette palette{frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap, transparent};
  std::vector<GifPixelType> line(std::size_t(frame.Width));
  for (int i = 0; i < frame.Height; ++i) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return false;
    draw_line(screen, frame, frame.Interlace ? interlaced_row(i, frame.Height) : i, line.data(),
              palette);
  }
  return true;
}

bool skip_frame_data(GifFileType *gif) {
  int code_size = 0;
  GifByteType *block = nullptr;
  if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) return false;
  while (block != nullptr) {
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Reads one extension; a graphic control block sets the transparent index for the next frame.
bool read_extension(GifFileType *gif, int &transparent) {
  int code = 0;
  GifByteType *block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
    GraphicsControlBlock gcb;
    if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

struct Walk {
  Bitmap screen;
  int frames = 0;
  int transparent = NO_TRANSPARENT_COLOR;
};

// What one record did: more to read, or the end of the walk; or an error that fails the decode.
enum class Step { More, End };

// Damage before the first frame is complete fails the decode; after it, it ends the count.
Result<Step> trouble(GifFileType *gif, const Walk &walk) {
  if (walk.frames > 0) return Step::End;
  return gif_error(gif->Error);
}

Result<Step> read_frame(GifFileType *gif, Walk &walk) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return trouble(gif, walk);
  const GifImageDesc &frame = gif->Image;
  if (walk.frames == 0 && frame.Width > 0 && frame.Height > 0) {
    if (Result<> size = check_dimensions(frame.Width, frame.Height); !size) return size.error();
    if (!draw_first_frame(gif, walk.screen, walk.transparent)) return trouble(gif, walk);
  } else if (!skip_frame_data(gif)) {
    return trouble(gif, walk);
  }
  ++walk.frames;
  walk.transparent = NO_TRANSPARENT_COLOR;
  return Step::More;
}

// Records after the last frame: the file ends, or a record no GIF holds.
Result<Step> end_of_records(const Walk &walk, const char *why) {
  if (walk.frames > 0) return Step::End;
  return damaged(why);
}

Result<Step> next_record(GifFileType *gif, Walk &walk) {
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  if (DGifGetRecordType(gif, &type) == GIF_ERROR) return trouble(gif, walk);
  switch (type) {
    case IMAGE_DESC_RECORD_TYPE:
      return read_frame(gif, walk);
    case EXTENSION_RECORD_TYPE:
      if (read_extension(gif, walk.transparent)) return Step::More;
      return trouble(gif, walk);
    case TERMINATE_RECORD_TYPE:
      return end_of_records(walk, "no image in the file");
    default:
      return end_of_records(walk, "unknown record");
  }
}

}  // namespace

const char *gif_error_text(int code) {
  const char *text = GifErrorString(code);
  return text != nullptr ? text : "damaged data";
}

Result<> decode_gif(const std::uint8_t *bytes, std::size_t size, DecodeJob &job, Decoded &out) {
  if (Result<> r = fault_check("imaging.decode.gif"); !r) return r;
  Source source{bytes, size, 0};
  int open_error = 0;
  GifHandle gif(DGifOpen(&source, read_source, &open_error));
  if (gif == nullptr) return gif_error(open_error);
  Walk walk;
  Result<> made =
      job.budget.allocate(walk.screen, gif->SWidth, gif->SHeight, 8, 4, true, ColorModel::RGB);
  if (!made) return made;
  for (;;) {
    Result<Step> step = next_record(gif.get(), walk);
    if (!step) return step.error();
    if (*step == Step::End) break;
  }
  out.frame_count = walk.frames;
  out.pages.push_back(std::move(walk.screen));
  return {};
}

}  // namespace imaging::codec

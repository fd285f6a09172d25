// GIF seeds, written by giflib: GIF87a and GIF89a; global, local and missing colour tables;
// interlaced frames; graphic control extensions (transparency, each disposal), comment, plain
// text and application (looping) extensions; several frames, one reaching outside the screen;
// and a file cut short inside its first frame.
#include <gif_lib.h>

#include "seeds.hpp"

namespace seeds {

namespace {

int write_bytes(GifFileType *gif, const GifByteType *data, int length) {
  auto *out = static_cast<Bytes *>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

struct Frame {
  int left = 0, top = 0, width = 8, height = 6;
  bool interlaced = false;
  bool local_map = false;
  int transparent = -1;  // -1: no graphic control extension
  int disposal = 0;
};

struct Gif {
  bool gif89 = true;
  int width = 8, height = 6;
  bool global_map = true;
  std::vector<Frame> frames = {};  // none: one frame covering the screen
  bool comment = false, plain_text = false, looping = false;
};

ColorMapObject *colour_map(int offset) {
  GifColorType colours[4];
  for (int i = 0; i < 4; ++i) {
    colours[i].Red = GifByteType(i * 80 + offset);
    colours[i].Green = GifByteType(255 - i * 60);
    colours[i].Blue = GifByteType(i * 30);
  }
  return GifMakeMapObject(4, colours);
}

void put_extension(GifFileType *gif, int code, const Bytes &data) {
  EGifPutExtension(gif, code, int(data.size()), data.data());
}

void put_frame(GifFileType *gif, const Frame &f) {
  if (f.transparent >= 0 || f.disposal != 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = f.disposal;
    gcb.DelayTime = 5;
    gcb.TransparentColor = f.transparent >= 0 ? f.transparent : NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    EGifGCBToExtension(&gcb, block);
    put_extension(gif, GRAPHICS_EXT_FUNC_CODE, Bytes(block, block + 4));
  }
  ColorMapObject *map = f.local_map ? colour_map(7) : nullptr;
  EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, map);
  GifFreeMapObject(map);
  std::vector<GifPixelType> line(std::size_t(f.width));
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) line[std::size_t(x)] = GifPixelType((x + y) % 4);
    EGifPutLine(gif, line.data(), f.width);
  }
}

Bytes gif(const Gif &g) {
  Bytes out;
  int error = 0;
  GifFileType *file = EGifOpen(&out, write_bytes, &error);
  if (file == nullptr) return out;
  EGifSetGifVersion(file, g.gif89);
  ColorMapObject *global = g.global_map ? colour_map(0) : nullptr;
  EGifPutScreenDesc(file, g.width, g.height, 2, 0, global);
  GifFreeMapObject(global);
  if (g.looping) {
    EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE);
    const GifByteType netscape[] = "NETSCAPE2.0";
    EGifPutExtensionBlock(file, 11, netscape);
    const GifByteType loops[] = {1, 0, 0};
    EGifPutExtensionBlock(file, 3, loops);
    EGifPutExtensionTrailer(file);
  }
  if (g.comment) put_extension(file, COMMENT_EXT_FUNC_CODE, Bytes{'a', ' ', 's', 'e', 'e', 'd'});
  if (g.plain_text) {
    Bytes text;
    for (std::uint32_t v : {0u, 0u, 8u, 6u}) put_le16(text, v);
    text.insert(text.end(), {4, 6, 1, 0});  // cell size, colours
    EGifPutExtensionLeader(file, PLAINTEXT_EXT_FUNC_CODE);
    EGifPutExtensionBlock(file, int(text.size()), text.data());
    EGifPutExtensionBlock(file, 2, reinterpret_cast<const GifByteType *>("hi"));
    EGifPutExtensionTrailer(file);
  }
  if (g.frames.empty()) put_frame(file, Frame{0, 0, g.width, g.height});
  for (const Frame &f : g.frames) put_frame(file, f);
  EGifCloseFile(file, &error);
  return out;
}

// The file with its global colour table taken out (giflib writes no frame without a table):
// the decoder then shows the indices as grey levels.
Bytes without_colour_tables(Bytes file) {
  constexpr std::size_t kFlags = 10, kTable = 13;
  const std::size_t table = std::size_t(3) << ((file[kFlags] & 7) + 1);
  file[kFlags] &= 0x78;
  file.erase(file.begin() + kTable, file.begin() + kTable + std::ptrdiff_t(table));
  return file;
}

}  // namespace

void gif_seeds(Seeds &out) {
  out.push_back({"gif89a.gif", gif({})});
  out.push_back({"gif87a.gif", gif({false})});
  out.push_back({"local-map.gif", gif({true, 8, 6, false, {Frame{0, 0, 8, 6, false, true}}})});
  out.push_back({"no-map.gif", without_colour_tables(gif({}))});
  out.push_back({"interlaced.gif", gif({true, 8, 11, true, {Frame{0, 0, 8, 11, true}}})});
  out.push_back(
      {"transparent.gif", gif({true, 8, 6, true, {Frame{0, 0, 8, 6, false, false, 2, 1}}})});
  out.push_back({"extensions.gif", [] {
                   Gif g;
                   g.comment = g.plain_text = g.looping = true;
                   return gif(g);
                 }()});
  out.push_back({"animated.gif", [] {
                   Gif g;
                   g.looping = true;
                   // The frame with a table of its own comes last: giflib 5.2 loses the
                   // table it copied when a later frame has none.
                   g.frames = {Frame{0, 0, 8, 6, false, false, -1, 1},
                               Frame{4, 3, 8, 6, true, false, 1, 3},  // past the screen
                               Frame{2, 1, 4, 3, false, true, 0, 2}};
                   return gif(g);
                 }()});
  out.push_back({"frame-outside.gif", gif({true, 8, 6, true, {Frame{6, 4, 8, 6}}})});
  Bytes cut = gif({true, 32, 32, true, {Frame{0, 0, 32, 32}}});
  if (cut.size() > 20) cut.resize(cut.size() - 20);
  out.push_back({"cut.gif", cut, false});
}

}  // namespace seeds

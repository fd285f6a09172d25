// Host pictures for C++ code (tests, host programs): making pictures of each kind from
// 32-bit pixels, reading a picture's pixels and its mask back, owned references, counts, and
// the switch that makes the host give pictures no mask.
//
// Pictures as bundles see them, through the entries newPicture, lockPictureDescription,
// unlockPictureDescription, pluginPictureGraphicsGetter, REALGetPictureMask and
// REALBuildPictureFromGWorld:
// - A picture is a host object of the class "Picture" (counted with the host objects, and by
//   live_pictures()), with Integer properties "Width", "Height" and "Depth". Pictures of the
//   class "UnsizedPicture" are the same without those properties, for a bundle's road where
//   the size cannot be read.
// - Kinds, as word 0 of the description says: 4 (REAL_PICTURE_KIND_GWORLD), pixels in a
//   QuickDraw world of depth 32, 16 or 8, word 1 the world; 1, pixels of the host's own
//   (32-bit) outside any world, word 1 nil. Words 4 and 5 are the depth and the row bytes.
// - Pixels: the 32-bit layout of worlds (memory A, R, G, B); a picture's colour is opaque and
//   its byte 0 unused. A new picture (newPicture) is white.
// - A mask is a depth-32 picture of the same size, grey: black opaque, white transparent.
//   REALGetPictureMask(picture, true) makes it on first use, all black; masks have no mask.
// - The description stays locked from lockPictureDescription to unlockPictureDescription; an
//   unlock without a lock is ignored with a warning. A picture whose last reference goes
//   while its description is locked lives on (with a warning) until the last unlock.
// - The graphics object ("Graphics", one reference per pluginPictureGraphicsGetter call,
//   holding a reference to its picture) has the method "DrawPicture(p as Picture, x as
//   Integer, y as Integer, dw as Integer, dh as Integer, sx as Integer, sy as Integer, sw as
//   Integer, sh as Integer)", found with REALLoadObjectMethod: it draws the source rectangle
//   of p, with p's mask applied, over the destination rectangle of the graphics' picture
//   (source over, so masked-out pixels leave the destination as it was), scaling with the
//   nearest pixel as QuickDraw's CopyBits does. Every kind and depth draws and is drawn into.
//
// Fault site: "host.picture.alloc" (newPicture, REALBuildPictureFromGWorld, masks made on
// demand and make_picture answer nil; pictures are also host objects, "host.object.alloc").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "host/export.hpp"
#include "host/handles.hpp"
#include "rb/plugin_abi.h"

namespace host {

enum class PictureKind : uint32_t {
  Bitmap = 1,                        // pixels of the host's own, no world
  World = REAL_PICTURE_KIND_GWORLD,  // pixels in a QuickDraw world
};

struct PictureOptions {
  PictureKind kind = PictureKind::World;
  int32_t depth = 32;           // a world's: 32, 16 or 8; a bitmap's: 32
  bool size_properties = true;  // false: an "UnsizedPicture"
};

// 32-bit pixels as words 0xAARRGGBB (memory A, R, G, B), rows top down without padding.
struct PictureRows {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;

  static PictureRows filled(int32_t width, int32_t height, uint32_t pixel) {
    return PictureRows{width, height, std::vector<uint32_t>(std::size_t(width) * height, pixel)};
  }
  uint32_t at(int32_t x, int32_t y) const { return pixels.at(std::size_t(y) * width + x); }
  uint32_t &at(int32_t x, int32_t y) { return pixels.at(std::size_t(y) * width + x); }
  bool operator==(const PictureRows &) const = default;
};

// An owned reference to a picture, as host::Object is to an object.
class Picture {
 public:
  Picture() = default;
  static Picture adopt(REALpicture picture) { return Picture(Object::adopt(as_object(picture))); }
  static Picture retain(REALpicture picture) { return Picture(Object::retain(as_object(picture))); }

  REALpicture get() const { return reinterpret_cast<REALpicture>(object_.get()); }
  REALpicture release() { return reinterpret_cast<REALpicture>(object_.release()); }
  explicit operator bool() const { return static_cast<bool>(object_); }
  int32_t references() const { return object_.references(); }

 private:
  static REALobject as_object(REALpicture picture) { return reinterpret_cast<REALobject>(picture); }
  explicit Picture(Object object) : object_(std::move(object)) {}
  Object object_;
};

// A new picture holding `rows` (a world of another depth holds them converted as
// qd::copy_from_surface converts). Nil for rows whose pixel count is not width × height, a
// size of 0 or less or beyond a world's 16-bit bounds, a depth the kind has not, or memory
// that cannot be had.
HOST_API Picture make_picture(const PictureRows &rows, const PictureOptions &options = {});
// The picture's pixels as 32-bit rows (a world of depth 32 byte for byte; other depths as
// qd::copy_to_surface widens them); nil for what is not a live picture.
HOST_API std::optional<PictureRows> picture_rows(REALpicture picture);
// The pixels of the picture's mask; nil when it has none (this does not make one).
HOST_API std::optional<PictureRows> mask_rows(REALpicture picture);
// Locks of the picture's description not yet undone; -1 for what is not a live picture.
HOST_API int32_t description_locks(REALpicture picture);

// Pictures alive, masks included.
HOST_API std::size_t live_pictures();
// While on, REALGetPictureMask answers nil: a host that gives pictures no mask.
HOST_API void refuse_picture_masks(bool refuse);

}  // namespace host

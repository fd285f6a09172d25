// The host's pictures: what a picture object holds behind its one word of instance data, the
// picture and graphics classes (host classes, kept out of the table bundles register into),
// and the pixel work that DrawPicture and the C++ API share.
#pragma once

#include <cstdint>
#include <memory>

#include "QuickDraw/QuickDraw.h"
#include "host/class_info.hpp"
#include "host/pictures.hpp"
#include "imaging/raster_surface.hpp"

namespace host::detail {

struct PictureState {
  PictureKind kind = PictureKind::World;
  int32_t width = 0;
  int32_t height = 0;
  GWorldPtr world = nullptr;   // World: owned, disposed of with the picture
  imaging::Surface bitmap;     // Bitmap: the pixels, owned (PixelOrder::ARGB)
  REALpicture mask = nullptr;  // one reference; made on demand
  bool is_mask = false;
  int32_t description_locks = 0;
  bool release_when_unlocked = false;  // its last reference went while locked

  PictureState() = default;
  PictureState(const PictureState &) = delete;
  PictureState &operator=(const PictureState &) = delete;
  ~PictureState();  // disposes of the world, gives the mask back
  int32_t depth() const;
  int32_t row_bytes() const;
};

// The classes of picture and graphics objects.
const ClassInfo &picture_class(bool size_properties);
const ClassInfo &graphics_class();
// Class information for a record of the host's own, kept for the process.
const ClassInfo &read_host_class(const REALclassDefinition &record);
// The destructor of both picture classes.
void destroy_picture(REALobject picture);

// The state of a live picture of either picture class, or nil.
PictureState *picture_state(const void *picture);
// A new picture object owning `state`, one reference to the caller; nil (and the state gone)
// when there is no state or the object cannot be made. Asks "host.picture.alloc".
REALpicture new_picture(std::unique_ptr<PictureState> state, bool size_properties);
// New states, nil when they cannot be made: a world of depth 32, 16 or 8 (white, or all
// zero), or the host's own zeroed 32-bit pixels.
std::unique_ptr<PictureState> world_state(int32_t width, int32_t height, int32_t depth, bool white);
std::unique_ptr<PictureState> bitmap_state(int32_t width, int32_t height);
// A state that takes a live `world` over; nil when another picture owns it already.
std::unique_ptr<PictureState> adopting_state(GWorldPtr world);
// A state with a world of its own holding a copy of a live `world`'s pixels.
std::unique_ptr<PictureState> copied_state(GWorldPtr world);

// The picture's pixels as a new 32-bit surface (PixelOrder::ARGB), bytes as stored.
bool copy_pixels(const PictureState &picture, imaging::Surface &out);
// The same with the colour made opaque, or given the alpha of the picture's mask (255 minus
// the mask's red) and premultiplied by it: what DrawPicture puts down.
bool drawable_pixels(const PictureState &picture, imaging::Surface &out);
// Writes 32-bit pixels of the picture's size into it, converted to its depth.
bool write_pixels(PictureState &picture, const imaging::Surface &pixels);
// A 32-bit surface to draw the picture's pixels into: a view of them (depth 32, bitmaps) or,
// for another depth, a copy that `converted` says must be written back.
bool drawing_surface(PictureState &picture, imaging::Surface &out, bool &converted);

}  // namespace host::detail

// Layers: what a draw puts down inside its destination region before the operation meets the
// destination: a solid colour (fills), the source resampled by pixman (nearest and bilinear), or
// the source through the two-pass filter (high quality). Coordinates are the region's: (0, 0) is
// the top-left pixel of the destination pixels the draw touches.
#pragma once

#include <pixman.h>

#include <cstdint>

#include "imaging/raster_surface.hpp"

namespace imaging::raster {

struct Box {
  std::int32_t x, y, width, height;
};

// Where a layer is rendered: a scratch surface and pixman's image over it.
struct Target {
  const Surface *surface;
  pixman_image_t *image;
};

class Layer {
 public:
  virtual ~Layer() = default;
  // Takes what rendering needs, for pixels in `order`; false when it cannot be had.
  virtual bool prepare(PixelOrder order) = 0;
  // Writes the layer over `box` into the top-left of `target`. Layers that stream their source
  // (can_composite false) are rendered in whole-width boxes from the top down, each box starting
  // where the previous one ended.
  virtual void render(const Box &box, const Target &target) = 0;
  // True when every pixel the layer renders is opaque, so that operations whose result is then
  // the source (Copy, SourceOver) can take the rendered rows as they are.
  virtual bool opaque() const { return false; }
  // True when the layer can be composited by pixman straight into the destination.
  virtual bool can_composite() const { return false; }
  // Composites the layer over `box` into `dest` at (dest_x, dest_y) with `op`.
  virtual void composite(pixman_op_t op, const Box &box, pixman_image_t *dest, std::int32_t dest_x,
                         std::int32_t dest_y) {}
};

}  // namespace imaging::raster

// Where a draw lands: its rectangles checked, cut to both surfaces with their proportions kept,
// turned into the destination pixels it touches (with the coverage of the edge pixels) and into
// the mapping from those pixels to source coordinates that every resampler follows. Each axis is
// handled on its own; the vertical one may run reversed (a flipped source).
#pragma once

#include <cstdint>

#include "imaging/raster_draw.hpp"

namespace imaging::raster {

// True when every edge is finite and both sizes are positive.
bool rect_usable(const FloatRect &rect);

// Converts v to an integer in [low, high], NaN giving `low`.
std::int32_t clamp_to_int(double v, std::int32_t low, std::int32_t high);

// One axis of a draw: destination interval [d0, d1) shows source interval [s0, s1), the source
// running backwards when `reversed`.
struct AxisSpan {
  double d0, d1, s0, s1;
  bool reversed;
};

// Destination pixels [begin, end) and the coverage (1..255, 255 whole) of the first and the
// last of them; one pixel has one coverage, in both.
struct PixelRun {
  std::int32_t begin = 0, end = 0;
  int first_cover = 255, last_cover = 255;
  std::int32_t length() const { return end - begin; }
};

// Pixel i of a run (0 at run.begin) has its centre at virtual source coordinate
// offset + (i + 0.5) × step, where virtual pixel v is source pixel pixel_begin + v, or
// pixel_end − 1 − v when reversed. Only pixels [pixel_begin, pixel_end) may be read.
struct AxisMap {
  std::int32_t pixel_begin = 0, pixel_end = 0;
  double offset = 0, step = 1;
  bool reversed = false;
  std::int32_t pixels() const { return pixel_end - pixel_begin; }
};

// A draw along both axes, ready for the layers and the compositor.
struct Placement {
  PixelRun columns, rows;
  AxisMap x, y;
};

// Cuts the rectangles to a source of source_w × source_h and a destination of dest_w × dest_h
// pixels and places the draw. False when nothing is left to draw. The rectangles must be usable.
bool place_draw(const FloatRect &destination, const FloatRect &source, bool flip,
                std::int32_t source_w, std::int32_t source_h, std::int32_t dest_w,
                std::int32_t dest_h, Placement &out);

// Places a fill of `rect` (no source) in a destination of dest_w × dest_h pixels.
bool place_fill(const FloatRect &rect, std::int32_t dest_w, std::int32_t dest_h, PixelRun &columns,
                PixelRun &rows);

// A stretch of a run with one coverage: pixels [start, start + length) counted from run.begin.
struct Segment {
  std::int32_t start, length;
  int cover;
};

// The run's pixels as at most three segments: partly covered first pixel, whole pixels, partly
// covered last pixel. Returns how many it wrote.
int segments_of(const PixelRun &run, Segment (&out)[3]);

}  // namespace imaging::raster

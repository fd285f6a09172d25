// Drawing: one surface drawn into another with a compositing operation, a fraction (constant
// opacity) and an interpolation, and rectangles filled with one colour. This is what AppKit's
// drawInRect:fromRect:operation:fraction:, compositeToPoint:operation: and NSRectFill, and Core
// Graphics' image drawing, come down to.
//
// Coordinates. Every rectangle is in the top-left-origin pixel space of its surface: x grows to
// the right, y downwards, pixel (i, j) covers [i, i + 1) × [j, j + 1). Fractions are kept: the
// source rectangle is mapped onto the destination rectangle exactly, and a destination pixel the
// rectangle covers only partly gets the operation's result blended with its old value by the
// covered area (quantised to 1/255; a sliver under 1/510 of a pixel is left alone). Callers in
// bottom-left-origin (unflipped Cocoa) coordinates convert: y' = height − (y + h).
// `flip_source` turns the source upside down inside the destination rectangle (the source
// rectangle's top row lands at the destination rectangle's bottom), for flipped images.
// Parts of the source rectangle outside the source surface hold no image: the rectangles are cut
// to the source surface, and to the destination surface, keeping their proportions, and nothing
// is drawn where either was cut away.
//
// Operations are numbered as Cocoa numbers them (composite::Clear ... composite::PlusLighter).
// Each acts on premultiplied values, S the source after the fraction and D the destination:
//   Clear 0         0                        DestinationOver 6   D + S(1 − Da)
//   Copy 1          S (also where S is clear) DestinationIn 7     D·Sa
//   SourceOver 2    S + D(1 − Sa)            DestinationOut 8    D(1 − Sa)
//   SourceIn 3      S·Da                     DestinationAtop 9   D·Sa + S(1 − Da)
//   SourceOut 4     S(1 − Da)                XOR 10              S(1 − Da) + D(1 − Sa)
//   SourceAtop 5    S·Da + D(1 − Sa)         Highlight 12        as SourceOver (as on the Mac)
//   PlusLighter 13  min(1, S + D)  (pixman's ADD)
//   PlusDarker 11   alpha   Ra = min(1, Sa + Da), as PlusLighter's;
//                   colour  Rc = max(0, Ra − ((Sa − Sc) + (Da − Dc))).
// PlusDarker is Cocoa's max(0, 1 − ((1 − D) + (1 − S))) with each "1" read as the pixel's own
// alpha, which is what premultiplied values need: for opaque pixels it is that formula exactly,
// and a transparent source or destination leaves the other unchanged. The darkness (Sa − Sc)
// of source and destination add up, as PlusLighter adds their light.
//
// Fraction: the source is multiplied by the fraction, clamped to 0..1 and quantised to 1/255,
// before the operation (so Copy with 0.5 puts down the source at half opacity).
//
// Interpolation (Cocoa's levels): None takes the nearest source pixel, Low (and Default) is
// bilinear, both through pixman. High is a Lanczos-3 filter run as two 1-D passes (rows, then
// columns, through a band of intermediate rows), its support widened by the reduction factor
// when shrinking so that every source pixel counts; Medium (Cocoa's 4) draws as High. Filters
// read only pixels of the source rectangle (its edge pixels extend outwards).
#pragma once

#include <cstdint>

#include "imaging/raster_surface.hpp"

namespace imaging {

namespace composite {
enum : int {
  Clear = 0,
  Copy = 1,
  SourceOver = 2,
  SourceIn = 3,
  SourceOut = 4,
  SourceAtop = 5,
  DestinationOver = 6,
  DestinationIn = 7,
  DestinationOut = 8,
  DestinationAtop = 9,
  XOR = 10,
  PlusDarker = 11,
  Highlight = 12,
  PlusLighter = 13,
};
}  // namespace composite

namespace interpolation {
enum : int { Default = 0, None = 1, Low = 2, High = 3, Medium = 4 };
}  // namespace interpolation

struct FloatRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct DrawParams {
  FloatRect destination;  // in the destination surface's pixels
  FloatRect source;       // in the source surface's pixels
  int operation = composite::SourceOver;
  double fraction = 1.0;
  int interpolation = interpolation::Default;
  bool flip_source = false;
};

// Draws `source` into `destination` as `params` say; only pixels inside the destination
// rectangle change. Returns false, changing nothing, for an operation outside 0..13, an
// interpolation outside 0..4, a NaN fraction, an empty or invalid surface, a rectangle whose
// size is not positive or whose edges are not finite, or scratch memory that cannot be had
// (fault site "imaging.surface"). Returns true otherwise, also when nothing was left to draw
// after cutting the rectangles to the surfaces. The two surfaces may share memory.
bool draw(const Surface &source, const Surface &destination, const DrawParams &params);

// Whether draw takes these parameters (operation, interpolation, fraction, rectangles). Between
// valid surfaces, a draw of usable parameters that answers false ran out of scratch memory.
bool draw_params_usable(const DrawParams &params);

// Draws `bitmap` as draw draws the surface surface_from_bitmap makes of it, with the same
// results. A draw at full opacity that moves whole pixels unscaled (not with the High or Medium
// filter) converts the bitmap's rows band by band as it goes; any other draws from a converted
// copy of the whole bitmap. A bitmap whose profile is not sRGB has its pixels converted into
// sRGB, the space of every destination, after they are resampled (only the pixels the draw puts
// down are converted). False when draw would fail, or the bitmap is not readable.
bool draw_bitmap(const Bitmap &bitmap, const Surface &destination, const DrawParams &params);

// A colour as Cocoa gives it: components 0..1 (clamped), not premultiplied.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
};

// The premultiplied pixel of `color`, each byte rounded to nearest, in `order`'s byte order.
std::uint32_t premultiplied_pixel(const Color &color, PixelOrder order);

// Fills `rect` of `destination` with `color` under `operation` (NSRectFill is Copy), with the
// same coverage rules as draw. Returns false, changing nothing, for an operation outside 0..13,
// a NaN colour component, an invalid surface or rectangle, or scratch memory that cannot be had.
// Whether fill_rect takes these arguments; a fill of usable arguments into a valid surface
// that answers false ran out of scratch memory.
bool fill_args_usable(const FloatRect &rect, const Color &color, int operation);
bool fill_rect(const Surface &destination, const FloatRect &rect, const Color &color,
               int operation);

}  // namespace imaging

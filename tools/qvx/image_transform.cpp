#include "image_transform.hpp"

#include "output_size.hpp"
#include "point_size.hpp"

namespace qvx {
namespace {

using Made = Outcome<host::Object>;

constexpr const char *kFade = "imageByFadingToFraction(fraction as double) as NSImageQVX";
constexpr const char *kScaleWithOptions =
    "imageByScalingToSize(width as double, height as double, fraction as double, "
    "flip as boolean, proportionally as boolean) as NSImageQVX";

// Names one verb even for a mixed request: size comes before flip, and flip before fade.
const char *verb_for(const TransformRequest &request) {
  if (request.size) return "scale";
  return request.flip ? "flip" : "fade";
}

// Draws the source, whose size is its pixel size by then, into exactly `size`: the rows carry
// no proportional rule of their own, the fitting is done already.
Made draw_at(const host::Object &image, const TransformRequest &r, const PixelSize &pixels,
             const WholeSize &size) {
  bool same = size.wide == pixels.wide && size.high == pixels.high;
  if (same && r.fade && !r.flip) return call_row<host::Object>(image, kFade, *r.fade);
  return call_row<host::Object>(image, kScaleWithOptions, double(size.wide), double(size.high),
                                r.fade.value_or(1.0), r.flip, false);
}

Made transformed(const host::Object &image, const TransformRequest &r) {
  Outcome<ScaleRequest> points = point_size_of(image);
  if (!points) return Made::fail(points.error());
  Outcome<PixelSize> pixels = first_pixel_size(image);
  if (!pixels) return Made::fail(pixels.error());
  WholeSize keep{pixels->wide, pixels->high};
  std::optional<WholeSize> size =
      r.size ? fitted_size(*points, *r.size, r.rule, r.enlarge) : std::nullopt;
  if (!size && !r.fade && !r.flip) return Made::ok(image);  // small enough already
  if (size) {
    if (std::string problem = output_size_problem(*size); !problem.empty()) {
      return Made::fail(problem);
    }
  }
  // One source pixel a point, so the drawing maps pixels to pixels whatever the file's
  // resolution: an image kept at its size then keeps every pixel.
  ScaleRequest pixel_points{double(pixels->wide), double(pixels->high)};
  if (std::string problem = set_point_size(image, pixel_points); !problem.empty()) {
    return Made::fail(problem);
  }
  Made made = draw_at(image, r, *pixels, size.value_or(keep));
  if (!made || !*made) return made;
  // Not scaled: the new image keeps the source's point size, and so its resolution.
  if (!size) {
    if (std::string problem = set_point_size(*made, *points); !problem.empty()) {
      return Made::fail(problem);
    }
  }
  return made;
}

}  // namespace

Made transform_image(const host::Object &image, const TransformRequest &request) {
  if (!request.any()) return Made::ok(image);
  Made made = transformed(image, request);
  if (made && !*made) return Made::fail(std::string("could not ") + verb_for(request));
  return made;
}

}  // namespace qvx

/*
 * Sends a request to the shortest row that can express it and reports a nil answer as a failure. A
 * size alone or a fade alone has its own row; mixtures, --exact and --flip go to the five-argument
 * row.
 */
#include "image_transform.hpp"

namespace qvx {
namespace {

constexpr const char *kScale =
    "imageByScalingToSize(width as double, height as double) as NSImageQVX";
constexpr const char *kFade = "imageByFadingToFraction(fraction as double) as NSImageQVX";
constexpr const char *kScaleWithOptions =
    "imageByScalingToSize(width as double, height as double, fraction as double, "
    "flip as boolean, proportionally as boolean) as NSImageQVX";

// Names one verb even for a mixed request: size comes before flip, and flip before fade.
const char *verb_for(const TransformRequest &request) {
  if (request.size) return "scale";
  return request.flip ? "flip" : "fade";
}

// The five-argument row carries whatever the shorter ones cannot; without --size the image
// keeps its own size.
Outcome<host::Object> scale_with_options(const host::Object &image, const TransformRequest &r) {
  double width = 0, height = 0;
  if (r.size) {
    width = r.size->width;
    height = r.size->height;
  } else {
    Outcome<double> own_width = call_row<double>(image, "width as double");
    if (!own_width) return Outcome<host::Object>::fail(own_width.error());
    Outcome<double> own_height = call_row<double>(image, "height as double");
    if (!own_height) return Outcome<host::Object>::fail(own_height.error());
    width = *own_width;
    height = *own_height;
  }
  // Fitting within the size applies only to a size the user gave without --exact; the image's own
  // size already has its proportions.
  bool proportionally = r.size && !r.exact;
  return call_row<host::Object>(image, kScaleWithOptions, width, height, r.fade.value_or(1.0),
                                r.flip, proportionally);
}

// For example, --size with --fade 0.5 takes the five-argument row, and so does --flip alone, with
// the image's own size, fraction 1.0 and proportionally false.
Outcome<host::Object> send_transform(const host::Object &image, const TransformRequest &r) {
  bool plain_scale = r.size && !r.exact && !r.fade && !r.flip;
  if (plain_scale) return call_row<host::Object>(image, kScale, r.size->width, r.size->height);
  bool plain_fade = !r.size && r.fade && !r.flip;
  if (plain_fade) return call_row<host::Object>(image, kFade, *r.fade);
  return scale_with_options(image, r);
}

}  // namespace

Outcome<host::Object> transform_image(const host::Object &image, const TransformRequest &request) {
  // Also the way out for --size-points alone, which any() does not count, so the caller gets the
  // same object back.
  if (!request.any()) return Outcome<host::Object>::ok(image);
  Outcome<host::Object> made = send_transform(image, request);
  if (made && !*made)
    return Outcome<host::Object>::fail(std::string("could not ") + verb_for(request));
  return made;
}

}  // namespace qvx

/*
 * Reads and sets an image's sizes through the plug-in's rows, passing on the first error any row
 * gives. Setting a size touches the image first and then its representations one by one, all with
 * the same width and height.
 */
#include "point_size.hpp"

#include "image_facts.hpp"

namespace qvx {
namespace {

constexpr const char *kSetSize = "setSize(width as double, height as double)";

}  // namespace

std::string set_point_size(const host::Object &image, const ScaleRequest &points) {
  if (Outcome<bool> set = call_action(image, kSetSize, points.width, points.height); !set) {
    return set.error();
  }
  // The image and its representations each hold a size of their own, so each is set. A failure
  // part way leaves those already done at the new size.
  Outcome<host::Array> reps = image_representations(image);
  if (!reps) return reps.error();
  for (std::size_t i = 0; i < reps->size(); ++i) {
    Outcome<bool> set = call_action(reps->at(i), kSetSize, points.width, points.height);
    if (!set) return set.error();
  }
  return "";
}

Outcome<ScaleRequest> point_size_of(const host::Object &image) {
  Outcome<double> width = call_row<double>(image, "width as double");
  if (!width) return Outcome<ScaleRequest>::fail(width.error());
  Outcome<double> height = call_row<double>(image, "height as double");
  if (!height) return Outcome<ScaleRequest>::fail(height.error());
  return Outcome<ScaleRequest>::ok({*width, *height});
}

Outcome<PixelSize> first_pixel_size(const host::Object &image) {
  // Index 0 is the first representation.
  Outcome<int32_t> wide =
      call_row<int32_t>(image, "RepresentationWidth(index as integer) as integer", int32_t{0});
  if (!wide) return Outcome<PixelSize>::fail(wide.error());
  Outcome<int32_t> high =
      call_row<int32_t>(image, "RepresentationHeight(index as integer) as integer", int32_t{0});
  if (!high) return Outcome<PixelSize>::fail(high.error());
  // An index without a representation need not raise, so a size of 0 or less is also turned into a
  // failure; callers can then divide by the result.
  if (*wide <= 0 || *high <= 0) return Outcome<PixelSize>::fail("the image has no pixels");
  return Outcome<PixelSize>::ok({*wide, *high});
}

}  // namespace qvx

// The pixels a drawing of an image reads: the representation that suits the destination's size
// best (the lockFocus cache first, as Cocoa draws from its cache), as a 32-bit surface; a JPEG
// drawn at half its size or less gives a DCT-scaled decode in place of its full pixels.
#include <vector>

#include "AppKit/RepresentationPixels.hpp"
#include "bitmap_rep_internal.hpp"
#include "image_drawing_internal.hpp"
#include "image_internal.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

// The bitmap representation to draw at that pixel size: the smallest that is at least as large
// in both directions, else the largest; nil when none gives pixels.
id BestBitmapRep(const std::vector<id> &reps, double pixel_width, double pixel_height) {
  id best_large = nullptr, largest = nullptr;
  double best_large_area = 0, largest_area = -1;
  for (id rep : reps) {
    if (!appkit::RepresentationHasPixels(rep)) continue;
    double w = objc::send<int>(rep, objc::sel<"pixelsWide">());
    double h = objc::send<int>(rep, objc::sel<"pixelsHigh">());
    if (w * h > largest_area) largest = rep, largest_area = w * h;
    if (w >= pixel_width && h >= pixel_height &&
        (best_large == nullptr || w * h < best_large_area)) {
      best_large = rep, best_large_area = w * h;
    }
  }
  return best_large != nullptr ? best_large : largest;
}

bool CacheSource(id rep, appkit::ImageSource &out) {
  if (!appkit::CachedSurface(rep, out.pixels)) return false;
  NSSize points = objc::send<NSSize>(rep, objc::sel<"size">());
  out.content_width = points.width;
  out.content_height = points.height;
  return true;
}

// A representation that holds pixels and cannot give them has lost their memory (or, for a
// waiting JPEG or WebP, the decode its check decode promised), as Cocoa does on a failed
// allocation this raises NSMallocException. Pixels of a layout the pixel engine cannot read
// draw nothing.
bool BitmapSource(id rep, double pixel_width, double pixel_height, appkit::ImageSource &out) {
  appkit::DrawingPixels drawing;
  if (!appkit::PixelsForDrawing(rep, pixel_width, pixel_height, drawing)) {
    objc::raise("NSMallocException", "-[NSImage draw]: the image's pixels cannot be had");
  }
  if (!imaging::bitmap_readable(drawing.bitmap)) return false;
  out.bitmap = std::move(drawing.bitmap);
  out.content_width = drawing.content_width;
  out.content_height = drawing.content_height;
  return true;
}

}  // namespace

namespace appkit {

bool ImageSourceFor(id image, double pixel_width, double pixel_height, ImageSource &out) {
  std::vector<id> reps = appkit::RepresentationList(image);
  for (id rep : reps) {
    if (CacheSource(rep, out)) return true;
  }
  id best = BestBitmapRep(reps, pixel_width, pixel_height);
  return best != nullptr && BitmapSource(best, pixel_width, pixel_height, out);
}

void RenderImageInto(id image, NSSize size, const imaging::Surface &into) {
  ImageSource source;
  if (!ImageSourceFor(image, into.width, into.height, source)) return;
  imaging::DrawParams params;
  params.destination = {0, 0, size.width, size.height};
  params.source = {0, 0, source.content_width, source.content_height};
  params.operation = imaging::composite::Copy;
  DrawSource(source, into, params);
}

void DrawSource(const ImageSource &source, const imaging::Surface &into,
                const imaging::DrawParams &params) {
  const bool drawn = source.pixels.empty() ? imaging::draw_bitmap(source.bitmap, into, params)
                                           : imaging::draw(source.pixels, into, params);
  if (!drawn && imaging::draw_params_usable(params) && imaging::surface_valid(into)) {
    objc::raise("NSMallocException", "-[NSImage draw]: out of memory");
  }
}

}  // namespace appkit

// The system images that +imageNamed: knows without a file (the caution sign, the generic
// application icon, the computer, the folder) and the generic document icon, drawn with the
// pixel engine at two resolutions each (32 and 128 pixels for 32 × 32 points), so that drawing
// picks a sharp one at either scale.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "AppKit/NSImage.h"
#include "AppKit/RepresentationPixels.hpp"
#include "image_internal.hpp"
#include "imaging/raster.hpp"
#include "objc/send.hpp"

namespace {

using imaging::Color;
using imaging::FloatRect;
using imaging::Surface;

constexpr float kPoints = appkit::kIconPoints;
constexpr std::int32_t kPixelSizes[] = {32, 128};

// Drawing in a 32-unit square, scaled to the surface.
struct Pen {
  const Surface &surface;
  double scale;
  void Rect(double x, double y, double w, double h, const Color &color) const {
    imaging::fill_rect(surface, {x * scale, y * scale, w * scale, h * scale}, color,
                       imaging::composite::SourceOver);
  }
  // An upright isosceles triangle, one pixel row at a time so that its edges are smooth.
  void Triangle(double cx, double top, double half_base, double bottom, const Color &c) const {
    const double t = top * scale, b = bottom * scale, hw = half_base * scale, x = cx * scale;
    for (double row = std::floor(t); row < b; row += 1) {
      const double y0 = std::max(row, t), y1 = std::min(row + 1, b);
      const double half = hw * ((y0 + y1) / 2 - t) / (b - t);
      imaging::fill_rect(surface, {x - half, y0, 2 * half, y1 - y0}, c,
                         imaging::composite::SourceOver);
    }
  }
};

void DrawCaution(const Pen &pen) {
  pen.Triangle(16, 1, 15.5, 30, {0.35, 0.25, 0.0, 1});
  pen.Triangle(16, 3.5, 13.5, 28.5, {1.0, 0.8, 0.1, 1});
  pen.Rect(14.5, 10, 3, 11, {0, 0, 0, 1});
  pen.Rect(14.5, 23, 3, 3, {0, 0, 0, 1});
}

void DrawApplicationIcon(const Pen &pen) {
  const Color tile{0.2, 0.45, 0.85, 1};
  pen.Rect(4, 2, 24, 28, tile);
  pen.Rect(2, 4, 28, 24, tile);
  pen.Rect(7, 8, 18, 16, {1, 1, 1, 1});
  pen.Rect(7, 8, 18, 4, {0.85, 0.85, 0.9, 1});
  pen.Rect(10, 15, 12, 2, {0.2, 0.45, 0.85, 1});
  pen.Rect(10, 19, 8, 2, {0.2, 0.45, 0.85, 1});
}

void DrawComputer(const Pen &pen) {
  pen.Rect(3, 3, 26, 19, {0.55, 0.55, 0.58, 1});
  pen.Rect(5, 5, 22, 15, {0.1, 0.2, 0.5, 1});
  pen.Rect(13, 22, 6, 4, {0.45, 0.45, 0.48, 1});
  pen.Rect(7, 26, 18, 3, {0.65, 0.65, 0.68, 1});
}

void DrawFolder(const Pen &pen) {
  pen.Rect(3, 6, 11, 4, {0.35, 0.6, 0.9, 1});  // the tab
  pen.Rect(3, 9, 26, 18, {0.45, 0.7, 0.95, 1});
  pen.Rect(3, 12, 26, 15, {0.55, 0.78, 1.0, 1});
}

void DrawDocument(const Pen &pen) {
  pen.Rect(6, 2, 20, 28, {0.5, 0.5, 0.5, 1});
  pen.Rect(7, 3, 18, 26, {1, 1, 1, 1});
  pen.Rect(19, 3, 6, 6, {0.85, 0.85, 0.85, 1});  // the folded corner
  for (double y = 12; y < 27; y += 3) pen.Rect(10, y, 12, 1, {0.7, 0.7, 0.75, 1});
}

using Drawing = void (*)(const Pen &);

Drawing DrawingFor(const std::string &name) {
  if (name == "NSCaution") return DrawCaution;
  if (name == "NSApplicationIcon") return DrawApplicationIcon;
  if (name == "NSComputer") return DrawComputer;
  if (name == "NSFolder") return DrawFolder;
  return nullptr;
}

// One representation of `pixels` square, 72 dpi for 32 pixels; nil when memory runs out.
id NewDrawnRep(Drawing draw, std::int32_t pixels) {
  Surface surface;
  if (!imaging::make_surface(surface, pixels, pixels, imaging::PixelOrder::Native)) return nullptr;
  draw(Pen{surface, pixels / double(kPoints)});
  imaging::Bitmap bitmap;
  if (!imaging::bitmap_from_surface(surface, imaging::BitmapLayout::RGBA8, bitmap)) return nullptr;
  bitmap.dpi_x = bitmap.dpi_y = 72.0 * pixels / kPoints;
  return appkit::NewBitmapRepresentation(bitmap);
}

// The drawing's representations, one per resolution; false when memory runs out.
bool DrawRepresentations(Drawing draw, std::vector<objc::Retained<>> &reps) {
  reps.clear();
  for (std::int32_t pixels : kPixelSizes) {
    reps.push_back(objc::Retained<>::adopt(NewDrawnRep(draw, pixels)));
    if (!reps.back()) return false;
  }
  return true;
}

// A new image (+1) of the drawing; nil when memory runs out.
id NewDrawnImage(Drawing draw) {
  std::vector<objc::Retained<>> reps;
  if (!DrawRepresentations(draw, reps)) return nullptr;
  id image = objc::send<id>(objc::send<id>(appkit::ImageClass(), objc::sel<"alloc">()),
                            objc::sel<"initWithSize:">(), NSMakeSize(kPoints, kPoints));
  if (image == nullptr) return nullptr;
  return appkit::FinishImageInit(image, reps);
}

}  // namespace

namespace appkit {

id NewSystemImage(const std::string &name) {
  Drawing draw = DrawingFor(name);
  return draw != nullptr ? NewDrawnImage(draw) : nullptr;
}

bool GenericIconRepresentations(GenericIcon icon, std::vector<objc::Retained<>> &reps) {
  return DrawRepresentations(icon == GenericIcon::Folder ? DrawFolder : DrawDocument, reps);
}

}  // namespace appkit

// Graphics objects: the host class "Graphics", one object per pluginPictureGraphicsGetter
// call, each holding a reference to the picture it draws into, and its DrawPicture method.
#include <cstring>

#include "imaging/raster_draw.hpp"
#include "internal/diagnostics.hpp"
#include "internal/objects.hpp"
#include "internal/picture_entries.hpp"
#include "internal/pictures.hpp"

namespace host::detail {
namespace {

// Reads the picture reference out of the object's one word of instance data. The data is raw
// bytes, so memcpy moves the pointer without assuming alignment or type. The object must be a live
// graphics object; graphics_picture checks that first.
REALpicture target_in(REALobject graphics) {
  REALpicture picture = nullptr;
  std::memcpy(&picture, instance_data(graphics), sizeof picture);
  return picture;
}

// The picture of a live graphics object, or nil.
PictureState *graphics_picture(const void *graphics) {
  ObjectHeader *header = live_header(graphics);
  // The class is compared by address, which works because graphics_class returns the same
  // ClassInfo each time. Without this test a live object of another class would have its own data
  // read as a picture pointer.
  if (header == nullptr || header->cls != &graphics_class()) return nullptr;
  return picture_state(target_in(reinterpret_cast<REALobject>(const_cast<void *>(graphics))));
}

// Gives back the reference that pluginPictureGraphicsGetter took. The word is cleared before the
// release, since the release may drop the picture's last reference and the object must not still
// point to it.
void destroy_graphics(REALobject graphics) {
  REALpicture picture = target_in(graphics);
  std::memset(instance_data(graphics), 0, sizeof picture);
  release_object(reinterpret_cast<REALobject>(picture), "a graphics object's picture");
}

// `call` carries the verb and its preposition, so a message reads "DrawPicture on 0x1234abcd,
// which is not a live graphics object: ignored".
void warn_not_live(const char *call, const void *address, const char *what) {
  warn(std::string(call) + " " + address_text(address) + ", which is not a live " + what +
       ": ignored");
}

// Both rectangles are an origin plus a size, not two corners: x 10, y 20, dw 30, dh 40 covers 10
// to 40 across and 20 to 60 down. Every int32_t is exact as a double.
imaging::DrawParams draw_params(int32_t x, int32_t y, int32_t dw, int32_t dh, int32_t sx,
                                int32_t sy, int32_t sw, int32_t sh) {
  imaging::DrawParams params;
  params.destination = imaging::FloatRect{double(x), double(y), double(dw), double(dh)};
  params.source = imaging::FloatRect{double(sx), double(sy), double(sw), double(sh)};
  params.operation = imaging::composite::SourceOver;
  params.interpolation = imaging::interpolation::None;
  return params;
}

// "DrawPicture(p as Picture, x, y, dw, dh, sx, sy, sw, sh)": an empty rectangle draws nothing.
void draw_picture(REALgraphics graphics, REALpicture picture, int32_t x, int32_t y, int32_t dw,
                  int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  PictureState *target = graphics_picture(graphics);
  PictureState *source = picture_state(picture);
  if (target == nullptr) return warn_not_live("DrawPicture on", graphics, "graphics object");
  if (source == nullptr && picture != nullptr) {
    return warn_not_live("DrawPicture of", picture, "picture");
  }
  // A nil picture draws nothing and gives no warning, unlike a bogus address. Only sizes are
  // tested, so negative origins go on to the imaging code.
  if (source == nullptr || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  imaging::Surface pixels, into;
  bool converted = false;
  // The source pixels are a new surface made before the target's is opened, so a picture drawn
  // into itself is read from a copy.
  if (!drawable_pixels(*source, pixels) || !drawing_surface(*target, into, converted)) return;
  // A 32-bit target was changed in place through the view. For another depth the drawing went into
  // a copy, which reaches the picture only by this write.
  if (imaging::draw(pixels, into, draw_params(x, y, dw, dh, sx, sy, sw, sh)) && converted) {
    write_pixels(*target, into);
  }
}

// The declared parameters must keep the order and types of draw_picture, which receives the
// graphics object ahead of them.
REALmethodDefinition kGraphicsMethods[] = {
    {reinterpret_cast<void *>(&draw_picture), nullptr,
     "DrawPicture(p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
     "sx as Integer, sy as Integer, sw as Integer, sh as Integer)",
     0},
};

REALclassDefinition graphics_record() {
  REALclassDefinition record{};
  record.format = REAL_CLASS_FORMAT;
  record.name = "Graphics";
  record.dataSize = sizeof(REALpicture);
  record.instanceDataOffset = REAL_INSTANCE_DATA_OFFSET;
  record.destructor = &destroy_graphics;
  record.methods = kGraphicsMethods;
  // Must equal the number of rows in kGraphicsMethods.
  record.methodCount = 1;
  return record;
}

REALclassDefinition kGraphicsRecord = graphics_record();

}  // namespace

const ClassInfo &graphics_class() {
  static const ClassInfo &info = read_host_class(kGraphicsRecord);
  return info;
}

}  // namespace host::detail

namespace host::entries {

REALgraphics pluginPictureGraphicsGetter(REALpicture picture) {
  if (detail::picture_state(picture) == nullptr) {
    if (picture != nullptr) {
      detail::warn("pluginPictureGraphicsGetter of " + detail::address_text(picture) +
                   ", which is not a live picture: nil");
    }
    return nullptr;
  }
  // The object is made before the picture is retained, so a failure here leaves no reference to
  // undo. The new object's data is zeroed until the picture is stored.
  REALobject graphics = detail::new_object(detail::graphics_class());
  if (graphics == nullptr) return nullptr;
  detail::retain_object(reinterpret_cast<REALobject>(picture), "a graphics object's picture");
  std::memcpy(detail::instance_data(graphics), &picture, sizeof picture);
  return reinterpret_cast<REALgraphics>(graphics);
}

}  // namespace host::entries

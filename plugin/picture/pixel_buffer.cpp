/*
 * Gives the rest of the code raw 32-bit pixels through a PixelBuffer filled in one of two ways.
 * LockPicturePixels borrows a picture's own graphics world and falls back to a redrawn 32-bit
 * copy; UnlockPicturePixels undoes it. NewOffscreenBuffer makes a fresh world, which
 * PictureFromOffscreenBuffer turns into a picture. The two ways share a union in the record, so
 * each must be closed by its own partner. Drawing goes through the host's graphics object, looked
 * up by method declaration.
 */
#include "picture/pixel_buffer.h"

#include <cstring>

#include "family/host_entries.h"
#include "family/host_ref.h"
#include "picture/pixel_copy.h"

namespace {

// The key for the method lookup in DrawPictureInGraphics; its parameter order must stay that of
// the arguments passed there.
const char kDrawPictureDeclaration[] =
    "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, sx as "
    "Integer, sy as Integer, sw as Integer, sh as Integer )";

// Zeroes the record without giving back what it holds, so a buffer still locked must be unlocked
// before it is reused.
void Clear(PixelBuffer &buffer) { std::memset(&buffer, 0, sizeof buffer); }

// A null picture and a failed lookup both read as 0, a size that RedrawAs32BitPicture refuses.
int32_t IntegerProperty(REALpicture picture, const char *name) {
  if (picture == nullptr) return 0;
  int32_t value = 0;
  if (!rb::REALGetPropValueInt(reinterpret_cast<REALobject>(picture), name, &value)) return 0;
  return value;
}

// Locking a picture over a depth-32 graphics world: its pixels, read in place.
bool LockWorldPixels(PixelBuffer &buffer, REALpicture picture) {
  buffer.lock.pixMap = GetGWorldPixMap(static_cast<GWorldPtr>(buffer.lock.description.data));
  PixMapHandle pixmap = buffer.lock.pixMap;
  // Depth is tested before locking, so a world of another depth is turned down with nothing to
  // undo.
  if (pixmap != nullptr && GetPixDepth(pixmap) == 32 && LockPixels(pixmap)) {
    buffer.rowBytes = static_cast<int32_t>(GetPixRowBytes(pixmap));
    buffer.baseAddr = reinterpret_cast<uint8_t *>(GetPixBaseAddr(pixmap));
    if (buffer.baseAddr != nullptr) {
      buffer.heldPicture = picture;
      buffer.width = buffer.lock.description.width;
      buffer.height = buffer.lock.description.height;
      // This reference keeps a redrawn copy alive after LockPicturePixels drops its own.
      rb::REALLockObject(reinterpret_cast<REALobject>(picture));
      return true;
    }
    UnlockPixels(pixmap);
  }
  buffer.lock.pixMap = nullptr;
  return false;
}

}  // namespace

int32_t PictureWidth(REALpicture picture) { return IntegerProperty(picture, "Width"); }
int32_t PictureHeight(REALpicture picture) { return IntegerProperty(picture, "Height"); }

// On failure both picture fields are null, so UnlockPicturePixels then does nothing.
bool LockPicturePixels(PixelBuffer &buffer, REALpicture picture, bool redraw_allowed) {
  Clear(buffer);
  if (picture != nullptr) {
    rb::lockPictureDescription(picture, &buffer.lock.description);
    buffer.describedPicture = picture;
    if (buffer.lock.description.kind == REAL_PICTURE_KIND_GWORLD &&
        LockWorldPixels(buffer, picture)) {
      return true;
    }
    // The description is given back before the redraw, because the second attempt clears the
    // record and would lose track of it.
    rb::unlockPictureDescription(picture);
    buffer.describedPicture = nullptr;
  }
  if (!redraw_allowed || picture == nullptr) return false;
  // The lock holds the copy by a reference of its own; ours goes when the copy is locked.
  auto copy = rb::HostPicture::adopt(
      RedrawAs32BitPicture(picture, PictureWidth(picture), PictureHeight(picture)));
  if (!copy) return false;
  // Passing false limits the recursion to one level: a copy that cannot be locked either ends in
  // failure.
  return LockPicturePixels(buffer, copy.get(), false);
}

void UnlockPicturePixels(PixelBuffer &buffer) {
  if (buffer.describedPicture != nullptr) {
    if (buffer.lock.pixMap != nullptr) UnlockPixels(buffer.lock.pixMap);
    rb::unlockPictureDescription(buffer.describedPicture);
  }
  buffer.describedPicture = nullptr;
  // The reference goes last, since it may be the only one keeping a redrawn copy alive while its
  // pixels and description are unlocked.
  if (buffer.heldPicture != nullptr) {
    rb::REALUnlockObject(reinterpret_cast<REALobject>(buffer.heldPicture));
    buffer.heldPicture = nullptr;
  }
}

// The caller owns the result and must adopt or release it.
REALpicture RedrawAs32BitPicture(REALpicture picture, int32_t width, int32_t height) {
  if (picture == nullptr || width <= 0 || height <= 0) return nullptr;
  auto copy = rb::HostPicture::adopt(rb::newPicture(width, height, 32));
  if (!copy) return nullptr;
  auto graphics = rb::HostGraphics::adopt(rb::pluginPictureGraphicsGetter(copy.get()));
  if (graphics) {
    DrawPictureInGraphics(graphics.get(), picture, 0, 0, width, height, 0, 0, width, height);
  }
  return copy.leak();
}

void DrawPictureInGraphics(REALgraphics graphics, REALpicture picture, int32_t x, int32_t y,
                           int32_t dw, int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (graphics == nullptr || picture == nullptr) return;
  auto draw = reinterpret_cast<DrawPictureMethod>(
      rb::REALLoadObjectMethod(reinterpret_cast<REALobject>(graphics), kDrawPictureDeclaration));
  if (draw == nullptr) return;
  draw(graphics, picture, x, y, dw, dh, sx, sy, sw, sh);
}

// Only the upper limit is checked; NewOffscreenBuffer rules out zero and negative sizes first. A
// width of 40000 would become -25536 as a short.
bool WorldBounds(int32_t width, int32_t height, Rect &bounds) {
  if (width > INT16_MAX || height > INT16_MAX) return false;
  bounds = {0, 0, static_cast<short>(height), static_cast<short>(width)};
  return true;
}

bool NewOffscreenBuffer(PixelBuffer &buffer, int32_t width, int32_t height) {
  Clear(buffer);
  Rect bounds;
  if (width <= 0 || height <= 0 || !WorldBounds(width, height, bounds)) return false;
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != 0) return false;
  buffer.offscreen.pixMap = GetGWorldPixMap(world);
  PixMapHandle pixmap = buffer.offscreen.pixMap;
  if (pixmap != nullptr && LockPixels(pixmap)) {
    buffer.rowBytes = static_cast<int32_t>(GetPixRowBytes(pixmap));
    buffer.baseAddr = reinterpret_cast<uint8_t *>(GetPixBaseAddr(pixmap));
    if (buffer.baseAddr != nullptr) {
      buffer.width = width;
      buffer.offscreen.gWorld = world;
      buffer.height = height;
      return true;
    }
    UnlockPixels(pixmap);
  }
  // Reached when the pixels cannot be locked or have no address; the record never received the
  // world, so it is disposed of here.
  DisposeGWorld(world);
  return false;
}

REALpicture PictureFromOffscreenBuffer(PixelBuffer &buffer) {
  // The pixels are unlocked before the world goes to the host, and baseAddr must not be used
  // afterwards.
  if (buffer.offscreen.pixMap != nullptr) UnlockPixels(buffer.offscreen.pixMap);
  REALpicture result = nullptr;
  if (buffer.offscreen.gWorld != nullptr) {
    result = rb::REALBuildPictureFromGWorld(buffer.offscreen.gWorld, true);
  }
  buffer.offscreen.gWorld = nullptr;
  buffer.baseAddr = nullptr;
  buffer.heldPicture = nullptr;
  buffer.describedPicture = nullptr;
  return result;
}

REALpicture MaskPictureFromAlpha(GWorldPtr world) {
  PixMapHandle source_map = GetGWorldPixMap(world);
  if (source_map == nullptr) return nullptr;
  Rect bounds;
  GetPortBounds(world, &bounds);
  // Differences rather than right and bottom alone, so an origin other than 0 still works: left 10
  // and right 110 give 100.
  int32_t width = bounds.right - bounds.left;
  int32_t height = bounds.bottom - bounds.top;
  int32_t source_row_bytes = static_cast<int32_t>(GetPixRowBytes(source_map));
  PixelBuffer mask;
  if (!NewOffscreenBuffer(mask, width, height)) return nullptr;
  PixelRows source{reinterpret_cast<const uint8_t *>(GetPixBaseAddr(source_map)), source_row_bytes};
  // Each side keeps its own row stride, as the two worlds may pad their rows differently.
  MaskRowsFromAlpha(source, mask.baseAddr, mask.rowBytes, width, height);
  return PictureFromOffscreenBuffer(mask);
}

bool AttachMaskToPicture(REALpicture picture, REALpicture mask, int32_t width, int32_t height) {
  if (picture == nullptr) return false;
  // Having no mask to attach counts as success and leaves the picture untouched.
  if (mask == nullptr) return true;
  // Given back in reverse order: the mask's graphics, then the mask.
  auto own_mask = rb::HostPicture::adopt(rb::REALGetPictureMask(picture, true));
  if (!own_mask) return false;
  auto graphics = rb::HostGraphics::adopt(rb::pluginPictureGraphicsGetter(own_mask.get()));
  if (!graphics) return false;
  // Source and destination rectangles are equal, so the mask is drawn unscaled from the top left
  // corner.
  DrawPictureInGraphics(graphics.get(), mask, 0, 0, width, height, 0, 0, width, height);
  return true;
}

/*
 * Locks, redraws and masks pictures through host entries looked up by name. lock_pixels first
 * tries the picture's own world and otherwise locks a 32-bit copy made by redraw_as_32, leaving in
 * the PixelLock what unlock_pixels must give back. attach_mask and redraw_as_32 share draw_picture
 * for the drawing itself.
 */
#include "picture_steps.hpp"

#include "host/resolver.hpp"

namespace steps {
namespace {

// Calls the entry of that name; an entry the host answers nil for does nothing and gives a
// zeroed result, as a bundle's cached entries do.
template <class R, class... A>
R call(const char *name, A... args) {
  // The lookup is made on each call, so an entry switched off in the middle of a test is noticed.
  // The cast checks nothing, so argument types must match the entry exactly, hence int32_t{32} and
  // RBBoolean{1} at the callers.
  auto function = reinterpret_cast<R (*)(A...)>(host::resolve_entry(name));
  if (function == nullptr) return R();
  return function(args...);
}

REALobject as_object(const void *p) { return static_cast<REALobject>(const_cast<void *>(p)); }

// Only a picture in a depth-32 world is locked where it is.
bool lock_in_place(PixelLock &lock, REALpicture picture) {
  if (lock.description.kind != REAL_PICTURE_KIND_GWORLD) return false;
  lock.pixmap = GetGWorldPixMap(static_cast<GWorldPtr>(lock.description.data));
  if (lock.pixmap != nullptr && GetPixDepth(lock.pixmap) == 32 && LockPixels(lock.pixmap)) {
    lock.row_bytes = GetPixRowBytes(lock.pixmap);
    lock.base = reinterpret_cast<unsigned char *>(GetPixBaseAddr(lock.pixmap));
    if (lock.base != nullptr) {
      lock.held = picture;
      lock.bytes_per_pixel = 4;
      lock.width = lock.description.width;
      lock.height = lock.description.height;
      // The lock's own reference keeps the picture alive until unlock_pixels, even if the caller
      // drops its own.
      call<void>("REALLockObject", as_object(picture));
      return true;
    }
    UnlockPixels(lock.pixmap);
  }
  // Cleared so that unlock_pixels cannot unlock a pixmap that is not locked.
  lock.pixmap = nullptr;
  return false;
}

}  // namespace

bool lock_pixels(PixelLock &lock, REALpicture picture, bool redraw_allowed) {
  // The old record is overwritten and not released, so a lock still held must be unlocked first.
  lock = PixelLock{};
  if (picture != nullptr) {
    call<void>("lockPictureDescription", picture, &lock.description);
    lock.described = picture;
    if (lock_in_place(lock, picture)) return true;
    call<void>("unlockPictureDescription", picture);
    lock.described = nullptr;
  }
  if (!redraw_allowed || picture == nullptr) return false;
  REALpicture copy =
      redraw_as_32(picture, int_property(picture, "Width"), int_property(picture, "Height"));
  if (copy == nullptr) return false;
  // Passing false limits the redraw to one round. On success the copy goes from one reference to
  // two and back to the lock's one; on failure the release below frees it.
  bool locked = lock_pixels(lock, copy, false);
  call<void>("REALUnlockObject", as_object(copy));
  return locked;
}

void unlock_pixels(PixelLock &lock) {
  if (lock.described != nullptr) {
    // The pixels are unlocked while the description lock and the reference still keep the world
    // alive, so the order matters.
    if (lock.pixmap != nullptr) UnlockPixels(lock.pixmap);
    call<void>("unlockPictureDescription", lock.described);
  }
  lock.described = nullptr;
  if (lock.held != nullptr) {
    call<void>("REALUnlockObject", as_object(lock.held));
    lock.held = nullptr;
  }
}

REALpicture redraw_as_32(REALpicture picture, int32_t width, int32_t height) {
  if (picture == nullptr || width <= 0 || height <= 0) return nullptr;
  REALpicture copy = call<REALpicture>("newPicture", width, height, int32_t{32});
  if (copy == nullptr) return nullptr;
  REALgraphics graphics = call<REALgraphics>("pluginPictureGraphicsGetter", copy);
  if (graphics == nullptr) return copy;
  draw_picture(graphics, picture, 0, 0, width, height, 0, 0, width, height);
  call<void>("REALUnlockObject", as_object(graphics));
  return copy;
}

int32_t int_property(REALpicture picture, const char *name) {
  if (picture == nullptr) return 0;
  int32_t value = 0;
  // A property that cannot be read counts as 0, which redraw_as_32 then refuses as a size.
  return call<RBBoolean>("REALGetPropValueInt", as_object(picture), name, &value) ? value : 0;
}

void draw_picture(REALgraphics graphics, REALpicture picture, int32_t x, int32_t y, int32_t dw,
                  int32_t dh, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (graphics == nullptr || picture == nullptr) return;
  void *method = call<void *>(
      "REALLoadObjectMethod", as_object(graphics),
      "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
      "sx as Integer, sy as Integer, sw as Integer, sh as Integer )");
  if (method == nullptr) return;
  reinterpret_cast<DrawPictureMethod>(method)(graphics, picture, x, y, dw, dh, sx, sy, sw, sh);
}

bool attach_mask(REALpicture picture, REALpicture mask, int32_t width, int32_t height) {
  if (picture == nullptr) return false;
  // No mask to attach counts as success, and it is settled before the host is asked, so the
  // picture does not get a needless mask.
  if (mask == nullptr) return true;
  REALpicture own = call<REALpicture>("REALGetPictureMask", picture, RBBoolean{1});
  if (own == nullptr) return false;
  REALgraphics graphics = call<REALgraphics>("pluginPictureGraphicsGetter", own);
  if (graphics == nullptr) {
    call<void>("REALUnlockObject", as_object(own));
    return false;
  }
  draw_picture(graphics, mask, 0, 0, width, height, 0, 0, width, height);
  call<void>("REALUnlockObject", as_object(graphics));
  // This returns the caller's reference alone; the picture keeps its own, so the drawn mask stays
  // attached.
  call<void>("REALUnlockObject", as_object(own));
  return true;
}

}  // namespace steps

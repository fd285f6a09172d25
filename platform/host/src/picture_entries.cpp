// The picture entries: new pictures, descriptions and their locks, masks, and pictures built
// from a bundle's graphics world. They are served from this file's table, which the resolver
// asks after its own.
#include <array>
#include <atomic>
#include <cstring>

#include "QuickDraw/WorldPixels.hpp"
#include "internal/diagnostics.hpp"
#include "internal/objects.hpp"
#include "internal/picture_entries.hpp"
#include "internal/pictures.hpp"

namespace host::detail {
namespace {

// The picture, or nil with a warning for an address that is not a live picture.
PictureState *entry_picture(const void *picture, const char *entry) {
  PictureState *state = picture_state(picture);
  if (state == nullptr && picture != nullptr) {
    warn(std::string(entry) + " of " + address_text(picture) +
         ", which is not a live picture: ignored");
  }
  return state;
}

// A new all-black (all opaque) mask of the picture's size.
REALpicture new_mask(const PictureState &picture) {
  std::unique_ptr<PictureState> mask = world_state(picture.width, picture.height, 32, false);
  if (mask == nullptr) return nullptr;
  imaging::Surface pixels;
  if (!qd::surface_of(mask->world, pixels)) return nullptr;
  for (int32_t y = 0; y < pixels.height; ++y) {
    for (int32_t x = 0; x < pixels.width; ++x) pixels.pixel(x, y)[0] = 255;
  }
  mask->is_mask = true;
  return new_picture(std::move(mask), true);
}

std::atomic<bool> masks_refused{false};

struct Entry {
  const char *name;
  void *function;
};

#define PICTURE_ENTRY(name) \
  Entry { #name, reinterpret_cast < void *>(&entries::name) }
const std::array<Entry, 6> kPictureEntries{{
    PICTURE_ENTRY(newPicture),
    PICTURE_ENTRY(pluginPictureGraphicsGetter),
    PICTURE_ENTRY(REALGetPictureMask),
    PICTURE_ENTRY(lockPictureDescription),
    PICTURE_ENTRY(unlockPictureDescription),
    PICTURE_ENTRY(REALBuildPictureFromGWorld),
}};
#undef PICTURE_ENTRY

}  // namespace

void *picture_entry(const char *name) {
  for (const Entry &entry : kPictureEntries) {
    if (std::strcmp(entry.name, name) == 0) return entry.function;
  }
  return nullptr;
}

std::vector<std::string> picture_entry_names() {
  std::vector<std::string> names;
  for (const Entry &entry : kPictureEntries) names.emplace_back(entry.name);
  return names;
}

}  // namespace host::detail

namespace host {

void refuse_picture_masks(bool refuse) { detail::masks_refused = refuse; }

}  // namespace host

namespace host::entries {

// Only the depths of worlds; newPicture's pictures always live in one.
REALpicture newPicture(int32_t width, int32_t height, int32_t depth) {
  if (width <= 0 || height <= 0 || (depth != 32 && depth != 16 && depth != 8)) {
    detail::warn("newPicture(" + std::to_string(width) + ", " + std::to_string(height) + ", " +
                 std::to_string(depth) + "): no such picture, nil");
    return nullptr;
  }
  return detail::new_picture(detail::world_state(width, height, depth, true), true);
}

void lockPictureDescription(REALpicture picture, REALpictureDescription *description) {
  if (description != nullptr) *description = REALpictureDescription{};
  detail::PictureState *state = detail::entry_picture(picture, "lockPictureDescription");
  if (state == nullptr || description == nullptr) return;
  description->kind = static_cast<uint32_t>(state->kind);
  description->data = state->kind == PictureKind::World ? state->world : nullptr;
  description->width = state->width;
  description->height = state->height;
  description->hostWords[0] = static_cast<uint32_t>(state->depth());
  description->hostWords[1] = static_cast<uint32_t>(state->row_bytes());
  ++state->description_locks;
}

void unlockPictureDescription(REALpicture picture) {
  detail::PictureState *state = detail::entry_picture(picture, "unlockPictureDescription");
  if (state == nullptr) return;
  if (state->description_locks == 0) {
    return detail::warn("unlockPictureDescription of " + detail::address_text(picture) +
                        ", whose description is not locked: ignored");
  }
  if (--state->description_locks > 0 || !state->release_when_unlocked) return;
  state->release_when_unlocked = false;
  detail::release_object(reinterpret_cast<REALobject>(picture), "the last unlock");
}

// A mask's mask is nil: masks are plain grey pictures.
REALpicture REALGetPictureMask(REALpicture picture, RBBoolean create) {
  detail::PictureState *state = detail::entry_picture(picture, "REALGetPictureMask");
  if (state == nullptr || state->is_mask || detail::masks_refused) return nullptr;
  if (state->mask == nullptr && create) state->mask = detail::new_mask(*state);
  if (state->mask != nullptr) {
    detail::retain_object(reinterpret_cast<REALobject>(state->mask), "REALGetPictureMask");
  }
  return state->mask;
}

// With keep_gworld the world is the host's from this call on, also when no picture can be
// made of it (it is then disposed of at once).
REALpicture REALBuildPictureFromGWorld(void *gworld, RBBoolean keep_gworld) {
  auto *world = static_cast<GWorldPtr>(gworld);
  if (!qd::is_live(world)) {
    detail::warn("REALBuildPictureFromGWorld of " + detail::address_text(gworld) +
                 ", which is not a live graphics world: nil");
    return nullptr;
  }
  std::unique_ptr<detail::PictureState> state =
      keep_gworld ? detail::adopting_state(world) : detail::copied_state(world);
  if (state == nullptr && keep_gworld) {
    detail::warn("REALBuildPictureFromGWorld: graphics world " + detail::address_text(gworld) +
                 " belongs to a picture already: nil");
  }
  return detail::new_picture(std::move(state), true);
}

}  // namespace host::entries

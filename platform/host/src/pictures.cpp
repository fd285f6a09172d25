// Picture objects and their states: making them, finding them, and destroying them, which
// waits for the last unlock of a locked description. Each world belongs to at most one
// picture; the set of owned worlds stops a second picture taking over the same world.
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "QuickDraw/WorldPixels.hpp"
#include "fault/fault.h"
#include "internal/diagnostics.hpp"
#include "internal/objects.hpp"
#include "internal/pictures.hpp"

namespace host::detail {
namespace {

// The largest width or height of a world: its bounds are 16-bit coordinates.
constexpr int32_t kMaxWorldSide = 32767;

std::atomic<std::size_t> live_count{0};
std::mutex owned_mutex;
std::unordered_set<const void *> owned_worlds;

// insert reports false when the world is in the set already, so the test and the claim are one
// step under the lock.
bool claim_world(GWorldPtr world) {
  std::lock_guard<std::mutex> hold(owned_mutex);
  return owned_worlds.insert(world).second;
}

void unclaim_world(GWorldPtr world) {
  std::lock_guard<std::mutex> hold(owned_mutex);
  owned_worlds.erase(world);
}

// The instance data holds just the state pointer. It is nil between new_object and set_state, and
// again once destroy_picture has cleared it.
PictureState *state_in(REALobject picture) {
  PictureState *state = nullptr;
  std::memcpy(&state, instance_data(picture), sizeof state);
  return state;
}

void set_state(REALobject picture, PictureState *state) {
  std::memcpy(instance_data(picture), &state, sizeof state);
}

// White at every depth is every pixel byte 0xFF (depth 16's unused top bit included).
void fill_white(GWorldPtr world, int32_t width, int32_t height) {
  PixMapHandle pm = GetGWorldPixMap(world);
  auto *base = reinterpret_cast<unsigned char *>(GetPixBaseAddr(pm));
  std::size_t row_bytes = std::size_t(GetPixRowBytes(pm));
  // Only the pixels of a row are filled, not its padding: a width of 5 at depth 16 is 5 * 2 = 10
  // bytes, while row_bytes may be larger.
  std::size_t pixel_bytes = std::size_t(width) * (GetPixDepth(pm) / 8);
  for (int32_t y = 0; y < height; ++y) std::memset(base + y * row_bytes, 0xFF, pixel_bytes);
}

// The state returned owns the world, and its destructor unclaims and disposes of it. Callers must
// therefore have claimed the world first.
std::unique_ptr<PictureState> state_for_world(GWorldPtr world) {
  Rect bounds;
  GetPortBounds(world, &bounds);
  auto state = std::make_unique<PictureState>();
  state->world = world;
  state->width = bounds.right - bounds.left;
  state->height = bounds.bottom - bounds.top;
  return state;
}

}  // namespace

PictureState::~PictureState() {
  if (world != nullptr) {
    // The claim is dropped before the world is disposed of. Afterwards a new world could get the
    // same address, and a late erase would remove that world's claim.
    unclaim_world(world);
    DisposeGWorld(world);
  }
  // The picture holds one reference to its mask. If it is the last, the mask picture is destroyed
  // in turn through this same destructor.
  if (mask != nullptr) release_object(reinterpret_cast<REALobject>(mask), "a picture's mask");
}

int32_t PictureState::depth() const {
  return kind == PictureKind::World ? GetPixDepth(GetGWorldPixMap(world)) : 32;
}

int32_t PictureState::row_bytes() const {
  if (kind == PictureKind::Bitmap) return bitmap.row_bytes;
  return static_cast<int32_t>(GetPixRowBytes(GetGWorldPixMap(world)));
}

// Runs as the class destructor, from destroy. With a lock outstanding, the retain takes the count
// from 0 to 1, destroy sees it and keeps the object, and the last unlock releases it, which brings
// control back here with no locks left.
void destroy_picture(REALobject picture) {
  PictureState *state = state_in(picture);
  if (state == nullptr) return;
  if (state->description_locks > 0) {
    warn("picture " + address_text(picture) +
         " lost its last reference while its description is locked: kept until unlocked");
    state->release_when_unlocked = true;
    retain_object(picture, "a locked picture");
    return;
  }
  // The object is still in the live table at this point, so the pointer is cleared first:
  // picture_state then yields nil instead of a state being deleted.
  set_state(picture, nullptr);
  delete state;
  --live_count;
}

PictureState *picture_state(const void *picture) {
  ObjectHeader *header = live_header(picture);
  if (header == nullptr) return nullptr;
  // Classes are compared by address, which works because picture_class returns the same two static
  // objects on every call.
  if (header->cls != &picture_class(true) && header->cls != &picture_class(false)) return nullptr;
  return state_in(reinterpret_cast<REALobject>(const_cast<void *>(picture)));
}

// Takes the state over in every case. If no picture can be made, the unique_ptr destroys the state
// and with it the world, an adopted one included. A nil state is accepted, so callers can pass a
// maker's result straight in.
REALpicture new_picture(std::unique_ptr<PictureState> state, bool size_properties) {
  if (state == nullptr || qvx_fault_hit("host.picture.alloc")) return nullptr;
  REALobject picture = new_object(picture_class(size_properties));
  if (picture == nullptr) return nullptr;
  set_state(picture, state.release());
  ++live_count;
  return reinterpret_cast<REALpicture>(picture);
}

std::unique_ptr<PictureState> world_state(int32_t width, int32_t height, int32_t depth,
                                          bool white) {
  if (depth != 32 && depth != 16 && depth != 8) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaxWorldSide || height > kMaxWorldSide) {
    return nullptr;
  }
  // A Rect is ordered top, left, bottom, right, so height comes before width: 640 by 480 becomes
  // {0, 0, 480, 640}.
  const Rect bounds{0, 0, static_cast<short>(height), static_cast<short>(width)};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, static_cast<short>(depth), &bounds, nullptr, nullptr, 0) != noErr) {
    return nullptr;
  }
  // The result can be ignored, since a newly made world cannot have an owner yet. The claim keeps
  // adopting_state from giving this world to a second picture.
  claim_world(world);
  if (white) fill_white(world, width, height);
  return state_for_world(world);
}

std::unique_ptr<PictureState> bitmap_state(int32_t width, int32_t height) {
  auto state = std::make_unique<PictureState>();
  if (!imaging::make_surface(state->bitmap, width, height, imaging::PixelOrder::ARGB)) {
    return nullptr;
  }
  state->kind = PictureKind::Bitmap;
  state->width = width;
  state->height = height;
  return state;
}

std::unique_ptr<PictureState> adopting_state(GWorldPtr world) {
  // Liveness is tested first, so a dead address never enters the set. On failure the world is left
  // untouched and still belongs to the caller.
  if (!qd::is_live(world) || !claim_world(world)) return nullptr;
  return state_for_world(world);
}

// The source world stays the caller's and is not claimed. The copy has the same size and depth;
// empty bounds or an unsupported depth are refused by world_state.
std::unique_ptr<PictureState> copied_state(GWorldPtr world) {
  PixMapHandle source = GetGWorldPixMap(world);
  Rect bounds;
  if (source == nullptr || GetPortBounds(world, &bounds) == nullptr) return nullptr;
  int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  std::unique_ptr<PictureState> copy = world_state(width, height, GetPixDepth(source), false);
  if (copy == nullptr) return nullptr;
  PixMapHandle target = GetGWorldPixMap(copy->world);
  std::size_t pixel_bytes = std::size_t(width) * (GetPixDepth(source) / 8);
  // Rows are copied one at a time because the two worlds may differ in row bytes, and each side
  // steps by its own.
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(GetPixBaseAddr(target) + y * GetPixRowBytes(target),
                GetPixBaseAddr(source) + y * GetPixRowBytes(source), pixel_bytes);
  }
  return copy;
}

}  // namespace host::detail

namespace host {

// Counts picture states not yet deleted, so masks and pictures kept alive by a locked description
// are included.
std::size_t live_pictures() { return detail::live_count.load(); }

}  // namespace host

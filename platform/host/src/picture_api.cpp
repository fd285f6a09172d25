// The C++ side of pictures: pictures from 32-bit rows and their pixels back as rows. Rows
// hold 0xAARRGGBB words, which are the bytes A, R, G, B read as a big-endian word.
#include "internal/pictures.hpp"

namespace host {
namespace {

// Shifts build the word, so the result does not depend on the machine's byte order: bytes FF 10 20
// 30 give 0xFF102030.
uint32_t word_at(const uint8_t *p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void store_word(uint8_t *p, uint32_t word) {
  p[0] = uint8_t(word >> 24);
  p[1] = uint8_t(word >> 16);
  p[2] = uint8_t(word >> 8);
  p[3] = uint8_t(word);
}

// Both sides are checked for being positive before the cast to size_t, and the product is taken in
// size_t so it is not limited to 32 bits. Passing the size check is what keeps rows.at within the
// vector below.
bool surface_from_rows(const PictureRows &rows, imaging::Surface &out) {
  if (rows.width <= 0 || rows.height <= 0 ||
      rows.pixels.size() != std::size_t(rows.width) * std::size_t(rows.height) ||
      !imaging::make_surface(out, rows.width, rows.height, imaging::PixelOrder::ARGB)) {
    return false;
  }
  for (int32_t y = 0; y < rows.height; ++y) {
    for (int32_t x = 0; x < rows.width; ++x) store_word(out.pixel(x, y), rows.at(x, y));
  }
  return true;
}

std::optional<PictureRows> rows_of(const detail::PictureState &picture) {
  imaging::Surface pixels;
  if (!detail::copy_pixels(picture, pixels)) return std::nullopt;
  PictureRows rows = PictureRows::filled(pixels.width, pixels.height, 0);
  for (int32_t y = 0; y < rows.height; ++y) {
    for (int32_t x = 0; x < rows.width; ++x) rows.at(x, y) = word_at(pixels.pixel(x, y));
  }
  return rows;
}

// Worlds are made without the white fill because make_picture overwrites their pixels at once. A
// bitmap exists only at depth 32; another depth gives nil.
std::unique_ptr<detail::PictureState> state_of_kind(int32_t width, int32_t height,
                                                    const PictureOptions &options) {
  if (options.kind == PictureKind::World) {
    return detail::world_state(width, height, options.depth, false);
  }
  return options.depth == 32 ? detail::bitmap_state(width, height) : nullptr;
}

}  // namespace

// Each failure returns an empty Picture, and the unique_ptr then disposes of a state already made.
// On success adopt takes over the reference that new_picture returns.
Picture make_picture(const PictureRows &rows, const PictureOptions &options) {
  imaging::Surface pixels;
  if (!surface_from_rows(rows, pixels)) return {};
  std::unique_ptr<detail::PictureState> state = state_of_kind(rows.width, rows.height, options);
  if (state == nullptr || !detail::write_pixels(*state, pixels)) return {};
  return Picture::adopt(detail::new_picture(std::move(state), options.size_properties));
}

std::optional<PictureRows> picture_rows(REALpicture picture) {
  const detail::PictureState *state = detail::picture_state(picture);
  if (state == nullptr) return std::nullopt;
  return rows_of(*state);
}

// No value means either no live picture or no mask yet; asking does not create one, unlike
// REALGetPictureMask.
std::optional<PictureRows> mask_rows(REALpicture picture) {
  const detail::PictureState *state = detail::picture_state(picture);
  if (state == nullptr || state->mask == nullptr) return std::nullopt;
  return picture_rows(state->mask);
}

// -1 marks an address that is not a live picture, keeping it apart from 0, a live picture with no
// locks.
int32_t description_locks(REALpicture picture) {
  const detail::PictureState *state = detail::picture_state(picture);
  return state == nullptr ? -1 : state->description_locks;
}

}  // namespace host

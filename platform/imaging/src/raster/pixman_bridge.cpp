/*
 * Wraps surface pixels and single colours as pixman images held by an owning handle, and
 * translates byte orders and operation numbers into pixman's terms. A failed creation surfaces as
 * an empty handle, which PixmanLayer::prepare turns into false.
 */
#include "pixman_bridge.hpp"

#include "fault/fault.h"
#include "imaging/raster_draw.hpp"

namespace imaging::raster {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the byte orders below assume a little-endian host");

PixmanImage &PixmanImage::operator=(PixmanImage &&other) noexcept {
  if (this != &other) {
    // The self check matters here: assigning a handle to itself would otherwise drop its reference
    // and leave it empty.
    if (image_ != nullptr) pixman_image_unref(image_);
    image_ = other.image_;
    other.image_ = nullptr;
  }
  return *this;
}

PixmanImage::~PixmanImage() {
  if (image_ != nullptr) pixman_image_unref(image_);
}

// pixman names channels from the word's high bits down, so on a little-endian host b8g8r8a8 has
// alpha in its lowest, first byte, giving A, R, G, B in memory.
pixman_format_code_t pixman_format_of(PixelOrder order) {
  return order == PixelOrder::ARGB ? PIXMAN_b8g8r8a8 : PIXMAN_a8r8g8b8;
}

// The image borrows the surface's memory, which must outlive it; the stride stays the whole
// surface's, so a sub-rectangle steps correctly from row to row.
PixmanImage image_over(const Surface &surface, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t h) {
  if (qvx_fault_hit("imaging.pixman.image")) return PixmanImage();
  auto *bits = reinterpret_cast<std::uint32_t *>(surface.pixel(x, y));
  return PixmanImage(
      pixman_image_create_bits(pixman_format_of(surface.order), w, h, bits, surface.row_bytes));
}

PixmanImage solid_image(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (qvx_fault_hit("imaging.pixman.image")) return PixmanImage();
  // pixman keeps the top 8 bits of each 16-bit component, so v × 257 comes back as v exactly.
  pixman_color_t color{std::uint16_t(r * 257), std::uint16_t(g * 257), std::uint16_t(b * 257),
                       std::uint16_t(a * 257)};
  return PixmanImage(pixman_image_create_solid_fill(&color));
}

bool pixman_operator(int operation, pixman_op_t &out) {
  // Indexed by operation number, so PlusDarker's entry must stay to keep Highlight at 12 and
  // PlusLighter at 13.
  static constexpr pixman_op_t kOperators[] = {
      PIXMAN_OP_CLEAR,         // Clear
      PIXMAN_OP_SRC,           // Copy
      PIXMAN_OP_OVER,          // SourceOver
      PIXMAN_OP_IN,            // SourceIn
      PIXMAN_OP_OUT,           // SourceOut
      PIXMAN_OP_ATOP,          // SourceAtop
      PIXMAN_OP_OVER_REVERSE,  // DestinationOver
      PIXMAN_OP_IN_REVERSE,    // DestinationIn
      PIXMAN_OP_OUT_REVERSE,   // DestinationOut
      PIXMAN_OP_ATOP_REVERSE,  // DestinationAtop
      PIXMAN_OP_XOR,           // XOR
      PIXMAN_OP_DST,           // PlusDarker: ours, never used from here
      PIXMAN_OP_OVER,          // Highlight draws as SourceOver
      PIXMAN_OP_ADD,           // PlusLighter
  };
  // On false, `out` is left unwritten.
  if (operation < composite::Clear || operation > composite::PlusLighter) return false;
  if (operation == composite::PlusDarker) return false;
  out = kOperators[operation];
  return true;
}

}  // namespace imaging::raster

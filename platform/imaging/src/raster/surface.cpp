/*
 * Creates surfaces over fresh memory or over the caller's pixels, and checks existing ones against
 * the same rules. Both makers test their arguments first, fill a local surface and move it into
 * `out` last, so a refused request leaves `out` unchanged. Pixels are 4 bytes each and must start
 * on a 4-byte boundary, since drawing addresses them as 32-bit words.
 */
#include <cstdint>

#include "errors.hpp"
#include "fault/fault.h"
#include "imaging/pixel_memory.hpp"
#include "imaging/raster_surface.hpp"

namespace imaging {
namespace {

using raster::fail;

// Rows a whole number of 32-bit words long, holding the width, and all of them addressable.
bool rows_well_formed(std::int32_t width, std::int32_t height, std::int32_t row_bytes) {
  // A width of 3 needs 12 bytes: 12 and 16 pass, 14 is not whole words and 8 is too short. The
  // 64-bit products keep large sizes from wrapping past the checks.
  if (row_bytes % 4 != 0 || std::int64_t(row_bytes) < std::int64_t(width) * 4) return false;
  return std::int64_t(row_bytes) * height <= std::int64_t(PTRDIFF_MAX);
}

}  // namespace

bool make_surface(Surface &out, std::int32_t width, std::int32_t height, PixelOrder order,
                  Error *error) {
  if (!dimensions_allowed(width, height)) return fail(error, "surface dimensions out of range");
  if (qvx_fault_hit("imaging.surface")) return fail(error, "out of memory");
  std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
  std::shared_ptr<std::uint8_t[]> memory = allocate_pixel_memory(bytes, true);
  if (memory == nullptr) return fail(error, "out of memory");
  Surface made;
  made.width = width;
  made.height = height;
  made.row_bytes = width * 4;
  made.order = order;
  // The pointer must be read before the move below, which empties `memory`.
  made.data = memory.get();
  made.storage = std::move(memory);
  out = std::move(made);
  return true;
}

bool wrap_surface(Surface &out, void *pixels, std::int32_t width, std::int32_t height,
                  std::int32_t row_bytes, PixelOrder order, Error *error) {
  if (pixels == nullptr) return fail(error, "no pixels");
  if (reinterpret_cast<std::uintptr_t>(pixels) % 4 != 0) return fail(error, "unaligned pixels");
  if (!dimensions_allowed(width, height)) return fail(error, "surface dimensions out of range");
  if (!rows_well_formed(width, height, row_bytes)) return fail(error, "bad row bytes");
  Surface made;
  made.width = width;
  made.height = height;
  made.row_bytes = row_bytes;
  made.order = order;
  // `storage` is not set here: the surface does not own these pixels, and the caller must keep
  // them alive while it is used.
  made.data = static_cast<std::uint8_t *>(pixels);
  out = std::move(made);
  return true;
}

bool surface_valid(const Surface &surface) {
  if (surface.data == nullptr || !dimensions_allowed(surface.width, surface.height)) return false;
  if (reinterpret_cast<std::uintptr_t>(surface.data) % 4 != 0) return false;
  return rows_well_formed(surface.width, surface.height, surface.row_bytes);
}

}  // namespace imaging

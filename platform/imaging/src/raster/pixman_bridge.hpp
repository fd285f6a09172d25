// The pixman side of drawing: images over surface pixels, Cocoa operation numbers as pixman
// operators, and an owning handle so every image made for a draw is let go on every path.
#pragma once

#include <pixman.h>

#include <cstdint>

#include "imaging/raster_surface.hpp"

namespace imaging::raster {

class PixmanImage {
 public:
  PixmanImage() = default;
  explicit PixmanImage(pixman_image_t *image) : image_(image) {}
  PixmanImage(PixmanImage &&other) noexcept : image_(other.image_) { other.image_ = nullptr; }
  PixmanImage &operator=(PixmanImage &&other) noexcept;
  PixmanImage(const PixmanImage &) = delete;
  PixmanImage &operator=(const PixmanImage &) = delete;
  ~PixmanImage();

  pixman_image_t *get() const { return image_; }
  explicit operator bool() const { return image_ != nullptr; }

 private:
  pixman_image_t *image_ = nullptr;
};

pixman_format_code_t pixman_format_of(PixelOrder order);

// An image over the w × h pixels of `surface` whose top-left is (x, y); empty when pixman
// cannot make its header (fault site "imaging.pixman.image").
PixmanImage image_over(const Surface &surface, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t h);

// A solid image of one premultiplied colour, bytes given as alpha, red, green, blue; empty when
// it cannot be made (fault site "imaging.pixman.image").
PixmanImage solid_image(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The pixman operator for a Cocoa operation number; false for PlusDarker, which pixman lacks,
// and for numbers outside 0..13.
bool pixman_operator(int operation, pixman_op_t &out);

}  // namespace imaging::raster

// Small pixel fixtures for the raster tests: surfaces of either byte order, optionally with
// padded rows (the padding filled with a marker so that writes past a row show), and pixels read
// and written as alpha, red, green, blue whatever the order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "imaging/raster.hpp"

namespace raster_test {

struct Px {
  int a = 0, r = 0, g = 0, b = 0;
  bool operator==(const Px &) const = default;
};

inline void PrintTo(const Px &p, std::ostream *os) {
  *os << "(a " << p.a << ", r " << p.r << ", g " << p.g << ", b " << p.b << ")";
}

inline bool near(const Px &x, const Px &y, int tolerance) {
  auto close = [tolerance](int u, int v) { return u - v <= tolerance && v - u <= tolerance; };
  return close(x.a, y.a) && close(x.r, y.r) && close(x.g, y.g) && close(x.b, y.b);
}

constexpr std::uint8_t kPadMarker = 0xA5;

// A surface over memory the fixture owns; `pad` extra pixels at the end of each row.
class Image {
 public:
  Image(std::int32_t width, std::int32_t height, imaging::PixelOrder order, std::int32_t pad = 0)
      : memory_(std::size_t(width + pad) * height, 0) {
    std::memset(memory_.data(), kPadMarker, memory_.size() * 4);
    EXPECT_TRUE(
        imaging::wrap_surface(surface_, memory_.data(), width, height, (width + pad) * 4, order));
    fill({0, 0, 0, 0});
  }

  const imaging::Surface &surface() const { return surface_; }

  Px get(std::int32_t x, std::int32_t y) const {
    const std::uint8_t *p = surface_.pixel(x, y);
    return surface_.order == imaging::PixelOrder::ARGB ? Px{p[0], p[1], p[2], p[3]}
                                                       : Px{p[3], p[2], p[1], p[0]};
  }

  void set(std::int32_t x, std::int32_t y, const Px &v) {
    std::uint8_t *p = surface_.pixel(x, y);
    const std::uint8_t bytes[4] = {std::uint8_t(v.a), std::uint8_t(v.r), std::uint8_t(v.g),
                                   std::uint8_t(v.b)};
    for (int i = 0; i < 4; ++i) {
      p[surface_.order == imaging::PixelOrder::ARGB ? i : 3 - i] = bytes[i];
    }
  }

  void fill(const Px &v) {
    for (std::int32_t y = 0; y < surface_.height; ++y) {
      for (std::int32_t x = 0; x < surface_.width; ++x) set(x, y, v);
    }
  }

  // Every pixel, row by row.
  std::vector<Px> pixels() const {
    std::vector<Px> out;
    for (std::int32_t y = 0; y < surface_.height; ++y) {
      for (std::int32_t x = 0; x < surface_.width; ++x) out.push_back(get(x, y));
    }
    return out;
  }

  // True when every padding byte still holds the marker.
  bool padding_intact() const {
    for (std::int32_t y = 0; y < surface_.height; ++y) {
      const std::uint8_t *row = surface_.row(y);
      for (std::int32_t i = surface_.width * 4; i < surface_.row_bytes; ++i) {
        if (row[i] != kPadMarker) return false;
      }
    }
    return true;
  }

 private:
  std::vector<std::uint32_t> memory_;
  imaging::Surface surface_;
};

// Params for drawing the source rectangle `src` into `dst`.
inline imaging::DrawParams params(imaging::FloatRect dst, imaging::FloatRect src, int operation,
                                  int interpolation = imaging::interpolation::None) {
  imaging::DrawParams p;
  p.destination = dst;
  p.source = src;
  p.operation = operation;
  p.interpolation = interpolation;
  return p;
}

constexpr imaging::PixelOrder kOrders[] = {imaging::PixelOrder::ARGB, imaging::PixelOrder::Native};

}  // namespace raster_test

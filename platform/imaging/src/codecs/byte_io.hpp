// Little-endian fields in a byte buffer: bounds-checked reads for parsers of untrusted files,
// and appends for writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "imaging/pixel_memory.hpp"

namespace imaging::codec {

class ByteReader {
 public:
  ByteReader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

  std::size_t size() const { return size_; }
  const std::uint8_t *at(std::size_t offset) const { return data_ + offset; }

  // True when the n bytes from `offset` are all inside the buffer.
  bool has(std::uint64_t offset, std::uint64_t n) const {
    return offset <= size_ && n <= size_ - offset;
  }

  // Callers check has() first.
  std::uint8_t u8(std::size_t offset) const { return data_[offset]; }
  std::uint16_t u16(std::size_t offset) const {
    return std::uint16_t(data_[offset] | data_[offset + 1] << 8);
  }
  std::uint32_t u32(std::size_t offset) const {
    return std::uint32_t(data_[offset]) | std::uint32_t(data_[offset + 1]) << 8 |
           std::uint32_t(data_[offset + 2]) << 16 | std::uint32_t(data_[offset + 3]) << 24;
  }
  std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

 private:
  const std::uint8_t *data_;
  std::size_t size_;
};

// Appends n bytes, answering false instead of throwing when memory runs out: library callbacks
// (libpng, libjpeg, giflib, libtiff) must not let an exception through their C frames.
inline bool append_bytes(EncodedBytes &out, const void *data, std::size_t n) noexcept {
  try {
    out.append(data, n);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

inline void put_u16(EncodedBytes &out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

inline void put_u32(EncodedBytes &out, std::uint32_t v) {
  put_u16(out, v & 0xffff);
  put_u16(out, v >> 16);
}

}  // namespace imaging::codec

// Little-endian fields in a byte buffer: checked reads for parsers of untrusted files, and
// appends for writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "codecs/limits.hpp"
#include "imaging/pixel_memory.hpp"
#include "imaging/result.hpp"

namespace imaging::codec {

// Every read answers the value or, when the bytes are not all inside the buffer, a Truncated
// error naming what was being read: there is no read that trusts its caller's checks.
class ByteReader {
 public:
  ByteReader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

  std::size_t size() const { return size_; }

  // True when the n bytes from `offset` are all inside the buffer.
  bool has(std::uint64_t offset, std::uint64_t n) const {
    return offset <= size_ && n <= size_ - offset;
  }

  // The n bytes from `offset`.
  Result<const std::uint8_t *> bytes(std::uint64_t offset, std::uint64_t n,
                                     const char *what) const {
    if (!has(offset, n)) return truncated(what);
    return data_ + offset;
  }

  Result<std::uint8_t> u8(std::uint64_t offset, const char *what) const {
    return read<std::uint8_t>(offset, 1, what);
  }
  Result<std::uint16_t> u16(std::uint64_t offset, const char *what) const {
    return read<std::uint16_t>(offset, 2, what);
  }
  Result<std::uint32_t> u32(std::uint64_t offset, const char *what) const {
    return read<std::uint32_t>(offset, 4, what);
  }
  Result<std::int32_t> i32(std::uint64_t offset, const char *what) const {
    Result<std::uint32_t> v = u32(offset, what);
    if (!v) return v.error();
    return static_cast<std::int32_t>(*v);
  }

 private:
  template <typename T>
  Result<T> read(std::uint64_t offset, int n, const char *what) const {
    if (!has(offset, std::uint64_t(n))) return truncated(what);
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | data_[offset + std::uint64_t(i)];
    return static_cast<T>(v);
  }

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

// Memory for pixel stores (bitmaps, surfaces) and encoded files. Blocks of several megabytes
// are mapped straight from the system, aligned to the 2 MiB of a large page and marked for large
// pages where the system offers them: a fresh multi-megabyte buffer otherwise costs a page
// fault for every 4 KiB, which on a full-size drawing costs more than the pixel work itself.
// Smaller blocks, and every block of a sanitizer build (whose checks need the ordinary heap),
// come from operator new.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace imaging {

// Size from which a block is mapped rather than taken from the heap.
constexpr std::size_t kMappedBlockBytes = std::size_t(4) << 20;

// `bytes` bytes, all zero when `zeroed` is true and otherwise as the system gives them; null
// when the memory cannot be had. The pointer releases the memory when its last copy goes.
std::shared_ptr<std::uint8_t[]> allocate_pixel_memory(std::size_t bytes, bool zeroed);

// The bytes of every block given out here (pixel memory and encoded files) that are held now,
// and the most held at once since the process started or the last reset_pixel_memory_peak():
// what a road through the encoders holds at its peak, whoever holds it.
struct PixelMemoryUse {
  std::size_t held = 0;
  std::size_t peak = 0;
};
PixelMemoryUse pixel_memory_use() noexcept;
// Starts a new peak from what is held now.
void reset_pixel_memory_peak() noexcept;

// The bytes of an encoded file, grown in such blocks. Appends copy with memcpy; growth remaps a
// mapped block (no copy, the bytes never held twice) and moves a heap block's bytes once;
// resize fills what it adds with zeros.
class EncodedBytes {
 public:
  EncodedBytes() noexcept = default;
  EncodedBytes(std::initializer_list<std::uint8_t> bytes);
  EncodedBytes(EncodedBytes &&other) noexcept;
  EncodedBytes &operator=(EncodedBytes &&other) noexcept;
  EncodedBytes(const EncodedBytes &) = delete;
  EncodedBytes &operator=(const EncodedBytes &) = delete;
  ~EncodedBytes();

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::uint8_t *data() noexcept { return data_; }
  const std::uint8_t *data() const noexcept { return data_; }
  const std::uint8_t *begin() const noexcept { return data_; }
  const std::uint8_t *end() const noexcept { return data_ + size_; }
  std::uint8_t &operator[](std::size_t i) noexcept { return data_[i]; }
  std::uint8_t operator[](std::size_t i) const noexcept { return data_[i]; }

  // These throw std::bad_alloc when the memory cannot be had, changing nothing.
  void reserve(std::size_t capacity);
  void resize(std::size_t size);
  void append(const void *bytes, std::size_t length);
  void push_back(std::uint8_t byte) { append(&byte, 1); }

  // Gives back memory held beyond the bytes when it is more than a quarter of them (a file
  // that compressed well into room reserved for it uncompressed): the pages past the end of a
  // mapped block, else by a move into a block of the exact size. Left as it is when the move's
  // memory cannot be had.
  void shrink_to_fit() noexcept;
  std::size_t capacity() const noexcept { return capacity_; }

  // Drops the bytes and gives back the memory.
  void clear() noexcept;

  bool operator==(const EncodedBytes &other) const noexcept;

 private:
  void grow_for(std::size_t size);
  bool grow_mapping(std::size_t capacity) noexcept;

  std::uint8_t *data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace imaging

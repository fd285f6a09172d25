#include "imaging/pixel_memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QVX_HEAP_BLOCKS_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define QVX_HEAP_BLOCKS_ONLY 1
#endif
#endif

namespace imaging {
namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::atomic<std::size_t> held_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void count_taken(std::size_t bytes) noexcept {
  const std::size_t now = held_bytes.fetch_add(bytes) + bytes;
  std::size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
}

void count_given_back(std::size_t bytes) noexcept { held_bytes.fetch_sub(bytes); }

std::size_t page_size() {
  static const std::size_t size = std::size_t(sysconf(_SC_PAGESIZE));
  return size;
}

// The sum wraps for values near SIZE_MAX and then gives a result below `value`, which callers with
// unchecked sizes must test for. With 4096-byte pages, 5000 becomes 9095 / 4096 * 4096 = 8192.
std::size_t round_up(std::size_t value, std::size_t unit) {
  return (value + unit - 1) / unit * unit;
}

// Allocation, zeroing, shrinking and release all ask this one question, so a block can't be mapped
// and then given to operator delete. Sanitizer builds answer false for any size, which keeps the
// blocks on the heap.
bool mapped(std::size_t bytes) {
#ifdef QVX_HEAP_BLOCKS_ONLY
  (void)bytes;
  return false;
#else
  return bytes >= kMappedBlockBytes;
#endif
}

// Maps `bytes` (rounded to whole pages) starting on a large-page boundary: maps one large page
// more than needed, then gives back the slack before and after the aligned range.
void *map_aligned(std::size_t bytes) {
  std::size_t length = round_up(bytes, page_size());
  // The first test catches a wrap in round_up, the second keeps the span below from overflowing.
  if (length < bytes || length > SIZE_MAX - kLargePage) return nullptr;
  // mmap returns a page-aligned address, so the next large-page boundary is at most a large page
  // less one page away. For 4 MiB with 4 KiB pages the span is 6 MiB − 4 KiB; a region starting 4
  // KiB past a boundary gives back 2 MiB − 4 KiB in front and has no tail.
  std::size_t span = length + kLargePage - page_size();
  void *region = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<std::uintptr_t>(region);
  std::uintptr_t aligned = round_up(start, kLargePage);
  if (aligned > start) munmap(region, aligned - start);
  std::size_t tail = span - (aligned - start) - length;
  if (tail > 0) munmap(reinterpret_cast<void *>(aligned + length), tail);
  auto *block = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
  // Only whole large pages can be large; the system keeps the last part in small pages.
  std::size_t whole = length / kLargePage * kLargePage;
  // This is only advice, so its result is ignored: if it is refused, the block still works in
  // small pages.
  if (whole > 0) madvise(block, whole, MADV_HUGEPAGE);
#endif
  return block;
}

// A block of `bytes` bytes (at least 1) as the system gives it, or null when it cannot be had.
// Mapped blocks read as zero.
void *allocate_block(std::size_t bytes) noexcept {
  if (bytes == 0) bytes = 1;
  void *block = mapped(bytes) ? map_aligned(bytes) : ::operator new(bytes, std::nothrow);
  if (block != nullptr) count_taken(bytes);
  return block;
}

void release_block(void *block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes == 0) bytes = 1;
  count_given_back(bytes);
  if (mapped(bytes)) {
    munmap(block, round_up(bytes, page_size()));
  } else {
    ::operator delete(block);
  }
}

}  // namespace

PixelMemoryUse pixel_memory_use() noexcept { return {held_bytes.load(), peak_bytes.load()}; }

void reset_pixel_memory_peak() noexcept { peak_bytes.store(held_bytes.load()); }

std::shared_ptr<std::uint8_t[]> allocate_pixel_memory(std::size_t bytes, bool zeroed) {
  if (bytes == 0) bytes = 1;
  auto *block = static_cast<std::uint8_t *>(allocate_block(bytes));
  if (block == nullptr) return nullptr;
  // Mapped blocks are zero already, and filling them would only touch all their pages early.
  if (zeroed && !mapped(bytes)) std::fill(block, block + bytes, std::uint8_t(0));
  try {
    return std::shared_ptr<std::uint8_t[]>(block,
                                           [bytes](std::uint8_t *b) { release_block(b, bytes); });
  } catch (const std::bad_alloc &) {
    return nullptr;  // the pointer's constructor has given the block back
  }
}

EncodedBytes::EncodedBytes(std::initializer_list<std::uint8_t> bytes) {
  append(bytes.begin(), bytes.size());
}

EncodedBytes::EncodedBytes(EncodedBytes &&other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.size_ = other.capacity_ = 0;
}

EncodedBytes &EncodedBytes::operator=(EncodedBytes &&other) noexcept {
  if (this != &other) {
    // Clearing first leaves this object null and zero, so the swaps hand exactly that empty state
    // to `other`.
    clear();
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  return *this;
}

EncodedBytes::~EncodedBytes() { clear(); }

void EncodedBytes::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  if (grow_mapping(capacity)) return;
  auto *block = static_cast<std::uint8_t *>(allocate_block(capacity));
  if (block == nullptr) throw std::bad_alloc();
  if (size_ > 0) std::memcpy(block, data_, size_);
  release_block(data_, capacity_);
  data_ = block;
  capacity_ = capacity;
}

// A mapped block grows by remapping its pages, in place or moved by the system without a copy,
// so the bytes are never held twice; false when the block is not mapped or cannot grow so.
bool EncodedBytes::grow_mapping(std::size_t capacity) noexcept {
#ifdef QVX_HEAP_BLOCKS_ONLY
  (void)capacity;
  return false;
#else
  if (data_ == nullptr || !mapped(capacity_) || !mapped(capacity)) return false;
  const std::size_t held = round_up(capacity_, page_size());
  const std::size_t wanted = round_up(capacity, page_size());
  if (wanted < capacity) return false;
  void *moved = mremap(data_, held, wanted, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return false;
  count_taken(capacity - capacity_);
  data_ = static_cast<std::uint8_t *>(moved);
  capacity_ = capacity;
  return true;
#endif
}

void EncodedBytes::grow_for(std::size_t size) {
  if (size <= capacity_) return;
  // Doubling keeps many small appends from copying the data each time. A capacity of 100 asked for
  // 120 goes to 200, and a first append of 10 bytes takes 64.
  std::size_t doubled = capacity_ > SIZE_MAX / 2 ? SIZE_MAX : capacity_ * 2;
  reserve(std::max({size, doubled, std::size_t(64)}));
}

void EncodedBytes::resize(std::size_t size) {
  if (size > size_) {
    grow_for(size);
    // Needed even within the capacity, since bytes cut off by an earlier shrink are still there.
    // Shrinking changes only size_.
    std::memset(data_ + size_, 0, size - size_);
  }
  size_ = size;
}

// `bytes` must not point into this buffer, because grow_for may release the old block before the
// copy.
void EncodedBytes::append(const void *bytes, std::size_t length) {
  if (length == 0) return;
  if (length > SIZE_MAX - size_) throw std::bad_alloc();
  grow_for(size_ + length);
  std::memcpy(data_ + size_, bytes, length);
  size_ += length;
}

void EncodedBytes::shrink_to_fit() noexcept {
  if (capacity_ - size_ <= size_ / 4) return;
  if (size_ == 0) {
    clear();
    return;
  }
  if (mapped(capacity_) && mapped(size_)) {
    const std::size_t kept = round_up(size_, page_size());
    const std::size_t held = round_up(capacity_, page_size());
    if (held > kept) munmap(data_ + kept, held - kept);
    count_given_back(capacity_ - size_);
    capacity_ = size_;  // released later as a block of this size: the same pages
    return;
  }
  auto *block = static_cast<std::uint8_t *>(allocate_block(size_));
  if (block == nullptr) return;
  std::memcpy(block, data_, size_);
  release_block(data_, capacity_);
  data_ = block;
  capacity_ = size_;
}

void EncodedBytes::clear() noexcept {
  release_block(data_, capacity_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

bool EncodedBytes::operator==(const EncodedBytes &other) const noexcept {
  // The size test before memcmp keeps null data pointers of empty objects away from it.
  return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_) == 0);
}

}  // namespace imaging

// Scratch memory for drawing: arrays that a draw takes before it touches the destination and
// gives back when it ends. Every one is asked of fault site "imaging.surface" first and is
// refused above a fixed size, so a request that cannot fit in a 32-bit process fails cleanly
// instead of throwing or overflowing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "fault/fault.h"

namespace imaging::raster {

// The most bytes one scratch array may take.
constexpr std::int64_t kMaxScratchBytes = std::int64_t(256) << 20;

template <class T>
class Scratch {
 public:
  // Takes `count` zeroed elements; false (and nothing taken) when refused.
  bool take(std::int64_t count) {
    if (count < 0 || count > kMaxScratchBytes / std::int64_t(sizeof(T))) return false;
    if (qvx_fault_hit("imaging.surface")) return false;
    data_.reset(new (std::nothrow) T[std::size_t(count == 0 ? 1 : count)]());
    size_ = data_ ? count : 0;
    return data_ != nullptr;
  }
  T *get() const { return data_.get(); }
  T &operator[](std::int64_t i) const { return data_[std::size_t(i)]; }
  std::int64_t size() const { return size_; }

 private:
  std::unique_ptr<T[]> data_;
  std::int64_t size_ = 0;
};

}  // namespace imaging::raster

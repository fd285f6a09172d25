// Retained<T>: one owned reference on an object, released when the holder goes. Adopting and
// retaining are spelled out so that the owner of every reference is visible at the call site.
#pragma once

#include <utility>

#include "objc/runtime.h"

namespace objc {

template <class T = objc_object>
class Retained {
 public:
  Retained() = default;
  static Retained adopt(T *object) { return Retained(object); }  // takes over a +1 reference
  static Retained retain(T *object) {                            // adds a reference
    if (object != nullptr) objc_retain(reinterpret_cast<id>(object));
    return Retained(object);
  }
  Retained(Retained &&other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Retained &operator=(Retained &&other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  Retained(const Retained &) = delete;
  Retained &operator=(const Retained &) = delete;
  ~Retained() { reset(nullptr); }

  T *get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Hands the reference to the caller, who now owns it.
  T *leak() { return std::exchange(object_, nullptr); }
  void reset(T *adopted = nullptr) {
    T *old = std::exchange(object_, adopted);
    if (old != nullptr) objc_release(reinterpret_cast<id>(old));
  }

 private:
  explicit Retained(T *object) : object_(object) {}
  T *object_ = nullptr;
};

}  // namespace objc

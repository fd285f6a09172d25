// HostRef<T>: one host reference on a host object, picture, graphics or string, given back
// (REALUnlockObject, or REALUnlockString for a string) when the holder goes. Like
// objc::Retained, taking over a reference and handing it on are spelled out at the call site.
#pragma once

#include <type_traits>
#include <utility>

#include "family/host_entries.h"

namespace rb {

template <class T>
class HostRef {
 public:
  HostRef() = default;
  static HostRef adopt(T object) { return HostRef(object); }  // takes over one reference
  HostRef(HostRef &&other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  HostRef &operator=(HostRef &&other) noexcept {
    if (this != &other) reset(std::exchange(other.object_, nullptr));
    return *this;
  }
  HostRef(const HostRef &) = delete;
  HostRef &operator=(const HostRef &) = delete;
  ~HostRef() { reset(); }

  T get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Hands the reference to the caller (or to the host, as a row's result).
  T leak() { return std::exchange(object_, nullptr); }
  void reset(T adopted = nullptr) {
    T old = std::exchange(object_, adopted);
    if (old != nullptr) Unlock(old);
  }

 private:
  explicit HostRef(T object) : object_(object) {}
  static void Unlock(T object) {
    if constexpr (std::is_same_v<T, REALstring>) {
      REALUnlockString(object);
    } else {
      REALUnlockObject(reinterpret_cast<REALobject>(object));
    }
  }
  T object_ = nullptr;
};

using HostObject = HostRef<REALobject>;
using HostPicture = HostRef<REALpicture>;
using HostGraphics = HostRef<REALgraphics>;
using HostString = HostRef<REALstring>;

}  // namespace rb

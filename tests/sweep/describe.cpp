/*
 * Turns the result of a driven call into an Outcome: a text, plus a flag saying whether the answer
 * is neutral. Host values are told apart by their variant alternative, Cocoa objects by class.
 * Contents go in as sizes and hashes and never as pointers, so equal results from separate runs
 * compare equal.
 */
#include "describe.hpp"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "Foundation/NSGeometry.h"
#include "host/pictures.hpp"
#include "objc/send.hpp"

namespace sweep {
namespace {

std::string Hash(std::string_view bytes) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  // The cast keeps a byte of 0x80 or above from being sign-extended where char is signed, which
  // would flip the upper bits of the hash. With no bytes the result is the starting value,
  // #811c9dc5.
  for (char c : bytes) h = (h ^ std::uint8_t(c)) * 16777619u;
  char text[16];
  std::snprintf(text, sizeof text, "#%08x", h);
  return text;
}

std::string Number(double value) {
  char text[32];
  // Nine significant digits tell any two different floats apart, so 100.1f reads 100.099998;
  // doubles that differ only further on read the same.
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

bool IsKind(id object, const char *class_name) {
  return objc::send<BOOL>(object, objc::sel<"isKindOfClass:">(), objc_getClass(class_name)) != NO;
}

}  // namespace

Outcome DescribeHostValue(const host::Value &value) {
  struct Teller {
    Outcome operator()(std::monostate) const { return {"nil", true}; }
    Outcome operator()(int32_t v) const { return {std::to_string(v), v == 0}; }
    Outcome operator()(double v) const { return {Number(v), v == 0}; }
    Outcome operator()(bool v) const { return {v ? "true" : "false", !v}; }
    Outcome operator()(const host::String &s) const {
      if (!s) return {"nil", true};
      // An empty string is neutral like nil but has its own text, "string of 0 bytes #811c9dc5",
      // so the two do not compare equal.
      return {"string of " + std::to_string(s.bytes().size()) + " bytes " + Hash(s.bytes()),
              s.bytes().empty()};
    }
    Outcome operator()(const host::Object &o) const {
      if (!o) return {"nil", true};
      return {o.class_name(), false};
    }
    Outcome operator()(const host::Array &a) const {
      if (!a) return {"nil", true};
      return {"array of " + std::to_string(a.size()), a.size() == 0};
    }
    Outcome operator()(REALpicture p) const {
      if (p == nullptr) return {"nil", true};
      // A picture whose rows cannot be had is still a real answer, told without its size.
      std::optional<host::PictureRows> rows = host::picture_rows(p);
      if (!rows) return {"picture", false};
      return {"picture " + std::to_string(rows->width) + "x" + std::to_string(rows->height), false};
    }
    Outcome operator()(REALfolderItem f) const {
      return {f == nullptr ? "nil" : "folder item", f == nullptr};
    }
  };
  return std::visit(Teller{}, value);
}

Outcome DescribeCocoaObject(id object) {
  if (object == nullptr) return {"nil", true};
  // This is the object's actual class, while the branches below also accept subclasses.
  std::string text = class_getName(object_getClass(object));
  if (IsKind(object, "NSData")) {
    const auto *bytes =
        static_cast<const char *>(objc::send<const void *>(object, objc::sel<"bytes">()));
    unsigned length = objc::send<unsigned>(object, objc::sel<"length">());
    // A null byte pointer is hashed as an empty view, whatever the length says.
    text += " of " + std::to_string(length) + " bytes " +
            Hash(std::string_view(bytes, bytes != nullptr ? length : 0));
  } else if (IsKind(object, "NSImage")) {
    NSSize size = objc::send<NSSize>(object, objc::sel<"size">());
    text += " " + Number(size.width) + "x" + Number(size.height);
  } else if (IsKind(object, "NSImageRep")) {
    text += " " + std::to_string(objc::send<int>(object, objc::sel<"pixelsWide">())) + "x" +
            std::to_string(objc::send<int>(object, objc::sel<"pixelsHigh">()));
  }
  // Anything but nil counts as a real answer, even data of length 0.
  return {text, false};
}

}  // namespace sweep

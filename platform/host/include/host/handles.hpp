// Owned references to host values for C++ code (tests, host programs): each handle holds one
// reference and gives it back when it goes; copying takes another. A default handle is nil,
// which for strings is the empty string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "host/export.hpp"
#include "rb/plugin_abi.h"

namespace host {

struct ClassInfo;

class HOST_API Object {
 public:
  Object() = default;
  // Takes over a reference the caller holds (a new object, a method's object result).
  static Object adopt(REALobject object);
  // Takes a new reference, leaving the caller's.
  static Object retain(REALobject object);
  Object(const Object &other);
  Object(Object &&other) noexcept;
  Object &operator=(Object other) noexcept;
  ~Object();

  REALobject get() const { return object_; }
  // Hands the reference back to the caller.
  REALobject release();
  explicit operator bool() const { return object_ != nullptr; }

  const ClassInfo &class_info() const;
  const std::string &class_name() const;
  // The instance data, REAL_INSTANCE_DATA_OFFSET bytes into the object.
  unsigned char *data() const;
  int32_t references() const;

 private:
  explicit Object(REALobject object) : object_(object) {}
  REALobject object_ = nullptr;
};

class HOST_API String {
 public:
  String() = default;
  static String adopt(REALstring string);
  static String retain(REALstring string);
  // A new host string holding `text`, stamped UTF-8.
  static String utf8(std::string_view text);
  // A new host string holding the bytes unchanged, stamped `encoding`.
  static String bytes(const void *data, std::size_t size, uint32_t encoding = REAL_ENCODING_NONE);
  // A new host string whose bytes `fill` writes in place: it is given room for `capacity`
  // bytes and answers how many it wrote (the string's length), or a negative number when it
  // failed (nil is answered then). A program reads an input straight into a host string so.
  static String filled(std::size_t capacity,
                       const std::function<std::ptrdiff_t(char *, std::size_t)> &fill,
                       uint32_t encoding = REAL_ENCODING_NONE);
  // A new host string whose bytes are the first `size` bytes of the open regular file `fd`,
  // mapped rather than copied: a page of the file is read in when it is first touched, so a
  // program's memory follows what is read of it. Should the file be cut shorter while the string
  // lives, the part gone reads as zeros and cut_short() says so. Nil when `size` is 0 or the
  // file cannot be mapped (a program reads it then). The string is the file as it was mapped:
  // later writes to the file may show through it, as they would through any mapping.
  static String mapped_file(int fd, std::size_t size, uint32_t encoding = REAL_ENCODING_NONE);
  String(const String &other);
  String(String &&other) noexcept;
  String &operator=(String other) noexcept;
  ~String();

  REALstring get() const { return string_; }
  REALstring release();
  explicit operator bool() const { return string_ != nullptr; }

  // The bytes as stored (empty for nil).
  std::string_view bytes() const;
  // REAL_ENCODING_NONE for nil.
  uint32_t encoding() const;
  // True when the bytes are a mapped file's (mapped_file).
  bool is_mapped_file() const;
  // True when the bytes are a mapped file's (mapped_file) and the file is shorter than they are,
  // or was when they were read (what was gone read as zeros).
  bool cut_short() const;
  // The text as UTF-8, converted from the string's encoding (0xFFFF read as Mac Roman).
  // Throws std::runtime_error when the bytes are not valid in that encoding.
  std::string text() const;
  int32_t references() const;

 private:
  explicit String(REALstring string) : string_(string) {}
  REALstring string_ = nullptr;
};

class HOST_API Array {
 public:
  Array() = default;
  static Array adopt(REALarray array);
  static Array retain(REALarray array);
  Array(const Array &other);
  Array(Array &&other) noexcept;
  Array &operator=(Array other) noexcept;
  ~Array();

  REALarray get() const { return array_; }
  REALarray release();
  explicit operator bool() const { return array_ != nullptr; }

  std::size_t size() const;
  // The element at index (borrowed; nil for a nil element). Throws std::out_of_range.
  REALobject item(std::size_t index) const;
  // The element at index with a reference of its own.
  Object at(std::size_t index) const { return Object::retain(item(index)); }
  int32_t references() const;

 private:
  explicit Array(REALarray array) : array_(array) {}
  REALarray array_ = nullptr;
};

}  // namespace host

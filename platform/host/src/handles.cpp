/*
 * Gives C++ code owning handles for the host's reference-counted objects, strings and arrays. Each
 * handle stands for one reference: adopting takes over a reference the caller already has,
 * retaining or copying adds one, and the destructor gives it back. Moving or calling release()
 * empties the handle, so its reference is not given back twice. Reads go through the host's own
 * tables, with nil or stale handles either refused by a throw or answered with a neutral value,
 * depending on the method.
 */
#include "host/handles.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "internal/arrays.hpp"
#include "internal/mapped_files.hpp"
#include "internal/objects.hpp"
#include "internal/strings.hpp"

namespace host {
namespace {

constexpr uint32_t kUtf8 = 0x08000100;

detail::ObjectHeader &header_or_throw(REALobject object) {
  detail::ObjectHeader *header = detail::live_header(object);
  if (header == nullptr) throw std::logic_error("not a live host object");
  return *header;
}

}  // namespace

Object Object::adopt(REALobject object) { return Object(object); }

Object Object::retain(REALobject object) {
  detail::retain_object(object, "host::Object::retain");
  return Object(object);
}

Object::Object(const Object &other) : object_(other.object_) {
  detail::retain_object(object_, "host::Object copy");
}

Object::Object(Object &&other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

// The parameter is already a copy or a moved-from handle, so swapping is enough: the old reference
// leaves with `other` when it is destroyed. Assigning a handle to itself therefore works, since
// the extra reference is taken before the old one goes.
Object &Object::operator=(Object other) noexcept {
  std::swap(object_, other.object_);
  return *this;
}

Object::~Object() { detail::release_object(object_, "host::Object release"); }

REALobject Object::release() { return std::exchange(object_, nullptr); }

const ClassInfo &Object::class_info() const { return *header_or_throw(object_).cls; }

const std::string &Object::class_name() const { return class_info().name; }

// The header is looked up only for its check, so a dead object throws before its address is used.
unsigned char *Object::data() const {
  header_or_throw(object_);
  return detail::instance_data(object_);
}

// Answers 0 for an object that is no longer live instead of throwing, unlike class_info() and
// data().
int32_t Object::references() const {
  detail::ObjectHeader *header = detail::live_header(object_);
  return header == nullptr ? 0 : header->references;
}

String String::adopt(REALstring string) { return String(string); }

String String::retain(REALstring string) {
  detail::retain_string(string, "host::String::retain");
  return String(string);
}

String String::utf8(std::string_view text) { return bytes(text.data(), text.size(), kUtf8); }

String String::bytes(const void *data, std::size_t size, uint32_t encoding) {
  REALstring string = detail::new_string(data, size, encoding);
  if (string == nullptr) throw std::bad_alloc();
  return String(string);
}

// The text starts one byte into the buffer. With capacity 64 and a fill that returns 5, the length
// becomes 5 and the terminator goes to buffer[5]; a return of 70 is cut to 64, so new_string must
// leave room for a terminator past the capacity. A negative return gives a nil String, and the
// local handle releases the unused allocation, as it does when fill throws.
String String::filled(std::size_t capacity,
                      const std::function<std::ptrdiff_t(char *, std::size_t)> &fill,
                      uint32_t encoding) {
  String string(detail::new_string(nullptr, capacity, encoding));
  if (!string) throw std::bad_alloc();
  char *buffer = string.string_->buffer + 1;
  std::ptrdiff_t written = fill(buffer, capacity);
  if (written < 0) return String();
  std::size_t length = std::min(static_cast<std::size_t>(written), capacity);
  buffer[length] = '\0';
  string.string_->length = static_cast<int32_t>(length);
  return string;
}

// No nil check here, unlike bytes() and filled(): whatever new_mapped_string answers is adopted as
// it is.
String String::mapped_file(int fd, std::size_t size, uint32_t encoding) {
  return String(detail::new_mapped_string(fd, size, encoding));
}

String::String(const String &other) : string_(other.string_) {
  detail::retain_string(string_, "host::String copy");
}

String::String(String &&other) noexcept : string_(std::exchange(other.string_, nullptr)) {}

String &String::operator=(String other) noexcept {
  std::swap(string_, other.string_);
  return *this;
}

String::~String() { detail::release_string(string_, "host::String release"); }

REALstring String::release() { return std::exchange(string_, nullptr); }

std::string_view String::bytes() const { return detail::string_bytes(string_); }

uint32_t String::encoding() const { return detail::string_encoding(string_); }

bool String::is_mapped_file() const { return detail::is_mapped_string(string_); }

bool String::cut_short() const { return detail::mapped_string_cut_short(string_); }

// Throws on bytes that are invalid in their encoding, where the message box passes such bytes on
// unchanged.
std::string String::text() const {
  std::optional<std::string> utf8 = detail::convert_encoding(bytes(), encoding(), kUtf8);
  if (!utf8) throw std::runtime_error("host string bytes are not valid in its encoding");
  return *utf8;
}

int32_t String::references() const { return detail::string_references(string_); }

Array Array::adopt(REALarray array) { return Array(array); }

Array Array::retain(REALarray array) {
  detail::retain_array(array);
  return Array(array);
}

Array::Array(const Array &other) : array_(other.array_) { detail::retain_array(array_); }

Array::Array(Array &&other) noexcept : array_(std::exchange(other.array_, nullptr)) {}

Array &Array::operator=(Array other) noexcept {
  std::swap(array_, other.array_);
  return *this;
}

Array::~Array() { detail::release_array(array_); }

REALarray Array::release() { return std::exchange(array_, nullptr); }

std::size_t Array::size() const { return detail::array_size(array_); }

// The element is lent, not handed over: the array keeps its reference, so wrap the result with
// Object::retain, never adopt. A nil array has size 0, so any index throws.
REALobject Array::item(std::size_t index) const {
  if (index >= size()) throw std::out_of_range("host array index " + std::to_string(index));
  return detail::array_item(array_, index);
}

int32_t Array::references() const { return detail::array_references(array_); }

}  // namespace host

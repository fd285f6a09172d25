// RuntimeRaiseException and RuntimeMsgBox. The real host raises the exception in the calling
// host code once the plug-in function returns; here it waits until the caller takes it. The
// bundle hands over its one reference with the call and never touches the object again: the
// host holds that reference while the exception waits and passes it on to whoever takes it. A
// second exception before then replaces the first (the later raise is the one the calling code
// would see), and the first is released. An entry that gives nothing back and runs out of memory
// raises the host's own OutOfMemoryException the same way.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "internal/classes.hpp"
#include "internal/diagnostics.hpp"
#include "internal/entries.hpp"
#include "internal/exceptions.hpp"
#include "internal/objects.hpp"
#include "internal/strings.hpp"

namespace host::detail {
namespace {

std::mutex state_mutex;
REALobject pending = nullptr;
std::function<void(const std::string &)> msgbox_capture;

// The text of a message as UTF-8; bytes that are not valid in their encoding pass unchanged.
std::string message_text(REALstring text) {
  std::string_view bytes = string_bytes(text);
  std::optional<std::string> utf8 = convert_encoding(bytes, string_encoding(text), 0x08000100);
  return utf8 ? *utf8 : std::string(bytes);
}

// The host's own exception class for memory that ran out, with the Message property every host
// exception has: not registered by any bundle and not listed with the registered classes.
REALpropertyDefinition out_of_memory_properties[] = {
    {.group = "",
     .name = "Message",
     .type = "String",
     .flags = 0,
     .getter = REAL_FIELD_ACCESS,
     .setter = REAL_FIELD_ACCESS,
     .param = 0,
     .reserved = {}},
};

REALclassDefinition out_of_memory_record = [] {
  REALclassDefinition r{};
  r.format = REAL_CLASS_FORMAT;
  r.name = "OutOfMemoryException";
  r.dataSize = sizeof(REALstring);
  r.properties = out_of_memory_properties;
  r.propertyCount = 1;
  return r;
}();

const ClassInfo &out_of_memory_class() {
  static const ClassInfo info = [] {
    Parsed<ClassInfo> read = read_class_record(&out_of_memory_record);
    if (!read) throw std::logic_error(read.error());
    return *read;
  }();
  return info;
}

constexpr std::string_view kOutOfMemory = "out of memory";

void set_pending(REALobject exception) {
  REALobject replaced = nullptr;
  {
    std::lock_guard<std::mutex> lock(state_mutex);
    replaced = std::exchange(pending, exception);
  }
  release_object(replaced, "RuntimeRaiseException");
}

}  // namespace

void raise_out_of_memory() {
  REALobject exception = new_object_unchecked(out_of_memory_class());
  if (exception == nullptr) return warn("out of memory for the OutOfMemoryException itself");
  // Its Message when a string can still be had; an empty one otherwise.
  REALstring message = new_string(kOutOfMemory.data(), kOutOfMemory.size(), 0x08000100);
  std::memcpy(instance_data(exception), &message, sizeof message);
  set_pending(exception);
}

REALobject take_pending_exception() {
  std::lock_guard<std::mutex> lock(state_mutex);
  return std::exchange(pending, nullptr);
}

std::size_t pending_exception_count() {
  std::lock_guard<std::mutex> lock(state_mutex);
  return pending == nullptr ? 0 : 1;
}

void set_msgbox_capture(std::function<void(const std::string &)> capture) {
  std::lock_guard<std::mutex> lock(state_mutex);
  msgbox_capture = std::move(capture);
}

}  // namespace host::detail

namespace host::entries {

void RuntimeRaiseException(REALobject exception) {
  if (exception == nullptr || detail::live_header(exception) == nullptr) {
    detail::warn("RuntimeRaiseException of " + detail::address_text(exception) +
                 ", which is not a live host object: ignored");
    return;
  }
  detail::set_pending(exception);
}

void RuntimeMsgBox(REALstring text) {
  if (text != nullptr && !detail::is_live_string(text)) {
    detail::warn("RuntimeMsgBox of " + detail::address_text(text) +
                 ", which is not a live host string: ignored");
    return;
  }
  std::string message = detail::message_text(text);
  std::function<void(const std::string &)> capture;
  {
    std::lock_guard<std::mutex> lock(detail::state_mutex);
    capture = detail::msgbox_capture;
  }
  if (capture) {
    capture(message);
  } else {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
  }
}

}  // namespace host::entries

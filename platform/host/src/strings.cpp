// Host strings. Word 0 of the record holds the reference count and word 2 a mark that tells
// a live record from a made-up address; both are the host's words of the record.
#include "internal/strings.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "fault/fault.h"
#include "internal/diagnostics.hpp"
#include "internal/entries.hpp"
#include "internal/shortages.hpp"

namespace host::detail {
namespace {

constexpr uint32_t kStringMagic = 0x73585651;  // "QVXs" in memory
// Byte counts beyond this are a bundle's mistake (a negative count read as unsigned).
constexpr std::size_t kMaxStringBytes = std::size_t{1} << 30;

// Guards both tables and the count changes in retain_string and release_string. It is not
// recursive, so code holding it must not call is_live_string or live_string_count.
std::mutex table_mutex;
// Liveness is decided by address in this set, so a made-up or already freed pointer is refused
// without being read.
std::unordered_set<const void *> live_strings;
// How the buffers new_string_over was given are given back, by record.
std::unordered_map<const void *, std::function<void()>> borrowed_buffers;

REALstringRecord *record_of(REALstring string) { return string; }

void warn_not_live(const void *string, const char *entry) {
  warn(std::string(entry) + " of " + address_text(string) +
       ", which is not a live host string: ignored");
}

}  // namespace

// Copies the bytes into a record with one reference, the caller's. Null means too many bytes or no
// memory, and only the latter is noted as a shortage. Null bytes with a size above 0 give a
// zero-filled string.
REALstring new_string(const void *bytes, std::size_t size, uint32_t encoding) {
  if (size > kMaxStringBytes) return nullptr;
  if (qvx_fault_hit("host.string.alloc")) {
    note_shortage("a host string");
    return nullptr;
  }
  auto *record = static_cast<REALstringRecord *>(std::calloc(1, sizeof(REALstringRecord)));
  // One spare byte before the text and a zero after it: "abc" takes 5 bytes, with the text at 1 to
  // 3.
  char *buffer = static_cast<char *>(std::calloc(size + 2, 1));
  if (record == nullptr || buffer == nullptr) {
    std::free(record);
    std::free(buffer);
    note_shortage("a host string");
    return nullptr;
  }
  if (size > 0 && bytes != nullptr) std::memcpy(buffer + 1, bytes, size);
  *record = REALstringRecord{1, buffer, kStringMagic, static_cast<int32_t>(size), encoding};
  std::lock_guard<std::mutex> lock(table_mutex);
  live_strings.insert(record);
  return record;
}

// Wraps the buffer without copying, so its text must start at buffer + 1, where string_bytes
// reads. give_back runs when the last reference goes; after a null return it has not been called
// and the buffer is still the caller's.
REALstring new_string_over(char *buffer, std::size_t size, uint32_t encoding,
                           std::function<void()> give_back) {
  if (size > kMaxStringBytes || qvx_fault_hit("host.string.alloc")) return nullptr;
  auto *record = static_cast<REALstringRecord *>(std::calloc(1, sizeof(REALstringRecord)));
  if (record == nullptr) return nullptr;
  *record = REALstringRecord{1, buffer, kStringMagic, static_cast<int32_t>(size), encoding};
  std::lock_guard<std::mutex> lock(table_mutex);
  try {
    borrowed_buffers.emplace(record, std::move(give_back));
    live_strings.insert(record);
  } catch (const std::bad_alloc &) {
    // Whichever insert threw, no entry may outlive the record; erasing an absent key does nothing.
    borrowed_buffers.erase(record);
    std::free(record);
    return nullptr;
  }
  return record;
}

bool is_live_string(const void *string) {
  std::lock_guard<std::mutex> lock(table_mutex);
  return live_strings.count(string) != 0;
}

void retain_string(REALstring string, const char *entry) {
  if (string == nullptr) return;
  std::lock_guard<std::mutex> lock(table_mutex);
  if (live_strings.count(string) == 0) return warn_not_live(string, entry);
  ++record_of(string)->word0;
}

void release_string(REALstring string, const char *entry) {
  if (string == nullptr) return;
  // Moved out under the lock but called after it: a give_back that releases another host string
  // would otherwise lock table_mutex twice.
  std::function<void()> give_back;
  {
    std::lock_guard<std::mutex> lock(table_mutex);
    if (live_strings.count(string) == 0) return warn_not_live(string, entry);
    // With 2 references the count becomes 1 and the string stays; with 1 it becomes 0 and the
    // teardown follows.
    if (--record_of(string)->word0 > 0) return;
    // Must come before the record is freed: calloc may hand the same address to a new string,
    // whose entry a later erase would remove.
    live_strings.erase(string);
    if (auto borrowed = borrowed_buffers.find(string); borrowed != borrowed_buffers.end()) {
      give_back = std::move(borrowed->second);
      borrowed_buffers.erase(borrowed);
    }
  }
  string->word2 = 0;
  if (give_back) {
    give_back();
  } else {
    std::free(string->buffer);
  }
  std::free(string);
}

int32_t string_references(REALstring string) {
  return string == nullptr ? 0 : static_cast<int32_t>(string->word0);
}

// The view points into the string's own buffer and is valid only while the string lives. Its end
// comes from the length, so zero bytes inside the text are kept.
std::string_view string_bytes(REALstring string) {
  if (string == nullptr) return {};
  return std::string_view(string->buffer + 1, static_cast<std::size_t>(string->length));
}

uint32_t string_encoding(REALstring string) {
  return string == nullptr ? REAL_ENCODING_NONE : string->encoding;
}

std::size_t live_string_count() {
  std::lock_guard<std::mutex> lock(table_mutex);
  return live_strings.size();
}

}  // namespace host::detail

namespace host::entries {

// New strings are bytes without a text encoding (REAL_ENCODING_NONE) until stamped.
REALstring REALBuildString(const char *bytes, int32_t byte_count) {
  // A null pointer with a count of 0 passes and makes an empty string. A count of -1 is refused
  // before the cast below would make it a huge size.
  if (byte_count < 0 || (bytes == nullptr && byte_count > 0)) {
    detail::warn("REALBuildString of " + std::to_string(byte_count) + " bytes at " +
                 detail::address_text(bytes) + ": no string made");
    return nullptr;
  }
  return detail::new_string(bytes, static_cast<std::size_t>(byte_count), REAL_ENCODING_NONE);
}

void REALSetStringEncoding(REALstring string, uint32_t encoding) {
  if (string == nullptr) return;
  if (!detail::is_live_string(string)) {
    detail::warn("REALSetStringEncoding of " + detail::address_text(string) +
                 ", which is not a live host string: ignored");
    return;
  }
  string->encoding = encoding;
}

// The result is a new string with its own reference; the source is neither changed nor released.
// An encoding iconv_name does not know, or invalid input, gives null without a warning.
REALstring REALConvertString(REALstring string, uint32_t encoding) {
  if (string == nullptr) return nullptr;
  if (!detail::is_live_string(string)) {
    detail::warn("REALConvertString of " + detail::address_text(string) +
                 ", which is not a live host string: no string made");
    return nullptr;
  }
  std::optional<std::string> converted =
      detail::convert_encoding(detail::string_bytes(string), string->encoding, encoding);
  if (!converted) return nullptr;
  return detail::new_string(converted->data(), converted->size(), encoding);
}

void REALUnlockString(REALstring string) { detail::release_string(string, "REALUnlockString"); }

}  // namespace host::entries

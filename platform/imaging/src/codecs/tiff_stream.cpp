#include "codecs/tiff_stream.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "codecs/byte_io.hpp"

namespace imaging::codec {

namespace {

// The largest single allocation libtiff may make for one strip, tile or tag.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t(256) << 20;

TiffMemory &memory_of(thandle_t handle) { return *static_cast<TiffMemory *>(handle); }

tmsize_t read_proc(thandle_t handle, void *into, tmsize_t length) {
  TiffMemory &m = memory_of(handle);
  const std::uint64_t size = m.out != nullptr ? m.out->size() : m.size;
  const std::uint8_t *data = m.out != nullptr ? m.out->data() : m.data;
  if (length > 0 && (m.position >= size || std::uint64_t(length) > size - m.position))
    m.read_past_end = true;
  if (length <= 0 || m.position >= size) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(length), size - m.position);
  std::memcpy(into, data + m.position, std::size_t(n));
  m.position += n;
  return tmsize_t(n);
}

// Grows the file to `end` bytes (zeros fill a gap left by a seek past the end); false when
// memory runs out, which libtiff then reports as a write error.
bool grow_to(EncodedBytes &out, std::uint64_t end) noexcept {
  try {
    if (end > out.size()) out.resize(std::size_t(end));
    return true;
  } catch (...) {
    return false;
  }
}

tmsize_t write_proc(thandle_t handle, void *from, tmsize_t length) {
  TiffMemory &m = memory_of(handle);
  if (m.out == nullptr || length < 0) return -1;
  const std::uint64_t end = m.position + std::uint64_t(length);
  if (end > std::uint64_t(SIZE_MAX / 2)) return -1;
  if (m.position == m.out->size()) {
    // at the end: one copy (growing first would zero what the copy then overwrites)
    if (!append_bytes(*m.out, from, std::size_t(length))) return -1;
  } else {
    if (!grow_to(*m.out, end)) return -1;
    std::memcpy(m.out->data() + m.position, from, std::size_t(length));
  }
  m.position = end;
  return length;
}

toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  TiffMemory &m = memory_of(handle);
  const std::uint64_t size = m.out != nullptr ? m.out->size() : m.size;
  std::uint64_t base = whence == SEEK_CUR ? m.position : whence == SEEK_END ? size : 0;
  m.position = base + offset;  // past the end is allowed; a write there fills the gap
  return m.position;
}

int close_proc(thandle_t) { return 0; }

toff_t size_proc(thandle_t handle) {
  TiffMemory &m = memory_of(handle);
  return m.out != nullptr ? m.out->size() : m.size;
}

int keep_first_error(TIFF *, void *user, const char *module, const char *format, va_list args) {
  auto *m = static_cast<TiffMemory *>(user);
  if (m->failed) return 1;
  m->failed = true;
  char text[300];
  std::vsnprintf(text, sizeof text, format, args);
  try {  // called from libtiff's C frames: nothing may be thrown through them
    m->first_error =
        module != nullptr && *module != '\0' ? std::string(module) + ": " + text : text;
  } catch (...) {
    m->first_error.clear();
  }
  return 1;  // handled: libtiff prints nothing
}

int ignore_warning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

// Messages that libtiff raises without a handle go to the process-wide handlers; the pixel
// engine is libtiff's only user in the process, so those are silenced once.
void silence_global_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

}  // namespace

TiffHandle open_tiff(TiffMemory &memory, const char *mode) {
  silence_global_handlers();
  TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, keep_first_error, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options, ignore_warning, nullptr);
  // "m": no memory mapping, so libtiff never writes into the caller's buffer.
  const std::string flags = std::string(mode) + "m";
  TIFF *tiff = TIFFClientOpenExt("memory", flags.c_str(), &memory, read_proc, write_proc, seek_proc,
                                 close_proc, size_proc, nullptr, nullptr, options);
  TIFFOpenOptionsFree(options);
  return TiffHandle(tiff);
}

}  // namespace imaging::codec

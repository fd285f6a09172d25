// A file's bytes mapped rather than read: a page of the file comes in when it is first touched,
// so memory follows what a decoder reads of it, not the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace imaging {

struct MappingGuard;

class MappedFile {
 public:
  // The first `size` bytes of the open regular file `fd`, with a byte before them and a zero
  // byte after them (so that they can stand as text in a record that wants both). Null when
  // `size` is 0, the file cannot be mapped (fault site "imaging.file.map") or too many files
  // are mapped at once: the caller reads it then. A file cut shorter while mapped would end the
  // process with SIGBUS at the first touch of a page past its new end; a handler of that signal
  // puts zeros there instead and marks the mapping cut short, so that the caller can say so.
  static std::shared_ptr<MappedFile> map(int fd, std::size_t size);
  ~MappedFile();
  MappedFile(const MappedFile &) = delete;
  MappedFile &operator=(const MappedFile &) = delete;

  const std::uint8_t *data() const { return data_; }
  char *text() const { return reinterpret_cast<char *>(data_); }
  std::size_t size() const { return size_; }
  // True when the file is now shorter than the mapping, or was when a page of it was first
  // touched (that page and the rest read as zeros).
  bool cut_short() const;

 private:
  MappedFile() = default;
  void *region_ = nullptr;
  std::size_t span_ = 0;
  std::uint8_t *data_ = nullptr;
  std::size_t size_ = 0;
  MappingGuard *guard_ = nullptr;
};

}  // namespace imaging

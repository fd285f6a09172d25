// Host strings over a mapped file (imaging::MappedFile): the record's buffer is the byte before
// the mapped bytes, and the mapping goes with the string's last reference.
#include "internal/mapped_files.hpp"

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "imaging/mapped_file.hpp"
#include "internal/strings.hpp"

namespace host::detail {
namespace {

std::mutex files_mutex;
// The mapping behind each live mapped string, by the address of its bytes.
std::unordered_map<const void *, std::shared_ptr<imaging::MappedFile>> files;

void forget(const void *bytes) {
  std::shared_ptr<imaging::MappedFile> gone;  // unmapped once the lock is given back
  std::lock_guard<std::mutex> lock(files_mutex);
  auto found = files.find(bytes);
  if (found == files.end()) return;
  gone = std::move(found->second);
  files.erase(found);
}

}  // namespace

REALstring new_mapped_string(int fd, std::size_t size, uint32_t encoding) {
  std::shared_ptr<imaging::MappedFile> file = imaging::MappedFile::map(fd, size);
  if (file == nullptr) return nullptr;
  const void *bytes = file->data();
  try {
    std::lock_guard<std::mutex> lock(files_mutex);
    files.emplace(bytes, file);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  REALstring string = new_string_over(file->text() - 1, size, encoding, [bytes] { forget(bytes); });
  if (string == nullptr) forget(bytes);
  return string;
}

bool is_mapped_string(REALstring string) {
  if (string == nullptr) return false;
  std::lock_guard<std::mutex> lock(files_mutex);
  return files.count(string_bytes(string).data()) != 0;
}

bool mapped_string_cut_short(REALstring string) {
  if (string == nullptr) return false;
  std::lock_guard<std::mutex> lock(files_mutex);
  auto found = files.find(string_bytes(string).data());
  return found != files.end() && found->second->cut_short();
}

}  // namespace host::detail

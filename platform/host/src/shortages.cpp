/*
 * Keeps the first shortage noted by whichever thread, under one lock; later notes are dropped
 * until take_shortage hands it over and clears it.
 */
#include "internal/shortages.hpp"

#include <mutex>
#include <utility>

namespace host::detail {
namespace {

std::mutex shortage_mutex;
std::optional<std::string> first_shortage;

}  // namespace

void note_shortage(const char *what) {
  std::lock_guard<std::mutex> lock(shortage_mutex);
  if (!first_shortage) first_shortage = what;
}

std::optional<std::string> take_shortage() {
  std::lock_guard<std::mutex> lock(shortage_mutex);
  return std::exchange(first_shortage, std::nullopt);
}

}  // namespace host::detail

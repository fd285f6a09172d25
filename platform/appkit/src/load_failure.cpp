/*
 * Keeps the reason of the latest load failure separately for each thread, so a caller reads it on
 * the thread that ran the load, and gives C callers access to it and to the load limits.
 */
#include "AppKit/LoadFailure.hpp"

#include "AppKit/ResourceLoading.hpp"

namespace appkit {
namespace {

thread_local std::string last_failure;

}  // namespace

std::string LastLoadFailure() { return last_failure; }

void SetLastLoadFailure(std::string reason) { last_failure = std::move(reason); }

}  // namespace appkit

extern "C" {

__attribute__((visibility("default"))) const char *QVXLastImageLoadFailure(void) {
  // The pointer holds until this thread records another reason or ends; copy the text to keep it
  // longer.
  return appkit::last_failure.c_str();
}

__attribute__((visibility("default"))) void QVXSetImageLoadLimits(long timeout_ms,
                                                                  unsigned long long max_bytes) {
  appkit::LoadLimits limits = appkit::CurrentLoadLimits();
  if (timeout_ms > 0) limits.timeout_ms = timeout_ms;
  if (max_bytes > 0) limits.max_bytes = static_cast<std::size_t>(max_bytes);
  appkit::SetLoadLimits(limits);
}
}

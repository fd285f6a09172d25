/*
 * Runs the work between a pool's push and pop, catching std::exception before the pop so it cannot
 * skip it.
 */
#include "image_scope.hpp"

#include <exception>

#include "objc/runtime.h"

namespace qvx {

std::string run_in_image_scope(const std::function<std::string()> &work) {
  void *pool = objc_autoreleasePoolPush();
  std::string reason;
  try {
    reason = work();
  } catch (const std::exception &e) {
    reason = e.what();
  }
  objc_autoreleasePoolPop(pool);
  return reason;
}

}  // namespace qvx

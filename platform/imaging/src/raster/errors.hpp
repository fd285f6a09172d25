// The one-line failure of the raster entry points: the reason into the caller's Error, if any.
#pragma once

#include "imaging/bitmap.hpp"

namespace imaging::raster {

inline bool fail(Error *error, const char *why) {
  if (error != nullptr) error->message = why;
  return false;
}

}  // namespace imaging::raster

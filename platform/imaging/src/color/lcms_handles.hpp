// Owning handles for lcms2's profiles and transforms, and the one context every call uses.
#pragma once

#include <lcms2.h>

#include <memory>

namespace imaging::color {

struct ProfileCloser {
  void operator()(void *profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
  void operator()(void *transform) const { cmsDeleteTransform(transform); }
};

using ProfileHandle = std::unique_ptr<void, ProfileCloser>;
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

// An lcms2 context whose error handler keeps quiet: a hostile profile's errors are answered by
// the null results the callers check, not by messages on the process's output.
cmsContext QuietContext();

}  // namespace imaging::color

// Whether the plug-in's rows that an image test needs still answer their neutral results
// (false, nil, 0, the empty string) while their work is being built. The probes call the rows
// in this process, on the real bundles, for kProbeImage, so a skipped test names the row that
// blocks it; a tool fault never makes a test skip. Each probe is run once per process.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tooltest {

// An opaque 32 x 32 RGB PNG without a resolution chunk: 32 x 32 points.
constexpr const char *kProbeImage = "png/basn2c08.png";

// "initWithData(data as string) as boolean" answered false for kProbeImage.
std::string LoadingBlocked();
// The rows "qvx info" reads: the image's representation count and list, and each
// representation's attributes.
std::string InfoBlocked();
// The image's own "width as double" and "height as double", its point size.
std::string PointSizeBlocked();
// The representation row "qvx convert" uses for an output extension ("png", "jpg", "tif",
// "gif", "bmp").
std::string EncodingBlocked(const std::string &extension);
// The transform rows: "scale" (two arguments), "fade", "options" (five arguments).
std::string TransformBlocked(const std::string &kind);

}  // namespace tooltest

// Skips the test, printing why, when a probe names a blocking row.
#define SKIP_IF_BLOCKED(probe)                             \
  do {                                                     \
    if (std::string blocked = (probe); !blocked.empty()) { \
      GTEST_SKIP() << blocked;                             \
    }                                                      \
  } while (0)

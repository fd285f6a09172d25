// The size "qvx convert --size" asks the plug-in to draw: the box of the command line fitted to
// the source's size in points by the rule asked for, then rounded to whole pixels, so that no
// row or column of the output is partly covered and the output states one resolution for both
// axes (one pixel a point, as the plug-in's scaled images are drawn).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "convert_options.hpp"

namespace qvx {

struct WholeSize {
  int64_t wide = 0;
  int64_t high = 0;
};

// The output's size for a source of `source` points; nullopt when the image is to keep its
// own size (--no-enlarge and a source that already fits).
std::optional<WholeSize> fitted_size(const ScaleRequest &source, const SizeBox &box, SizeRule rule,
                                     bool enlarge);

// "output 9000 × 9000 is over the limit" when the plug-in's stand-in could not hold the
// output's pixels, else empty.
std::string output_size_problem(const WholeSize &size);

}  // namespace qvx

// Scaling, fading and flipping an image for "qvx convert", through the plug-in's
// imageByScalingToSize and imageByFadingToFraction rows: each makes a new NSImageQVX object.
#pragma once

#include "convert_options.hpp"
#include "host/handles.hpp"
#include "row_calls.hpp"

namespace qvx {

// The image itself when nothing is asked; else the new object the row answers, or the reason
// there is none ("could not scale" when the row answers nil).
Outcome<host::Object> transform_image(const host::Object &image, const TransformRequest &request);

}  // namespace qvx

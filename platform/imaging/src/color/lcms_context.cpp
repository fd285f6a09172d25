// The lcms2 context of the colour code.
#include "color/lcms_handles.hpp"

namespace imaging::color {
namespace {

void IgnoreError(cmsContext, cmsUInt32Number, const char *) {}

cmsContext MakeContext() {
  cmsContext context = cmsCreateContext(nullptr, nullptr);
  if (context != nullptr) cmsSetLogErrorHandlerTHR(context, IgnoreError);
  return context;
}

}  // namespace

cmsContext QuietContext() {
  static const cmsContext context = MakeContext();  // kept for the process
  return context;
}

}  // namespace imaging::color

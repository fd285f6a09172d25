// Any bytes through "initWithData(data as string) as boolean" of a new NSImageQVX, as a host
// program hands them over: the sibling bundle and the plug-in loaded once from this build's
// lib folder, each input run inside an autorelease pool of its own (as a host application's
// event loop runs each event), and every host object, string and array and every Cocoa object
// that the input made gone again afterwards; anything left alive stops the run.
//
// An image that loads is also asked what qvx info asks (point size, representations and their
// attributes), and, when it is small enough to be quick, for its TIFF data, which makes every
// representation give its full pixels (a JPEG's are decoded only then), for a small scaled
// copy (drawing, which reads a JPEG's DCT-scaled decode) and for its picture with its mask
// (the picture bridge's pixel loops over whatever layout the file gave).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "alive.hpp"
#include "bundle_loading.hpp"
#include "host/host.hpp"
#include "host/pictures.hpp"
#include "image_facts.hpp"
#include "image_loading.hpp"
#include "objc/runtime.h"
#include "row_calls.hpp"

namespace {

// Representations are drawn out whole, and pictures made, up to this many pixels in all.
constexpr std::int64_t kMaxEncodedPixels = std::int64_t(1) << 20;

qvxtest::Alive &Baseline() {
  static qvxtest::Alive baseline;
  return baseline;
}

std::int64_t PixelsOf(const qvx::ImageFacts &facts) {
  std::int64_t pixels = 0;
  for (const qvx::RepresentationFacts &rep : facts.representations) {
    pixels += std::int64_t(rep.pixels_wide) * rep.pixels_high;
  }
  return pixels;
}

void ExerciseImage(std::string_view bytes) {
  qvx::Outcome<host::Object> image =
      qvx::load_image(host::String::bytes(bytes.data(), bytes.size()));
  if (!image) return;
  qvx::Outcome<qvx::ImageFacts> facts = qvx::read_image_facts(*image);
  if (!facts) return;
  if (facts->representations.empty()) {
    std::fprintf(stderr, "image_data_fuzzer: an image loaded without representations\n");
    std::abort();
  }
  if (PixelsOf(*facts) > kMaxEncodedPixels) return;
  qvx::call_row<host::String>(*image, "TIFFRepresentation as String");
  qvx::call_row<host::Object>(*image,
                              "imageByScalingToSize(width as double, height as double) as "
                              "NSImageQVX",
                              19.0, 7.0);
  // Pictures are made at the size in points, which a low resolution makes far larger.
  if (!(facts->width * facts->height <= double(kMaxEncodedPixels))) return;
  qvx::Outcome<REALpicture> picture =
      qvx::call_row<REALpicture>(*image, "CopyPictureWithMask as picture");
  if (picture) host::Picture::adopt(*picture);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (std::string problem = qvx::load_family_bundles(); !problem.empty()) {
    std::fprintf(stderr, "image_data_fuzzer: %s\n", problem.c_str());
    std::exit(1);
  }
  // The first object of either class makes the environment ready; it stays for the process.
  host::Host::instance().make("NSImageRepQVX");
  host::Host::instance().take_exception();
  Baseline() = qvxtest::AliveNow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  void *pool = objc_autoreleasePoolPush();
  ExerciseImage(std::string_view(reinterpret_cast<const char *>(data), size));
  objc_autoreleasePoolPop(pool);
  qvxtest::Alive after = qvxtest::AliveNow();
  if (!(after == Baseline())) {
    std::fprintf(stderr,
                 "image_data_fuzzer: the input left objects alive\nbefore: %s\nafter:  %s\n",
                 Baseline().describe().c_str(), after.describe().c_str());
    std::abort();
  }
  return 0;
}

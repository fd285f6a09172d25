// The transform cache: a few recent transforms, found by the profile's bytes and the layouts.
#include "color/transforms.hpp"

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "color/lcms_handles.hpp"

namespace imaging::color {
namespace {

// Enough for the profiles of the images a program draws at a time; the oldest goes first.
constexpr std::size_t kCachedTransforms = 16;

struct ProfileKey {
  std::uint64_t fnv = 0;
  std::size_t standard = 0;
  std::size_t size = 0;
  bool operator==(const ProfileKey &) const = default;
};

struct Entry {
  ProfileKey profile;
  Format in = 0, out = 0;
  TransformRef transform;  // null: no conversion needed (or none possible)
  bool usable = false;     // lcms2 could build the transform (or knew it was the identity)
};

struct Cache {
  std::mutex lock;
  std::vector<Entry> entries;  // most recent last
};

Cache &TheCache() {
  static Cache *cache = new Cache();  // kept for the process: transforms outlive static teardown
  return *cache;
}

ProfileKey KeyOf(const ColorProfile &profile) {
  ProfileKey key;
  key.fnv = 0xcbf29ce484222325ull;
  for (std::uint8_t byte : profile.bytes) key.fnv = (key.fnv ^ byte) * 0x100000001b3ull;
  key.standard = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char *>(profile.bytes.data()), profile.bytes.size()));
  key.size = profile.bytes.size();
  return key;
}

// True when 8-bit RGB through `transform` comes out within one level of what went in, over a
// lattice of colours that spans the cube: the profile is sRGB as far as drawing can tell.
bool IsIdentity(cmsHTRANSFORM transform) {
  constexpr int kSteps = 9;
  std::vector<std::uint8_t> in, out(kSteps * kSteps * kSteps * 3);
  for (int r = 0; r < kSteps; ++r) {
    for (int g = 0; g < kSteps; ++g) {
      for (int b = 0; b < kSteps; ++b) {
        for (int v : {r, g, b}) in.push_back(std::uint8_t(v * 255 / (kSteps - 1)));
      }
    }
  }
  cmsDoTransform(transform, in.data(), out.data(), cmsUInt32Number(in.size() / 3));
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (std::abs(int(in[i]) - int(out[i])) > 1) return false;
  }
  return true;
}

cmsHTRANSFORM Build(cmsHPROFILE from, cmsHPROFILE to, Format in, Format out) {
  const bool alpha = T_EXTRA(in) != 0 && T_EXTRA(in) == T_EXTRA(out);
  const cmsUInt32Number flags = cmsFLAGS_NOCACHE | (alpha ? cmsFLAGS_COPY_ALPHA : 0);
  return cmsCreateTransformTHR(QuietContext(), from, in, to, out, INTENT_PERCEPTUAL, flags);
}

// Builds the transform: none when none is needed (usable) or lcms2 cannot make one.
Entry Make(const ColorProfile &profile, Format in, Format out) {
  Entry entry{KeyOf(profile), in, out, nullptr, false};
  ProfileHandle from(cmsOpenProfileFromMemTHR(QuietContext(), profile.bytes.data(),
                                              cmsUInt32Number(profile.bytes.size())));
  ProfileHandle srgb(cmsCreate_sRGBProfileTHR(QuietContext()));
  if (!from || !srgb) return entry;
  if (profile.space == ColorModel::RGB) {
    TransformHandle probe(Build(from.get(), srgb.get(), TYPE_RGB_8, TYPE_RGB_8));
    if (!probe) return entry;
    entry.usable = true;
    if (IsIdentity(probe.get())) return entry;
  }
  TransformHandle made(Build(from.get(), srgb.get(), in, out));
  if (!made) return entry;
  try {
    entry.transform = std::make_shared<const Transform>(made.get());
    made.release();
    entry.usable = true;
  } catch (const std::bad_alloc &) {
    entry.usable = false;
  }
  return entry;
}

// The cache's entry for the conversion, made and kept when there is none.
Entry Lookup(const ColorProfile &profile, Format in, Format out) {
  const ProfileKey key = KeyOf(profile);
  Cache &cache = TheCache();
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
      if (it->profile == key && it->in == in && it->out == out) {
        std::rotate(it, it + 1, cache.entries.end());
        return cache.entries.back();
      }
    }
  }
  // Built outside the lock: two threads may both build a new one; the later entry is a copy.
  Entry made = Make(profile, in, out);
  std::lock_guard<std::mutex> hold(cache.lock);
  try {
    if (cache.entries.size() == kCachedTransforms) cache.entries.erase(cache.entries.begin());
    cache.entries.push_back(made);
  } catch (const std::bad_alloc &) {
  }
  return made;
}

}  // namespace

Transform::~Transform() { cmsDeleteTransform(handle_); }

void Transform::convert(const void *in, void *out, std::uint32_t pixels) const {
  cmsDoTransform(handle_, in, out, pixels);
}

void Transform::convert_rows(const void *in, std::size_t in_stride, void *out,
                             std::size_t out_stride, std::uint32_t pixels,
                             std::uint32_t rows) const {
  cmsDoTransformLineStride(handle_, in, out, pixels, rows, cmsUInt32Number(in_stride),
                           cmsUInt32Number(out_stride), 0, 0);
}

TransformRef to_srgb(const ColorProfile &profile, Format in, Format out) {
  return Lookup(profile, in, out).transform;
}

bool converts_to_srgb(const ColorProfile &profile) {
  const Format in = profile.space == ColorModel::Gray   ? TYPE_GRAY_8
                    : profile.space == ColorModel::CMYK ? TYPE_CMYK_8
                                                        : TYPE_RGB_8;
  return Lookup(profile, in, TYPE_RGB_8).usable;
}

TransformRef surface_to_srgb(const ColorProfile &profile, PixelOrder order) {
  // Memory order A, R, G, B, or B, G, R, A for the host-order 0xAARRGGBB words.
  const bool argb = order == PixelOrder::ARGB;
  const Format rgb = argb ? TYPE_ARGB_8 : TYPE_BGRA_8;
  switch (profile.space) {
    case ColorModel::RGB:
      return to_srgb(profile, rgb, rgb);
    case ColorModel::Gray: {
      // The grey is the pixel's second byte (ARGB) or first (BGRA); the other three are left
      // to the output, whose alpha lcms2 does not write without a matching input alpha.
      const Format grey = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3) |
                          (argb ? SWAPFIRST_SH(1) : 0);
      return to_srgb(profile, grey, rgb);
    }
    case ColorModel::CMYK:
      break;
  }
  return nullptr;
}

}  // namespace imaging::color

/*
 * Rebuilds a JPEG's ICC profile from saved APP2 markers and writes one back. Saving must be
 * requested before the header is read, because jpeg_profile later walks cinfo.marker_list. A
 * broken marker sequence gives a null profile inside a successful result; errors come from the
 * budget alone.
 */
#include "codecs/jpeg_profile.hpp"

#include <lcms2.h>

#include <cstring>
#include <new>
#include <vector>

namespace imaging::codec {
namespace {

constexpr unsigned kIccMarker = JPEG_APP0 + 2;
constexpr char kIccName[] = "ICC_PROFILE";            // and its terminating zero
// 12 bytes of name and 2 of numbering make 14, the offset at which a chunk's profile data starts.
constexpr std::size_t kHeader = sizeof kIccName + 2;  // name, sequence number, count

bool is_icc_chunk(const jpeg_marker_struct &m) {
  return m.marker == kIccMarker && m.data_length >= kHeader &&
         std::memcmp(m.data, kIccName, sizeof kIccName) == 0;
}

// The ICC markers in file order, when they number 1..count in that order with one count.
bool chunks_in_order(const jpeg_decompress_struct &cinfo,
                     std::vector<const jpeg_marker_struct *> &out, std::size_t &total) {
  int count = 0;
  total = 0;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (!is_icc_chunk(*m)) continue;
    const int sequence = m->data[sizeof kIccName];
    const int stated = m->data[sizeof kIccName + 1];
    if (out.empty()) count = stated;
    // With a stated count of 3, sequences 1, 2, 3 pass, while 1, 3 stops at the second marker. A
    // count of 0 fails at once, since sequence 1 already exceeds it.
    if (stated != count || sequence != int(out.size()) + 1 || sequence > count) return false;
    out.push_back(m);
    total += m->data_length - kHeader;
  }
  // Catches a missing tail: 1, 2 of 3 gets through the loop but leaves two chunks against a count
  // of 3.
  return !out.empty() && int(out.size()) == count;
}

}  // namespace

void request_jpeg_profile(jpeg_decompress_struct &cinfo) {
  // A marker's length field has 16 bits, so a limit of 0xffff keeps every chunk whole.
  jpeg_save_markers(&cinfo, kIccMarker, 0xffff);
}

Result<ProfileRef> jpeg_profile(const jpeg_decompress_struct &cinfo, ColorModel model,
                                LoadBudget &budget) {
  std::vector<const jpeg_marker_struct *> chunks;
  std::size_t total = 0;
  if (!chunks_in_order(cinfo, chunks, total) || total == 0 || total > kMaxProfileBytes) {
    return ProfileRef{};
  }
  try {
    std::vector<std::uint8_t> joined;
    joined.reserve(total);
    for (const jpeg_marker_struct *m : chunks) {
      joined.insert(joined.end(), m->data + kHeader, m->data + m->data_length);
    }
    return budget.profile(joined.data(), joined.size(), model);
  } catch (const std::bad_alloc &) {
    // Running out of memory while joining loses the profile but is not reported as a failure.
    return ProfileRef{};
  }
}

color::TransformRef jpeg_cmyk_to_srgb(const ProfileRef &profile, bool inverted) {
  if (!profile || profile->space != ColorModel::CMYK) return nullptr;
  return color::to_srgb(*profile, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, TYPE_RGB_8);
}

void write_jpeg_profile(jpeg_compress_struct &cinfo, const Bitmap &bitmap, ColorModel written) {
  // A profile describes one colour space, so a CMYK bitmap written as RGB goes out without its
  // CMYK profile.
  if (!bitmap.profile || bitmap.profile->space != written) return;
  const std::vector<std::uint8_t> &bytes = bitmap.profile->bytes;
  jpeg_write_icc_profile(&cinfo, bytes.data(), unsigned(bytes.size()));
}

}  // namespace imaging::codec

/*
 * Collects an image's size, its representations and its colour profile through row calls,
 * cross-checking what the plug-in hands back. read_image_facts takes the list from
 * image_representations, which has already refused an empty, miscounted or partly nil one, and
 * passes each entry to read_representation. Any failure drops what was gathered and returns the
 * reason.
 */
#include "image_facts.hpp"

#include <string>

namespace qvx {
namespace {

// Runs one row call into `out`; false with the reason kept when it failed.
template <class T>
bool take(Outcome<T> outcome, T &out, std::string &reason) {
  // On failure out keeps its old value and only reason is written.
  if (!outcome) {
    reason = outcome.error();
    return false;
  }
  out = *outcome;
  return true;
}

Outcome<RepresentationFacts> read_representation(const host::Object &rep) {
  RepresentationFacts facts;
  host::String space;
  std::string why;
  // The && chain runs from left to right and stops at the first failure, so why holds that call's
  // reason and no later row is called.
  bool ok = take(get_row<int32_t>(rep, "pixelsWide as integer"), facts.pixels_wide, why) &&
            take(get_row<int32_t>(rep, "pixelsHigh as integer"), facts.pixels_high, why) &&
            take(get_row<int32_t>(rep, "bitsPerSample as integer"), facts.bits_per_sample, why) &&
            take(get_row<host::String>(rep, "colorSpaceName as String"), space, why) &&
            take(get_row<bool>(rep, "hasAlpha as Boolean"), facts.has_alpha, why) &&
            take(get_row<bool>(rep, "isOpaque as Boolean"), facts.is_opaque, why) &&
            take(call_row<double>(rep, "width as double"), facts.width, why) &&
            take(call_row<double>(rep, "height as double"), facts.height, why);
  if (!ok) return Outcome<RepresentationFacts>::fail(why);
  // Every representation of an image file has a colour space; none is a string lost on the way.
  if (space.text().empty()) {
    return Outcome<RepresentationFacts>::fail("the plug-in gave no colour space name");
  }
  facts.color_space_name = space.text();
  return Outcome<RepresentationFacts>::ok(std::move(facts));
}

}  // namespace

Outcome<host::Array> image_representations(const host::Object &image) {
  using Result = Outcome<host::Array>;
  Outcome<int32_t> count = call_row<int32_t>(image, "RepresentationsCount as Integer");
  if (!count) return Result::fail(count.error());
  Outcome<host::Array> reps = call_row<host::Array>(image, "representations as NSImageRepQVX()");
  if (!reps) return reps;
  // Must come before the comparison below: a count of 0 with an empty array would pass as equal,
  // and a negative count would turn into a huge size_t in the cast.
  if (*count <= 0) return Result::fail("the plug-in gave no representation of the image");
  if (reps->size() != static_cast<std::size_t>(*count)) {
    return Result::fail("the plug-in counted " + std::to_string(*count) +
                        " representations but gave " + std::to_string(reps->size()));
  }
  for (std::size_t i = 0; i < reps->size(); ++i) {
    // Checked here so that callers can use every entry without testing it for nil.
    if (!reps->at(i)) return Result::fail("the plug-in gave a nil representation");
  }
  return reps;
}

Outcome<ImageFacts> read_image_facts(const host::Object &image) {
  ImageFacts facts;
  host::Array reps;
  std::string why;
  bool ok = take(call_row<double>(image, "width as double"), facts.width, why) &&
            take(call_row<double>(image, "height as double"), facts.height, why) &&
            take(image_representations(image), reps, why);
  if (!ok) return Outcome<ImageFacts>::fail(why);
  facts.representations_count = static_cast<int32_t>(reps.size());
  for (std::size_t i = 0; i < reps.size(); ++i) {
    Outcome<RepresentationFacts> rep_facts = read_representation(reps.at(i));
    if (!rep_facts) return Outcome<ImageFacts>::fail(rep_facts.error());
    facts.representations.push_back(*rep_facts);
  }
  // Two layers: a failed Outcome ends the reading, while a successful one holding an empty
  // optional is stored as no profile.
  Outcome<std::optional<ColorProfileFacts>> profile = read_color_profile(image);
  if (!profile) return Outcome<ImageFacts>::fail(profile.error());
  facts.color_profile = *profile;
  return Outcome<ImageFacts>::ok(std::move(facts));
}

}  // namespace qvx

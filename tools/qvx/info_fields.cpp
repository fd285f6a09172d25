/*
 * Turns what was read of one image into an ordered list of fields, and that list into a text line
 * or a JSON object. info_fields settles the order, values and wording; info_line then joins the
 * texts that are not empty, while info_object takes each field's value. A fact the image lacks
 * stays in the list with a null value, so the top-level JSON keys are the same for each image.
 */
#include "info_fields.hpp"

#include "line_text.hpp"

#include "fact_text.hpp"

namespace qvx {
namespace {

JsonValue size_object(double width, double height) {
  return JsonValue::Object{{"width", width}, {"height", height}};
}

JsonValue representation_object(const RepresentationFacts &rep) {
  return JsonValue::Object{{"pixelsWide", rep.pixels_wide},
                           {"pixelsHigh", rep.pixels_high},
                           {"bitsPerSample", rep.bits_per_sample},
                           {"colorSpaceName", rep.color_space_name},
                           {"hasAlpha", rep.has_alpha},
                           {"isOpaque", rep.is_opaque},
                           {"size", size_object(rep.width, rep.height)}};
}

void add_format(std::vector<InfoField> &fields, std::optional<ImageFormat> format) {
  if (format) {
    fields.push_back({"format", format_name(*format), format_name(*format)});
  } else {
    // Unlike the other missing facts, this one has a text, so the line says that the format is
    // unknown while the JSON value is null.
    fields.push_back({"format", {}, "unknown format"});
  }
}

// The first representation's attributes stand for the image's; null without any.
void add_pixel_size(std::vector<InfoField> &fields, const RepresentationFacts *first) {
  if (first == nullptr) {
    fields.push_back({"pixelsWide", {}, ""});
    fields.push_back({"pixelsHigh", {}, ""});
    return;
  }
  // The width has no text because the height's entry carries both numbers: a 32 by 32 image adds
  // the single part "32x32 pixels" to the line.
  fields.push_back({"pixelsWide", first->pixels_wide, ""});
  fields.push_back({"pixelsHigh", first->pixels_high,
                    size_text(first->pixels_wide, first->pixels_high, "pixels")});
}

void add_sample_format(std::vector<InfoField> &fields, const RepresentationFacts *first) {
  if (first == nullptr) {
    // These keys and their order repeat the three entries pushed below, so a key added there has
    // to be added here too.
    for (const char *key : {"hasAlpha", "colorSpaceName", "bitsPerSample"}) {
      fields.push_back({key, {}, ""});
    }
    return;
  }
  fields.push_back({"hasAlpha", first->has_alpha, first->has_alpha ? "alpha" : "no alpha"});
  fields.push_back({"colorSpaceName", first->color_space_name, first->color_space_name});
  fields.push_back({"bitsPerSample", first->bits_per_sample,
                    counted(first->bits_per_sample, "bit per sample", "bits per sample")});
}

// The profile's description, colour space and size; null (and no text) when untagged.
void add_color_profile(std::vector<InfoField> &fields,
                       const std::optional<ColorProfileFacts> &profile) {
  if (!profile) {
    fields.push_back({"colorProfile", {}, ""});
    return;
  }
  JsonValue::Object object{{"description", profile->description},
                           {"colorSpace", profile->color_space},
                           {"size", int64_t(profile->size)}};
  std::string text = "colour profile";
  // An untitled profile gets no empty quotes in the line; the JSON object still holds the empty
  // description.
  if (!profile->description.empty()) text += " \"" + profile->description + "\"";
  text += " (" + profile->color_space + ", " +
          counted(static_cast<long long>(profile->size), "byte", "bytes") + ")";
  fields.push_back({"colorProfile", std::move(object), std::move(text)});
}

JsonValue color_object(const std::optional<ColorComponents> &color) {
  // The empty braces make a null JsonValue, so a missing background is null and not an object with
  // empty members.
  if (!color) return {};
  return JsonValue::Object{
      {"red", color->red}, {"green", color->green}, {"blue", color->blue}, {"alpha", color->alpha}};
}

JsonValue attributes_object(const ImageAttributes &attributes) {
  JsonValue::Object object;
  // Each flag goes in under its own key, in the order the attributes hold them, so another flag
  // there appears in the JSON without a change here. The text form looks up three flags by name
  // instead.
  for (const ImageFlag &flag : attributes.flags) object.push_back({flag.key, flag.value});
  object.push_back({"cacheMode", attributes.cache_mode});
  object.push_back({"name", attributes.name});
  object.push_back({"backgroundColor", color_object(attributes.background)});
  return object;
}

// The line shows whether the image is valid, and the flags and name only when set.
std::string attributes_text(const ImageAttributes &attributes) {
  std::string text = flag_value(attributes, "isValid") ? "valid" : "not valid";
  if (flag_value(attributes, "isFlipped")) text += ", flipped";
  if (flag_value(attributes, "isTemplate")) text += ", template";
  if (!attributes.name.empty()) text += ", named " + attributes.name;
  return text;
}

}  // namespace

std::vector<InfoField> info_fields(std::optional<ImageFormat> format, const ImageFacts &facts,
                                   const ImageAttributes &attributes) {
  // Points into facts, which outlives the helpers' use of it. Null tells them to push null values;
  // calling front() on an empty list would be undefined.
  const RepresentationFacts *first =
      facts.representations.empty() ? nullptr : &facts.representations.front();
  std::vector<InfoField> fields;
  add_format(fields, format);
  add_pixel_size(fields, first);
  fields.push_back({"size", size_object(facts.width, facts.height),
                    size_text(facts.width, facts.height, "points")});
  // The count is the one the facts carry, not the length of the list built below.
  fields.push_back({"representationsCount", facts.representations_count,
                    counted(facts.representations_count, "representation", "representations")});
  add_sample_format(fields, first);
  add_color_profile(fields, facts.color_profile);
  JsonValue::Array reps;
  for (const RepresentationFacts &rep : facts.representations) {
    reps.push_back(representation_object(rep));
  }
  fields.push_back({"attributes", attributes_object(attributes), attributes_text(attributes)});
  fields.push_back({"representations", std::move(reps), ""});
  return fields;
}

std::string info_line(const std::string &file, const std::vector<InfoField> &fields) {
  // Escaped for the line only; info_object stores the name as given.
  std::string line = escape_controls(file) + ":";
  // Becomes a comma after the first part that is written, so skipped fields leave no stray
  // separator: the texts "PNG", "" and "valid" for a.png give "a.png: PNG, valid".
  const char *separator = " ";
  for (const InfoField &field : fields) {
    if (field.text.empty()) continue;
    line += separator + field.text;
    separator = ", ";
  }
  return line;
}

JsonValue info_object(const std::string &file, const std::vector<InfoField> &fields) {
  // Members are appended without a search for duplicates, so a field with the key "file" would
  // give the object a second member of that name.
  JsonValue::Object object{{"file", file}};
  for (const InfoField &field : fields) object.push_back({field.key, field.value});
  return object;
}

}  // namespace qvx

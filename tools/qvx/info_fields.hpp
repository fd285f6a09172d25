// The fields of one "qvx info" report, in the order they are shown: each has its JSON key and
// value and its part of the one-line form. A new field is one more entry in info_fields().
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image_attributes.hpp"
#include "image_facts.hpp"
#include "image_formats.hpp"
#include "json_value.hpp"

namespace qvx {

struct InfoField {
  std::string key;
  JsonValue value;
  std::string text;  // its part of the line; empty for a field shown in JSON only
};

// The format is the one the file's signature names, if any.
std::vector<InfoField> info_fields(std::optional<ImageFormat> format, const ImageFacts &facts,
                                   const ImageAttributes &attributes);

// "name: PNG, 32x32 pixels, ..." and {"file": name, "format": "PNG", ...}.
std::string info_line(const std::string &file, const std::vector<InfoField> &fields);
JsonValue info_object(const std::string &file, const std::vector<InfoField> &fields);

}  // namespace qvx

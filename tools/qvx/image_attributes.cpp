/*
 * Reads an image's attributes one plug-in row at a time into an ImageAttributes.
 * read_image_attributes goes through the flag table, then the cache mode, the name and the
 * background colour, whose components come from a second object. The first row that fails ends the
 * reading with its error, so a caller gets either the full set or none. flag_value later looks up
 * a flag by its key.
 */
#include "image_attributes.hpp"

#include <array>
#include <cstring>

namespace qvx {
namespace {

struct FlagRow {
  const char *key;
  const char *declaration;
  bool assignable;  // read with the row's getter
};

// The order here is the order of ImageAttributes::flags. The keys are string literals, so the
// pointers copied into each ImageFlag stay valid for the whole run.
const std::array<FlagRow, 10> kFlagRows{{
    {"isValid", "isValid as Boolean", false},
    {"isFlipped", "isFlipped as Boolean", false},
    {"isTemplate", "isTemplate as Boolean", true},
    {"cacheDepthMatchesImageDepth", "cacheDepthMatchesImageDepth as Boolean", false},
    {"usesEPSOnResolutionMismatch", "usesEPSOnResolutionMismatch as Boolean", false},
    {"prefersColorMatch", "prefersColorMatch as Boolean", false},
    {"matchesOnMultipleResolution", "matchesOnMultipleResolution as Boolean", false},
    {"isCachedSeparately", "isCachedSeparately as Boolean", false},
    {"isDataRetained", "isDataRetained as Boolean", false},
    {"scalesWhenResized", "scalesWhenResized as Boolean", false},
}};

// The row's assignable mark picks the kind of call: isTemplate goes through get_row, the other
// flags through call_row.
Outcome<bool> read_flag(const host::Object &image, const FlagRow &row) {
  return row.assignable ? get_row<bool>(image, row.declaration)
                        : call_row<bool>(image, row.declaration);
}

// The four components of an NSColorQVX object, through its rows.
Outcome<ColorComponents> read_components(const host::Object &color) {
  ColorComponents c;
  // Pairs each declaration with the address of its field in c, so the loop writes straight into c,
  // which is returned once all four calls have succeeded.
  const std::array<std::pair<const char *, double *>, 4> rows{{{"Red as double", &c.red},
                                                               {"Green as double", &c.green},
                                                               {"Blue as double", &c.blue},
                                                               {"Alpha as double", &c.alpha}}};
  for (const auto &[declaration, out] : rows) {
    Outcome<double> value = call_row<double>(color, declaration);
    if (!value) return Outcome<ColorComponents>::fail(value.error());
    *out = *value;
  }
  return Outcome<ColorComponents>::ok(c);
}

// An image always has a background colour (clear unless set): nil is one lost on the way.
Outcome<std::optional<ColorComponents>> read_background(const host::Object &image) {
  using Result = Outcome<std::optional<ColorComponents>>;
  Outcome<host::Object> color = get_row<host::Object>(image, "backgroundColor as variant");
  // Two different failures: here the call itself failed, while on the next line it succeeded but
  // handed back nil.
  if (!color) return Result::fail(color.error());
  if (!*color) return Result::fail("the plug-in gave no background colour");
  Outcome<ColorComponents> components = read_components(*color);
  if (!components) return Result::fail(components.error());
  return Result::ok(*components);
}

}  // namespace

Outcome<ImageAttributes> read_image_attributes(const host::Object &image) {
  using Result = Outcome<ImageAttributes>;
  ImageAttributes a;
  for (const FlagRow &row : kFlagRows) {
    Outcome<bool> value = read_flag(image, row);
    if (!value) return Result::fail(value.error());
    a.flags.push_back({row.key, *value});
  }
  Outcome<int32_t> mode = get_row<int32_t>(image, "cacheMode as integer");
  if (!mode) return Result::fail(mode.error());
  a.cache_mode = *mode;
  Outcome<host::String> name = call_row<host::String>(image, "name as String");
  if (!name) return Result::fail(name.error());
  a.name = name->text();
  Outcome<std::optional<ColorComponents>> background = read_background(image);
  if (!background) return Result::fail(background.error());
  a.background = *background;
  return Result::ok(std::move(a));
}

bool flag_value(const ImageAttributes &attributes, const char *key) {
  for (const ImageFlag &flag : attributes.flags) {
    // Compares the text, since a caller's key need not be the same pointer. A misspelt key cannot
    // be told from a flag that is off: both give false.
    if (std::strcmp(flag.key, key) == 0) return flag.value;
  }
  return false;
}

}  // namespace qvx

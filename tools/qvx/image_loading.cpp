/*
 * Makes a new image object and has one of its initialiser rows fill it, from a file URL or from
 * the bytes themselves. Both ways go through initialised_image, which keeps a call that failed
 * apart from one that answered false.
 */
#include "image_loading.hpp"

#include "file_urls.hpp"
#include "load_failure.hpp"

namespace qvx {

namespace {

// A new NSImageQVX object handed `argument` by the initialiser row `row`.
Outcome<host::Object> initialised_image(std::string_view row, const host::String &argument) {
  host::Object image = host::Host::instance().make("NSImageQVX");
  if (!image) return Outcome<host::Object>::fail("the host could not make an NSImageQVX object");
  Outcome<bool> loaded = call_row<bool>(image, row, argument);
  if (!loaded) return Outcome<host::Object>::fail(loaded.error());
  if (!*loaded) return Outcome<host::Object>::fail(last_load_failure("not an image"));
  return Outcome<host::Object>::ok(image);
}

}  // namespace

Outcome<host::Object> load_input(const std::string &path, const host::String &bytes,
                                 uint64_t limit) {
  // Standard input can be a mapped file too, but "-" is no path to make a URL from.
  if (path == "-" || !bytes.is_mapped_file()) return load_image(bytes);
  Outcome<std::string> url = file_url(path);
  if (!url) return Outcome<host::Object>::fail(url.error());
  if (!set_load_limits(0, limit)) {
    return Outcome<host::Object>::fail("AppKit offers no way to set the load limits");
  }
  return initialised_image("initWithContentsOfURL(url as string) as boolean",
                           host::String::utf8(*url));
}

Outcome<host::Object> load_image(const host::String &bytes) {
  Outcome<host::Object> image = initialised_image("initWithData(data as string) as boolean", bytes);
  // Tested after the load, which is what notices the cut; this reason then replaces the load's own
  // result, even an image.
  if (bytes.cut_short()) return Outcome<host::Object>::fail(kChangedWhileRead);
  return image;
}

}  // namespace qvx

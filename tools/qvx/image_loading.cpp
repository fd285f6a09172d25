#include "image_loading.hpp"

#include "load_failure.hpp"

namespace qvx {

Outcome<host::Object> load_image(const host::String &bytes) {
  host::Object image = host::Host::instance().make("NSImageQVX");
  if (!image) return Outcome<host::Object>::fail("the host could not make an NSImageQVX object");
  Outcome<bool> loaded = call_row<bool>(image, "initWithData(data as string) as boolean", bytes);
  if (bytes.cut_short()) {
    return Outcome<host::Object>::fail("the file was truncated while it was read");
  }
  if (!loaded) return Outcome<host::Object>::fail(loaded.error());
  if (!*loaded) return Outcome<host::Object>::fail(last_load_failure("not an image"));
  return Outcome<host::Object>::ok(image);
}

}  // namespace qvx

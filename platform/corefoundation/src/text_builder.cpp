/*
 * Gathers UTF-16 units from ASCII text, raw units, strings and object descriptions, in the order
 * they are appended. Each append ends in units_, the only state. Create copies that into a new
 * string and leaves the builder as it was, so appending can go on.
 */
#include "CoreFoundation/TextBuilder.hpp"

#include <cstring>

#include "objc/send.hpp"

namespace cf {

void TextBuilder::AppendAscii(const char *text) { AppendAscii(text, std::strlen(text)); }

void TextBuilder::AppendAscii(const char *text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    // The step through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not
    // 0xFFE9.
    units_.push_back(static_cast<UniChar>(static_cast<unsigned char>(text[i])));
  }
}

void TextBuilder::AppendUnits(const UniChar *units, std::size_t count) {
  units_.insert(units_.end(), units, units + count);
}

void TextBuilder::AppendString(CFStringRef string) {
  CFIndex length = CFStringGetLength(string);
  // A null string has length 0, so it adds nothing.
  if (length > 0) AppendUnits(CFStringGetCharactersPtr(string), static_cast<std::size_t>(length));
}

void TextBuilder::AppendDescriptionOf(id object) {
  if (object == nullptr) return AppendAscii("(null)");
  id text = objc::send<id>(object, objc::sel<"description">());
  // An object whose description is nil reads the same as a nil object.
  if (text == nullptr) return AppendAscii("(null)");
  AppendString(static_cast<CFStringRef>(text));
}

CFStringRef TextBuilder::Create() const {
  return CFStringCreateWithCharacters(nullptr, units_.data(), static_cast<CFIndex>(units_.size()));
}

}  // namespace cf

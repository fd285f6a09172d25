// Building a string from pieces in UTF-16, as descriptions and formatted strings are built:
// ASCII text, other strings, single units, and the description of any object (nil reads
// "(null)"). Create gives the result as a new CFString.
#pragma once

#include <cstddef>
#include <vector>

#include "CoreFoundation/CFString.h"

namespace cf {

class TextBuilder {
 public:
  void AppendAscii(const char *text);
  void AppendAscii(const char *text, std::size_t size);
  void AppendUnit(UniChar unit) { units_.push_back(unit); }
  void AppendUnits(const UniChar *units, std::size_t count);
  // The string's units; nothing for nil.
  void AppendString(CFStringRef string);
  // The text of [object description], or "(null)" for nil.
  void AppendDescriptionOf(id object);

  std::size_t size() const { return units_.size(); }
  // A new string of the units so far (cf.alloc); nil when it cannot be made.
  CFStringRef Create() const;

 private:
  std::vector<UniChar> units_;
};

}  // namespace cf

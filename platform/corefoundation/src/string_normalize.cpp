// CFStringNormalize through utf8proc. utf8proc reads and writes UTF-8, so the text goes there
// and back; a lone surrogate has no UTF-8 form, so the runs between lone surrogates are
// normalised each on its own and the surrogates stay where they are (they combine with
// nothing, so this is what normalising the whole text would give).
#include <utf8proc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CoreFoundation/CFString.h"
#include "objc/exception.hpp"
#include "string_class.hpp"

namespace {

bool IsHigh(UniChar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(UniChar u) { return u >= 0xDC00 && u <= 0xDFFF; }

utf8proc_option_t OptionsFor(CFStringNormalizationForm form) {
  auto stable = static_cast<int>(UTF8PROC_STABLE);
  switch (form) {
    case kCFStringNormalizationFormD:
      return static_cast<utf8proc_option_t>(stable | UTF8PROC_DECOMPOSE);
    case kCFStringNormalizationFormKD:
      return static_cast<utf8proc_option_t>(stable | UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT);
    case kCFStringNormalizationFormC:
      return static_cast<utf8proc_option_t>(stable | UTF8PROC_COMPOSE);
    case kCFStringNormalizationFormKC:
      return static_cast<utf8proc_option_t>(stable | UTF8PROC_COMPOSE | UTF8PROC_COMPAT);
  }
  objc::raise("NSInvalidArgumentException", "CFStringNormalize: unknown normalization form");
}

// Appends the normal form of count units without lone surrogates; false when memory runs out.
bool AppendNormalized(const UniChar *units, CFIndex count, utf8proc_option_t options,
                      std::vector<UniChar> &out) {
  CFIndex size = cf::text::EncodeUnits(units, count, kCFStringEncodingUTF8, nullptr, 0);
  std::vector<char> utf8(static_cast<std::size_t>(size));
  cf::text::EncodeUnits(units, count, kCFStringEncodingUTF8, utf8.data(), size);
  utf8proc_uint8_t *normal = nullptr;
  utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t *>(utf8.data()), size, &normal, options);
  if (length < 0) return false;
  cf::text::Units decoded;
  bool ok = cf::text::DecodeBytes(reinterpret_cast<const char *>(normal),
                                  static_cast<std::size_t>(length), kCFStringEncodingUTF8, false,
                                  decoded);
  std::free(normal);
  if (!ok) return false;
  out.insert(out.end(), decoded.data, decoded.data + decoded.length);
  std::free(decoded.data);
  return true;
}

// The end of the run that starts at start: the next lone surrogate, or the end.
CFIndex RunEnd(const UniChar *units, CFIndex length, CFIndex start) {
  for (CFIndex i = start; i < length; ++i) {
    if (IsHigh(units[i]) && i + 1 < length && IsLow(units[i + 1])) {
      ++i;
    } else if (IsHigh(units[i]) || IsLow(units[i])) {
      return i;
    }
  }
  return length;
}

bool Normalize(const UniChar *units, CFIndex length, utf8proc_option_t options,
               std::vector<UniChar> &out) {
  for (CFIndex start = 0; start < length;) {
    CFIndex end = RunEnd(units, length, start);
    if (end > start && !AppendNormalized(units + start, end - start, options, out)) return false;
    if (end < length) out.push_back(units[end]);
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm) {
  const cf::StringIvars &s = cf::CheckedMutableString(theString, "CFStringNormalize");
  utf8proc_option_t options = OptionsFor(theForm);
  if (s.ascii) return;  // ASCII is its own normal form in every form
  std::vector<UniChar> normal;
  if (!Normalize(s.units, s.length, options, normal)) {
    objc::raise("NSMallocException", "CFStringNormalize: out of memory");
  }
  cf::text::Units units;
  if (!normal.empty()) {
    units.data = static_cast<UniChar *>(std::malloc(normal.size() * sizeof(UniChar)));
    if (units.data == nullptr) objc::raise("NSMallocException", "CFStringNormalize: out of memory");
    std::memcpy(units.data, normal.data(), normal.size() * sizeof(UniChar));
    units.length = static_cast<CFIndex>(normal.size());
  }
  cf::ReplaceUnits(theString, units, "CFStringNormalize");
}

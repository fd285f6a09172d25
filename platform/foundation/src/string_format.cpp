// Each conversion is parsed into a Directive, its argument read with the type the conversion and
// size modifier name, and its text appended: numbers through the C library's printf of a
// one-conversion format, text (%@ %s %S %c %C) as UTF-16 units padded and cut here.
#include "string_format.hpp"

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CoreFoundation/TextBuilder.hpp"
#include "objc/send.hpp"

namespace ns {
namespace {

// PrintfFormat uses these values as indexes into kSizes, so the two lists must keep the same
// order.
enum class Size { kDefault, kChar, kShort, kLong, kLongLong, kSize, kPtrdiff, kMax, kLongDouble };

// "%-8.3ld" gives flags "-", width 8, precision 3, size kLong and conversion 'd'. A width or
// precision of -1 means none was written, which differs from 0; a conversion of 0 means the format
// ended first.
struct Directive {
  std::string flags;
  int width = -1;
  int precision = -1;
  Size size = Size::kDefault;
  UniChar conversion = 0;
};

// The caller's arguments, copied so that helpers can read them in turn.
struct Arguments {
  // Helpers take this struct by reference, so each va_arg moves one shared position. A bare
  // va_list handed to a function that reads from it could not be used again by the caller.
  explicit Arguments(va_list source) { va_copy(list, source); }
  ~Arguments() { va_end(list); }
  va_list list;
};

bool IsDigit(UniChar u) { return u >= '0' && u <= '9'; }

// A decimal number at units[i], or from the arguments for '*'; i moves past it.
int ReadCount(const UniChar *units, std::size_t n, std::size_t &i, Arguments &args) {
  // The '*' takes an int from the arguments ahead of the value to be printed, and it may be
  // negative; ParseDirective deals with that.
  if (i < n && units[i] == '*') {
    ++i;
    return va_arg(args.list, int);
  }
  // With no digits the count is 0, so "%.f" has precision 0, as in C.
  int value = 0;
  while (i < n && IsDigit(units[i])) value = value * 10 + (units[i++] - '0');
  return value;
}

Size ReadSize(const UniChar *units, std::size_t n, std::size_t &i) {
  if (i >= n) return Size::kDefault;
  UniChar first = units[i];
  // Used by h and l alone: "hh" moves i by two and gives kChar, a single "h" moves it by one.
  bool doubled = i + 1 < n && units[i + 1] == first;
  switch (first) {
    case 'h':
      i += doubled ? 2 : 1;
      return doubled ? Size::kChar : Size::kShort;
    case 'l':
      i += doubled ? 2 : 1;
      return doubled ? Size::kLongLong : Size::kLong;
    case 'q':
      ++i;
      return Size::kLongLong;
    case 'L':
      ++i;
      return Size::kLongDouble;
    case 'z':
      ++i;
      return Size::kSize;
    case 't':
      ++i;
      return Size::kPtrdiff;
    case 'j':
      ++i;
      return Size::kMax;
    default:
      // i stays where it is, so the unit is then read as the conversion.
      return Size::kDefault;
  }
}

// Parses the conversion after a '%' at units[i]; answers the index past it.
std::size_t ParseDirective(const UniChar *units, std::size_t n, std::size_t i, Arguments &args,
                           Directive &directive) {
  // Flags are taken before the width, so in "%08d" the 0 is a flag and the width is 8.
  static const std::u16string kFlags = u"-+ #0'";
  while (i < n && kFlags.find(static_cast<char16_t>(units[i])) != std::u16string::npos) {
    directive.flags += static_cast<char>(units[i++]);
  }
  if (i < n && (IsDigit(units[i]) || units[i] == '*')) {
    directive.width = ReadCount(units, n, i, args);
    if (directive.width < 0) {  // a negative '*' width means left-justified
      directive.flags += '-';
      directive.width = -directive.width;
    }
  }
  if (i < n && units[i] == '.') {
    ++i;
    directive.precision = ReadCount(units, n, i, args);
    // C treats a negative '*' precision as if none had been given.
    if (directive.precision < 0) directive.precision = -1;
  }
  directive.size = ReadSize(units, n, i);
  // In a format that ends early, such as "%5", the conversion stays 0, which no conversion
  // matches, and the caller copies the text as it stands.
  if (i < n) directive.conversion = units[i++];
  return i;
}

// The one-conversion printf format of directive, with width and precision as numbers.
std::string PrintfFormat(const Directive &directive) {
  // In the order of Size; 'q' has already become kLongLong and so is written "ll".
  static const char *const kSizes[] = {"", "hh", "h", "l", "ll", "z", "t", "j", "L"};
  // Any '*' has been read by now and must not appear again, or printf would look for another
  // argument: "%*d" with -6 becomes "%-6d".
  std::string format = "%" + directive.flags;
  if (directive.width >= 0) format += std::to_string(directive.width);
  if (directive.precision >= 0) format += "." + std::to_string(directive.precision);
  format += kSizes[static_cast<int>(directive.size)];
  format += static_cast<char>(directive.conversion);
  return format;
}

// T must be the type that the size and conversion name, because snprintf reads the value back by
// the format alone.
template <class T>
void AppendPrintf(cf::TextBuilder &out, const Directive &directive, T value) {
  std::string format = PrintfFormat(directive);
  char small[128];
  int size = std::snprintf(small, sizeof small, format.c_str(), value);
  if (size < 0) return;
  // snprintf answers the full length without the terminator, so up to 127 characters fit in small;
  // at 128 the text was cut and is printed again at its real size.
  if (static_cast<std::size_t>(size) < sizeof small) return out.AppendAscii(small, size);
  std::string large(static_cast<std::size_t>(size), '\0');
  // The extra byte is for the terminator, which lands on the null that std::string already keeps
  // after its last character.
  std::snprintf(large.data(), large.size() + 1, format.c_str(), value);
  out.AppendAscii(large.data(), large.size());
}

void AppendSigned(cf::TextBuilder &out, const Directive &directive, Arguments &args) {
  switch (directive.size) {
    case Size::kLong:
      return AppendPrintf(out, directive, va_arg(args.list, long));
    case Size::kLongLong:
      return AppendPrintf(out, directive, va_arg(args.list, long long));
    case Size::kSize:
      return AppendPrintf(out, directive, va_arg(args.list, ssize_t));
    case Size::kPtrdiff:
      return AppendPrintf(out, directive, va_arg(args.list, ptrdiff_t));
    case Size::kMax:
      return AppendPrintf(out, directive, va_arg(args.list, intmax_t));
    // A char or short is promoted to int when passed, so int is what must be read. The hh or h
    // still in the format makes printf narrow it: "%hhd" of 257 prints 1.
    default:
      return AppendPrintf(out, directive, va_arg(args.list, int));
  }
}

// Mirrors AppendSigned with unsigned types, and narrows the same way: "%hhx" of -1 prints ff.
void AppendUnsigned(cf::TextBuilder &out, const Directive &directive, Arguments &args) {
  switch (directive.size) {
    case Size::kLong:
      return AppendPrintf(out, directive, va_arg(args.list, unsigned long));
    case Size::kLongLong:
      return AppendPrintf(out, directive, va_arg(args.list, unsigned long long));
    case Size::kSize:
      return AppendPrintf(out, directive, va_arg(args.list, size_t));
    case Size::kPtrdiff:
      return AppendPrintf(out, directive, va_arg(args.list, ptrdiff_t));
    case Size::kMax:
      return AppendPrintf(out, directive, va_arg(args.list, uintmax_t));
    default:
      return AppendPrintf(out, directive, va_arg(args.list, unsigned int));
  }
}

void AppendFloating(cf::TextBuilder &out, const Directive &directive, Arguments &args) {
  if (directive.size == Size::kLongDouble)
    return AppendPrintf(out, directive, va_arg(args.list, long double));
  // A float argument arrives as a double, and in C "%lf" prints the same as "%f".
  return AppendPrintf(out, directive, va_arg(args.list, double));
}

// Text conversions: cut to the precision, padded with spaces to the width.
void AppendText(cf::TextBuilder &out, const Directive &directive, const UniChar *units,
                std::size_t n) {
  // The precision counts UTF-16 units. "%-6.3@" with "abcdef" keeps "abc", then pads with 6 - 3 =
  // 3 spaces on the right.
  if (directive.precision >= 0 && n > static_cast<std::size_t>(directive.precision))
    n = directive.precision;
  // The comparison with n comes first because the subtraction is unsigned and would wrap to a huge
  // count for text wider than the width.
  std::size_t pad = directive.width > 0 && n < static_cast<std::size_t>(directive.width)
                        ? directive.width - n
                        : 0;
  bool left = directive.flags.find('-') != std::string::npos;
  if (!left)
    for (std::size_t k = 0; k < pad; ++k) out.AppendUnit(' ');
  out.AppendUnits(units, n);
  if (left)
    for (std::size_t k = 0; k < pad; ++k) out.AppendUnit(' ');
}

void AppendTextOfString(cf::TextBuilder &out, const Directive &directive, CFStringRef text) {
  AppendText(out, directive, CFStringGetCharactersPtr(text), CFStringGetLength(text));
}

void AppendNull(cf::TextBuilder &out, const Directive &directive) {
  static const UniChar kNull[] = {'(', 'n', 'u', 'l', 'l', ')'};
  // Goes through AppendText so that width and precision hold here too: "%8@" with nil gives two
  // spaces and "(null)".
  AppendText(out, directive, kNull, 6);
}

void AppendObject(cf::TextBuilder &out, const Directive &directive, id object) {
  // A nil object and a nil description both print as "(null)". The description is borrowed, so it
  // is not released here.
  id text = object != nullptr ? objc::send<id>(object, objc::sel<"description">()) : nullptr;
  if (text == nullptr) return AppendNull(out, directive);
  AppendTextOfString(out, directive, static_cast<CFStringRef>(text));
}

// A C string: UTF-8 when it is valid UTF-8, else Mac Roman.
void AppendCString(cf::TextBuilder &out, const Directive &directive, const char *text) {
  if (text == nullptr) return AppendNull(out, directive);
  // The whole text is decoded before the precision cuts it, so it must end in a null even for
  // "%.3s".
  CFStringRef decoded = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
  if (decoded == nullptr) {
    decoded = CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
  }
  if (decoded == nullptr) return;  // no memory for the text
  AppendTextOfString(out, directive, decoded);
  CFRelease(decoded);
}

void AppendUnitString(cf::TextBuilder &out, const Directive &directive, const UniChar *text) {
  if (text == nullptr) return AppendNull(out, directive);
  // The text must end in a zero unit, which is not counted.
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  AppendText(out, directive, text, n);
}

void AppendPointer(cf::TextBuilder &out, const Directive &directive, const void *pointer) {
  char text[24];
  // A null pointer prints as "0x0". The longest result, "0x" and 16 digits, fits with its
  // terminator.
  int size = std::snprintf(text, sizeof text, "0x%lx",
                           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer)));
  // Widened to UTF-16 units so that AppendText can pad it like other text.
  std::vector<UniChar> units(text, text + size);
  AppendText(out, directive, units.data(), units.size());
}

// The loop stops at the set's terminator, so a conversion of 0 matches nothing.
bool IsOneOf(UniChar unit, const char *set) {
  for (const char *p = set; *p != '\0'; ++p) {
    if (unit == static_cast<unsigned char>(*p)) return true;
  }
  return false;
}

// The text conversions and %%; false for a conversion this engine does not know.
bool AppendTextConversion(cf::TextBuilder &out, const Directive &directive, Arguments &args) {
  UniChar unit;
  switch (directive.conversion) {
    // Takes no argument and ignores any width.
    case '%':
      out.AppendUnit('%');
      return true;
    case '@':
      AppendObject(out, directive, va_arg(args.list, id));
      return true;
    case 's':
      AppendCString(out, directive, va_arg(args.list, const char *));
      return true;
    case 'S':
      AppendUnitString(out, directive, va_arg(args.list, const UniChar *));
      return true;
    case 'p':
      AppendPointer(out, directive, va_arg(args.list, const void *));
      return true;
    // The pointer is still taken, so that the conversions after it read their own arguments.
    case 'n':
      (void)va_arg(args.list, void *);  // writes nothing
      return true;
    case 'c':
      // The cast to unsigned char keeps bytes above 127 from turning negative: a char of -23
      // becomes unit 233.
      unit = static_cast<unsigned char>(va_arg(args.list, int));
      break;
    case 'C':
      unit = static_cast<UniChar>(va_arg(args.list, int));
      break;
    default:
      // Returning here skips the shared append below, where unit would have no value.
      return false;
  }
  AppendText(out, directive, &unit, 1);
  return true;
}

// Appends one conversion; false for a conversion this engine does not know.
bool AppendConversion(cf::TextBuilder &out, const Directive &directive, Arguments &args) {
  // The numeric conversions are tried first; what they do not claim falls to AppendTextConversion,
  // whose answer decides whether the directive was known.
  if (IsOneOf(directive.conversion, "di")) {
    AppendSigned(out, directive, args);
  } else if (IsOneOf(directive.conversion, "uxXo")) {
    AppendUnsigned(out, directive, args);
  } else if (IsOneOf(directive.conversion, "fFeEgGaA")) {
    AppendFloating(out, directive, args);
  } else {
    return AppendTextConversion(out, directive, args);
  }
  return true;
}

}  // namespace

CFStringRef CreateFormattedString(CFStringRef format, va_list arguments) {
  Arguments args(arguments);
  const UniChar *units = CFStringGetCharactersPtr(format);
  std::size_t n = static_cast<std::size_t>(CFStringGetLength(format));
  cf::TextBuilder out;
  std::size_t i = 0;
  while (i < n) {
    std::size_t start = i;
    // Copies the whole run up to the next '%' at once.
    if (units[i] != '%') {
      while (i < n && units[i] != '%') ++i;
      out.AppendUnits(units + start, i - start);
      continue;
    }
    Directive directive;
    // ParseDirective answers at least i + 1, so the loop moves forward even on a lone '%'.
    i = ParseDirective(units, n, i + 1, args, directive);
    // An unknown directive is copied as written, from its '%' on: "%5y" stays "%5y", and the last
    // '%' of "100%" is kept.
    if (!AppendConversion(out, directive, args)) out.AppendUnits(units + start, i - start);
  }
  return out.Create();
}

}  // namespace ns

/* CFString: Unicode text, kept as UTF-16 code units, so lengths, indices and ranges count
 * UTF-16 units. A CFStringRef is an NSString * (the class NSString; constant strings are
 * NSConstantString); a CFMutableStringRef is an NSMutableString *, a subclass.
 *
 * Text is made from bytes through iconv in Mac Roman (iconv's MACINTOSH: every byte valid and
 * written back unchanged), ASCII (bytes below 0x80), ISO Latin-1, UTF-8, UTF-16 and UTF-32,
 * each also big- or little-endian, or from UTF-16 units. Decoding is strict: overlong UTF-8,
 * encoded surrogates, unpaired UTF-16 surrogates, UTF-32 values above U+10FFFF and an
 * incomplete last character are invalid. Creation answers nil for bytes that are not valid in
 * the encoding and for encodings it does not read. kCFStringEncodingUnicode (the same value as
 * kCFStringEncodingUTF16) and kCFStringEncodingUTF32 are in the machine's byte order, unless a
 * leading byte-order mark says otherwise (the mark is then dropped).
 *
 * CFSTR("text") is a constant string, made once per call site from the literal (UTF-8) and
 * interned by content, so equal literals anywhere in the process give the same object. It lives
 * as long as the process: retain and release do nothing to it. It is nil only if the runtime
 * cannot allocate it (fault site "objc.alloc"); the next evaluation then tries again. Constant
 * strings are live objects of the runtime (class NSConstantString) that are never freed, so
 * leak checks leave that class out.
 *
 * Fault site: "cf.alloc" (every string creation except CFSTR answers nil). */
#ifndef QVX_CF_STRING_H
#define QVX_CF_STRING_H

#include "CoreFoundation/CFBase.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 CFStringEncoding;

enum {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUnicode = 0x0100,
  kCFStringEncodingUTF8 = 0x08000100,
  kCFStringEncodingUTF16 = 0x0100,
  kCFStringEncodingUTF16BE = 0x10000100,
  kCFStringEncodingUTF16LE = 0x14000100,
  kCFStringEncodingUTF32 = 0x0c000100,
  kCFStringEncodingUTF32BE = 0x18000100,
  kCFStringEncodingUTF32LE = 0x1c000100
};
#define kCFStringEncodingInvalidId (0xffffffffU)

/* A new string from numBytes bytes in encoding; nil when they are not valid in it. With
 * isExternalRepresentation, a leading UTF-8 byte-order mark is dropped as well. */
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8 *bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
/* A new string from the bytes of cStr up to its first zero byte, in encoding (also for UTF-16
 * and UTF-32, whose text therefore ends at the first zero byte); nil when cStr is nil or not
 * valid in the encoding. */
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char *cStr,
                                      CFStringEncoding encoding);
/* A new string of numChars UTF-16 units (copied; not checked for pairing). */
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar *chars,
                                         CFIndex numChars);

/* Length in UTF-16 units; 0 for nil. */
CFIndex CFStringGetLength(CFStringRef theString);
/* The unit at idx, which must lie within the string. */
UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
/* Copies the units of range (which must lie within the string) to buffer. A range outside the
 * string raises NSRangeException, here and in CFStringGetCharacterAtIndex. */
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar *buffer);
/* The string's own units, valid while it lives; nil for an empty string. */
const UniChar *CFStringGetCharactersPtr(CFStringRef theString);

/* Writes the text in encoding, then a zero (two bytes wide in UTF-16, four in UTF-32), into
 * buffer of bufferSize bytes. False (and buffer[0] set to zero when bufferSize > 0) when the
 * text and its terminator do not fit or a character has no form in the encoding (a lone
 * surrogate has none in any). */
Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
/* The text as zero-terminated bytes owned by the string, valid while it lives, or nil when
 * the string cannot answer it without conversion work it is not prepared to keep. Here: UTF-8
 * is always answered (made once and kept), and ASCII, Mac Roman and ISO Latin-1 are answered
 * for strings that are pure ASCII. */
const char *CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
/* The most bytes that length units can take in encoding (terminator not included); kCFNotFound
 * for an encoding that is not supported. */
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
/* True when strings can be made from and written in encoding. */
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);

/* Mutable strings. maxLength is the most units the string may hold (0: no limit); a change
 * that would pass it raises NSRangeException, and a copy of a longer string is nil. Changing a
 * string that is not mutable raises NSInvalidArgumentException, and a change that finds no
 * memory raises NSMallocException (the string is left as it was). */
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
/* A new mutable string holding theString's text; nil for nil. */
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                             CFStringRef theString);
void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString);
void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar *chars, CFIndex numChars);
/* Appends the zero-terminated bytes in encoding; bytes not valid in it append nothing. */
void CFStringAppendCString(CFMutableStringRef theString, const char *cStr,
                           CFStringEncoding encoding);

/* The Unicode normalisation forms (utf8proc does the work): canonical decomposition (D),
 * canonical composition (C), and their compatibility variants (KD, KC). Lone surrogates stay
 * as they are. */
typedef enum {
  kCFStringNormalizationFormD = 0,
  kCFStringNormalizationFormKD = 1,
  kCFStringNormalizationFormC = 2,
  kCFStringNormalizationFormKC = 3
} CFStringNormalizationForm;
void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm);

/* The interned constant string of a zero-terminated UTF-8 literal (Mac Roman when it is not
 * valid UTF-8). Use CFSTR, which calls this once per call site. */
CFStringRef qvx_CFStringMakeConstant(const char *cStr);

#ifdef __cplusplus
}

#include <atomic>

/* One lookup per call site, kept once it succeeded; "" text "" accepts string literals only. */
#define CFSTR(text)                                                   \
  ([]() -> CFStringRef {                                              \
    static std::atomic<CFStringRef> qvx_constant{nullptr};            \
    CFStringRef found = qvx_constant.load(std::memory_order_acquire); \
    if (found == nullptr) {                                           \
      found = qvx_CFStringMakeConstant("" text "");                   \
      qvx_constant.store(found, std::memory_order_release);           \
    }                                                                 \
    return found;                                                     \
  }())
#else
#define CFSTR(text) qvx_CFStringMakeConstant("" text "")
#endif

#endif

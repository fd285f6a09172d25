/* The basic Mac OS types that every platform API of this system is written in: fixed-width
 * integers with the 32-bit platform's spellings (SInt32 and UInt32 are long there), Boolean,
 * four-char codes, error codes, and the memory handles of the Memory Manager.
 *
 * Header only; Core Foundation, Core Services and the graphics stand-ins all build on it. */
#ifndef QVX_MACTYPES_H
#define QVX_MACTYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char UInt8;
typedef signed char SInt8;
typedef unsigned short UInt16;
typedef signed short SInt16;
typedef unsigned long UInt32;
typedef signed long SInt32;
typedef unsigned long long UInt64;
typedef signed long long SInt64;
typedef float Float32;
typedef double Float64;

typedef unsigned char Boolean;
typedef UInt16 UniChar;
typedef UInt32 UTF32Char;

typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;

typedef char *Ptr;
typedef Ptr *Handle;
typedef long Size;

/* Pascal strings: a length byte, then that many bytes. */
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char *StringPtr;
typedef const unsigned char *ConstStringPtr;
typedef const unsigned char *ConstStr255Param;

enum { noErr = 0, paramErr = -50, memFullErr = -108 };

#ifdef __cplusplus
}

#include <cstddef>

namespace qvx {

/* A four-char code from its text, as the multi-character constant 'QVXi' would give it
 * (0x51565869), without the compiler's multichar warning. */
constexpr FourCharCode FourCharCodeOf(const char (&code)[5]) {
  FourCharCode value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(code[i]);
  return value;
}

}  // namespace qvx
#endif

#endif

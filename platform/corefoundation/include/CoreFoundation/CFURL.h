/* CFURL: an RFC 3986 URL reference, possibly relative to a base URL. A CFURLRef is an
 * NSURL * (the same objects), immutable; CFRelease releases it.
 *
 * Text that is not a URL makes no URL: CFURLCreateWithString answers nil for empty text and
 * for any character a URL cannot hold where it stands (spaces, non-ASCII, '%' without two
 * hexadecimal digits, a second '#', brackets outside a host, a bad scheme or port).
 * A relative reference made with a base resolves against it (RFC 3986 section 5.2); the
 * component accessors marked "resolved" read that absolute URL, the others the URL's own text.
 * A reference that has a scheme is absolute and keeps no base.
 *
 * File URLs are written "file://localhost/path" (as Mac OS X 10.6 writes them), the path as
 * UTF-8 with every byte outside the unreserved characters (letters, digits, "-._~") and '/'
 * percent-encoded, and a directory's path ending in '/'. "file:///path" is read as well. A
 * relative file-system path is taken from the current directory. Only the POSIX path style is
 * supported: the others give nil.
 *
 * Fault site: "cf.alloc" (every URL creation answers nil). */
#ifndef QVX_CF_URL_H
#define QVX_CF_URL_H

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"

#ifdef __cplusplus
extern "C" {
struct qvx_CFURL : objc_object {};
#else
struct qvx_CFURL;
#endif

typedef const struct qvx_CFURL *CFURLRef;

typedef enum {
  kCFURLPOSIXPathStyle = 0,
  kCFURLHFSPathStyle = 1,
  kCFURLWindowsPathStyle = 2
} CFURLPathStyle;

/* A new URL of URLString relative to baseURL (nil: none); nil when URLString is nil or not a
 * URL. */
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL);
/* The URL's own text (relative to its base when it has one), owned by the URL. */
CFStringRef CFURLGetString(CFURLRef anURL);
/* The base URL, owned by the URL; nil for none. */
CFURLRef CFURLGetBaseURL(CFURLRef anURL);
/* A new URL of the resolved text, without a base (the URL itself, retained, when it has none). */
CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);

/* Resolved components as new strings; nil when the URL has none. The host name loses the
 * brackets of an IP literal and is percent-decoded. */
CFStringRef CFURLCopyScheme(CFURLRef anURL);
CFStringRef CFURLCopyHostName(CFURLRef anURL);
/* The URL's own path, percent-decoded, not resolved against the base (as on the platform); nil
 * when the decoded bytes are not UTF-8. */
CFStringRef CFURLCopyPath(CFURLRef anURL);
/* The resolved path, percent-decoded, without the trailing '/' of a directory (except for
 * "/"); nil for another path style or bytes that are not UTF-8. */
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
/* True when the resolved path ends in '/'. */
Boolean CFURLHasDirectoryPath(CFURLRef anURL);

/* A new file URL of the bytes of a POSIX path (not necessarily UTF-8); nil for an empty path. */
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8 *buffer,
                                                 CFIndex bufLen, Boolean isDirectory);
/* The same for a path given as a string (its UTF-8); nil for another path style. */
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
/* Writes the file URL's path (resolved when resolveAgainstBase), percent-decoded and without a
 * directory's trailing '/', then a zero byte, into buffer. False for a URL that is not a file
 * URL, a path holding a zero byte, or a buffer too small. */
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8 *buffer,
                                         CFIndex maxBufLen);

/* A new URL: url's own text with pathComponent (its UTF-8 percent-encoded as in file URLs, so
 * a '/' in it separates components) added to the path after a '/', ending in '/' when
 * isDirectory; query and fragment stay after the path, the base stays the base. Nil for a nil
 * or empty component. */
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory);

#ifdef __cplusplus
}
#endif
#endif

/* NSURL: the Foundation face of CFURL (the same objects; CoreFoundation/CFURL.h says what a URL
 * is and how file URLs are written). Messages, with encodings:
 *
 *   +URLWithString:                    "@12@0:4@8"     autoreleased; nil for text not a URL
 *   +URLWithString:relativeToURL:      "@16@0:4@8@12"
 *   -initWithString:                   "@12@0:4@8"
 *   -initWithString:relativeToURL:     "@16@0:4@8@12"
 *   +fileURLWithPath:                  "@12@0:4@8"     a directory when the path names one
 *   +fileURLWithPath:isDirectory:      "@16@0:4@8c12"
 *   -initFileURLWithPath:              "@12@0:4@8"
 *   -initFileURLWithPath:isDirectory:  "@16@0:4@8c12"
 *   -URLByAppendingPathComponent:      "@12@0:4@8"     autoreleased
 *   -absoluteString -relativeString    "@8@0:4"        the resolved text; the URL's own
 *   -absoluteURL -baseURL              "@8@0:4"
 *   -scheme -host                      "@8@0:4"        nil when there is none
 *   -path                              "@8@0:4"        resolved, percent-decoded, no trailing '/'
 *   -isFileURL                         "c8@0:4"
 *   -description -isEqual: -hash -copy
 *
 * A nil string or path raises NSInvalidArgumentException ("nil string parameter"), as on the
 * platform; an argument that is not a string raises it too. Initialisers release the receiver
 * that +alloc made and answer the new URL, or nil. */
#ifndef QVX_FOUNDATION_NSURL_H
#define QVX_FOUNDATION_NSURL_H

#include "CoreFoundation/CFURL.h"
#include "Foundation/NSObjCRuntime.h"

#endif

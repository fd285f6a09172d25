/* Icon Services: icon references for files, folders and file types. An IconRef is an opaque
 * pointer-sized value handed out from a process-wide table, with a count of owners; the last
 * ReleaseIconRef takes it out of the table. A value the table does not hold (a made-up
 * integer, an IconRef already released) is refused with invalidIconRefErr, never followed.
 *
 * What an icon shows is the drawing side's business (AppKit's NSImage initWithIconRef:); the
 * table keeps what the icon is of, which CoreServices/IconSources.hpp lets C++ code read: a
 * file (whose icon is the image in it when it holds one, else a document), a folder, or a
 * type. Asking twice for the icon of the same item gives the same IconRef with one more owner.
 *
 * Fault site: "cs.icon.alloc" (a new entry of the table fails with memFullErr). */
#ifndef QVX_CORESERVICES_ICONSCORE_H
#define QVX_CORESERVICES_ICONSCORE_H

#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueIconRef *IconRef;

enum { invalidIconRefErr = -2580, noSuchIconErr = -2582 };
enum { kIconServicesNormalUsageFlag = 0 };

/* The icon of the item an FSSpec names, with one owner for the caller; *theLabel (unless nil)
 * is 0, the item having no label. fnfErr when the item does not exist, paramErr for nil
 * arguments, as FSMakeFSSpec's errors for an FSSpec that names nothing. *theIconRef is nil on
 * failure. */
OSErr GetIconRefFromFile(const FSSpec *theFile, IconRef *theIconRef, SInt16 *theLabel);
/* The icon of a file type, by its creator and type codes, its extension or its MIME type (any
 * may be 0 or nil, not all), with one owner for the caller. */
OSErr GetIconRefFromTypeInfo(OSType inCreator, OSType inType, CFStringRef inExtension,
                             CFStringRef inMIMEType, UInt32 inUsageFlags, IconRef *outIconRef);
/* Add and drop one owner. */
OSErr AcquireIconRef(IconRef theIconRef);
OSErr ReleaseIconRef(IconRef theIconRef);
OSErr GetIconRefOwners(IconRef theIconRef, UInt16 *theRefCount);
/* True for an IconRef the table holds. */
Boolean IsValidIconRef(IconRef theIconRef);

#ifdef __cplusplus
}
#endif
#endif

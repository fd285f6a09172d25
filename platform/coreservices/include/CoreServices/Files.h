/* The File Manager's references to files and folders, over the POSIX file system.
 *
 * An FSRef (80 bytes, opaque) stands for an existing item; an FSSpec (70 bytes, the Mac's
 * 2-byte-aligned layout: vRefNum, parID, then the name as a Pascal string of at most 63 bytes
 * in Mac Roman) names an item by its folder and name, whether it exists or not. Both map to
 * POSIX paths through one process-wide table: an FSRef holds a table key and a check value,
 * and an FSSpec's parID is a folder's node ID (its key plus 2, so "/" is fsRtDirID and its
 * parent fsRtParID). The table only grows, as FSRefs are plain values that nobody releases; a
 * path is entered once, however often it is asked for. An FSRef this library did not fill in
 * is refused with paramErr, never followed.
 *
 * Paths are the bytes of the file system, resolved (symbolic links followed, as FSPathMakeRef
 * does) and absolute; relative paths are taken from the current directory. There is one
 * volume, kQVXVolumeRefNum (0, the default volume, is accepted for it too). Names in FSSpecs
 * are read from the disk's UTF-8 and composed (Unicode Form C) before they are written in Mac
 * Roman; an FSSpec's name finds the item whose name composes to the same text.
 *
 * CFURLCreateFromFSRef and CFURLGetFSRef are Core Foundation's names on the platform; they are
 * here because this is the library that knows FSRefs.
 *
 * Fault site: "cs.file.table" (entering a path not yet in the table fails with memFullErr). */
#ifndef QVX_CORESERVICES_FILES_H
#define QVX_CORESERVICES_FILES_H

#include "CoreFoundation/CFURL.h"
#include "MacTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  nsvErr = -35,           /* no such volume */
  ioErr = -36,            /* the file system answered an error */
  bdNamErr = -37,         /* a name that cannot be (too long, a ':' or no Mac Roman form) */
  fnfErr = -43,           /* no such file or folder */
  dirNFErr = -120,        /* no such folder */
  pathTooLongErr = -2110, /* the path does not fit the caller's buffer */
  errFSRefsDifferent = -1420
};

enum { fsRtParID = 1, fsRtDirID = 2, kQVXVolumeRefNum = -100 };

typedef struct FSRef {
  UInt8 hidden[80];
} FSRef;
typedef FSRef *FSRefPtr;

#pragma pack(push, 2)
typedef struct FSSpec {
  SInt16 vRefNum;
  SInt32 parID;
  Str63 name;
} FSSpec;
#pragma pack(pop)
typedef FSSpec *FSSpecPtr;

typedef struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
} HFSUniStr255;

/* The FSRef of the item at the zero-terminated path; *isDirectory (unless nil) says whether it
 * is a folder. fnfErr when there is no such item, paramErr for nil arguments or an empty
 * path, bdNamErr for a path too long for the system, ioErr for another failure. */
OSStatus FSPathMakeRef(const UInt8 *path, FSRef *ref, Boolean *isDirectory);
/* The item's path, zero-terminated, into path of maxPathSize bytes. paramErr for an FSRef not
 * made here, fnfErr when the item is gone, pathTooLongErr when the buffer is too small. */
OSStatus FSRefMakePath(const FSRef *ref, UInt8 *path, UInt32 maxPathSize);
/* noErr when both stand for the same item, errFSRefsDifferent otherwise, paramErr when either
 * was not made here. */
OSErr FSCompareFSRefs(const FSRef *ref1, const FSRef *ref2);

/* The FSSpec of fileName (a Pascal string: a leaf name without ':', at most 63 bytes in Mac
 * Roman) in the folder dirID; an empty or nil name names the folder itself. noErr when the
 * item exists, fnfErr when it does not (*spec is filled in all the same), dirNFErr when dirID
 * is no folder, nsvErr for another volume, bdNamErr for a name that cannot be. */
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec *spec);
/* The FSRef of the item an FSSpec names: fnfErr when it does not exist, as FSMakeFSSpec's
 * errors for an FSSpec that names nothing. */
OSErr FSpMakeFSRef(const FSSpec *source, FSRef *newRef);

/* A new file URL of the FSRef's item (a folder's ending in '/'); nil for an FSRef not made
 * here or an item that is gone. */
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef *fsRef);
/* The FSRef of a file URL's item; false when the URL is not a file URL or the item does not
 * exist. */
Boolean CFURLGetFSRef(CFURLRef url, FSRef *fsRef);

#ifdef __cplusplus
}
static_assert(sizeof(FSRef) == 80 && sizeof(FSSpec) == 70 && sizeof(HFSUniStr255) == 512);
#endif
#endif

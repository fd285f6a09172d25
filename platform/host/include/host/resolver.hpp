// The resolver handed to REALPluginMain: an entry's name to the host function, or nil.
//
// Served: RegisterPluginVersion, PluginRegisterClass, PluginNewInstance, REALLockObject,
// REALUnlockObject, REALBuildString, REALSetStringEncoding, REALConvertString,
// REALUnlockString, REALSetPropValueString, REALGetPropValueInt, REALLoadObjectMethod (rows of
// registered classes), RuntimeRaiseException, RuntimeMsgBox,
// RuntimeArrayCreateSingleDimBoundedArray, RuntimeArrayDirectGetInsertProc; then the picture
// entries newPicture, pluginPictureGraphicsGetter, REALGetPictureMask, lockPictureDescription,
// unlockPictureDescription, REALBuildPictureFromGWorld (host/pictures.hpp says what they do);
// then the folder item entries REALFSRefFromFolderItem, REALFSSpecFromFolderItem
// (host/folder_items.hpp).
//
// Strings made by REALBuildString hold bytes without a text encoding (REAL_ENCODING_NONE)
// until stamped with REALSetStringEncoding. REALConvertString knows the Core Foundation
// encodings Mac Roman (0, also how bytes without an encoding are read), UTF-16 (0x0100) and
// UTF-32 (0x0C000100) in host byte order, UTF-8 (0x08000100) and ASCII (0x0600), and gives nil
// for any other encoding or for bytes not valid in the source encoding.
//
// The environment variable QVX_HOST_MISSING (entry names, comma-separated) makes the resolver
// answer nil for those entries from the start, as a host without them would, so that a host
// program run as a process (qvx) can be tried on such a host; a name that is not served above
// stops the program. Host::answer_all_entries answers them again.
#pragma once

#include <string>
#include <vector>

#include "host/export.hpp"
#include "rb/plugin_abi.h"

namespace host {

// What the resolver answers now, honouring the entries told to answer nil.
HOST_API void *resolve_entry(const char *name);
// The names of every served entry, in the order above.
HOST_API std::vector<std::string> served_entries();

}  // namespace host

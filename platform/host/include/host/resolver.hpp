// The resolver handed to REALPluginMain: an entry's name to the host function, or nil.
//
// Served: RegisterPluginVersion, PluginRegisterClass, PluginNewInstance, REALLockObject,
// REALUnlockObject, REALBuildString, REALSetStringEncoding, REALConvertString,
// REALUnlockString, REALSetPropValueString, REALGetPropValueInt, REALLoadObjectMethod (rows of
// registered classes), RuntimeRaiseException, RuntimeMsgBox,
// RuntimeArrayCreateSingleDimBoundedArray, RuntimeArrayDirectGetInsertProc.
//
// Not served yet, answered nil like any unknown name until this host has pictures, graphics
// and folder items: newPicture, pluginPictureGraphicsGetter, REALGetPictureMask,
// lockPictureDescription, unlockPictureDescription, REALBuildPictureFromGWorld,
// REALFSRefFromFolderItem, REALFSSpecFromFolderItem.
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

// The host runtime as a bundle reaches it: every entry through the resolver that
// REALPluginMain was given. Entries are looked up by name on first use and cached; a nil answer
// is asked again next time, and until the host answers, the call does nothing and gives 0,
// false or nil. Each bundle that links this keeps its own resolver and cache.
#pragma once

#include <cstdint>

#include "rb/plugin_abi.h"

namespace rb {

// Keeps the resolver for every later host call (nil forgets it). A new resolver empties every
// entry's cache.
void SetResolver(REALResolver resolver);

// One entry's cached answer, valid for the resolver it came from.
struct EntrySlot {
  void *function = nullptr;
  unsigned generation = 0;
};
// Looks an entry up through its slot; nil when there is no resolver or the host lacks it.
void *LookupEntry(const char *name, EntrySlot &slot);

bool RegisterPluginVersion(int32_t version);  // false when the host lacks the entry
// Registers the record and keeps the instance-data offset the host wrote into it.
void PluginRegisterClass(REALclassDefinition *record);
REALobject PluginNewInstance(const char *class_name);
void REALLockObject(REALobject object);
void REALUnlockObject(REALobject object);
REALstring REALBuildString(const char *bytes, int32_t byte_count);
void REALSetStringEncoding(REALstring string, uint32_t encoding);
REALstring REALConvertString(REALstring string, uint32_t encoding);
void REALUnlockString(REALstring string);
bool REALSetPropValueString(REALobject object, const char *property, REALstring value);
bool REALGetPropValueInt(REALobject object, const char *property, int32_t *value);
void RuntimeRaiseException(REALobject exception);
void RuntimeMsgBox(REALstring text);
bool REALFSRefFromFolderItem(REALfolderItem item, void *fsref, void *hfs_name_or_nil);
bool REALFSSpecFromFolderItem(void *fsspec, REALfolderItem item);
REALarray RuntimeArrayCreateSingleDimBoundedArray(int32_t element_kind, int32_t upper_bound);
REALArrayInsertProc RuntimeArrayDirectGetInsertProc(REALarray array);
REALpicture newPicture(int32_t width, int32_t height, int32_t depth);
REALgraphics pluginPictureGraphicsGetter(REALpicture picture);
void *REALLoadObjectMethod(REALobject object, const char *declaration);
REALpicture REALGetPictureMask(REALpicture picture, bool create);
bool lockPictureDescription(REALpicture picture, REALpictureDescription *description);
void unlockPictureDescription(REALpicture picture);
REALpicture REALBuildPictureFromGWorld(void *gworld, bool keep_gworld);

// Where the instance data begins in every host object: the offset the host wrote into word 5 of
// the last class record this bundle registered (the host gives every class the same one).
uint32_t InstanceDataOffset();
// Instance data of a host object.
inline void *InstanceData(REALobject object) {
  return reinterpret_cast<char *>(object) + InstanceDataOffset();
}

}  // namespace rb

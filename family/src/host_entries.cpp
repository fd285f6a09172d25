// One cached slot per entry; see host_entries.h for the lookup rule.
#include "family/host_entries.h"

namespace rb {
namespace {

// Null until SetResolver runs; until then each lookup gives nil and the wrappers below fall back
// to their failure results.
REALResolver resolver_ = nullptr;
unsigned generation_ = 1;  // a new resolver makes every cached answer stale
// Until a record is registered no object of this bundle exists; the interface's value stands.
uint32_t instance_data_offset_ = REAL_INSTANCE_DATA_OFFSET;

// The entry's typed function, or nil. Each call site keeps its own cache slot.
template <class Proc>
Proc Entry(const char *name, EntrySlot &slot) {
  // Nothing checks the cast: Proc must match the signature and calling convention of the host
  // function called name, or the call through it is undefined.
  return reinterpret_cast<Proc>(LookupEntry(name, slot));
}

// The name is used both as an identifier and, stringised, as the text given to the resolver, so it
// must be spelled exactly as the host knows it. The slot is a function static, so it lasts between
// calls, and fn is declared in the wrapper's own scope.
#define RB_ENTRY(proc_type, name) \
  static EntrySlot slot_##name;   \
  auto fn = Entry<proc_type>(#name, slot_##name)

}  // namespace

// Slots are not cleared here. With generation_ going from 1 to 2, a slot filled under 1 still
// holds its old pointer until its next LookupEntry, which sees the mismatch and drops it.
void SetResolver(REALResolver resolver) {
  resolver_ = resolver;
  ++generation_;
}

void *LookupEntry(const char *name, EntrySlot &slot) {
  // The stale check comes first, so that a pointer from an earlier resolver is never returned,
  // even when the new resolver is null.
  if (slot.generation != generation_) slot = EntrySlot{nullptr, generation_};
  // Only a found function is cached. A name the resolver answers with nil is asked for again on
  // every call, so an entry that appears later is still picked up.
  if (slot.function == nullptr && resolver_ != nullptr) slot.function = resolver_(name);
  return slot.function;
}

// True says only that the entry existed and was called; whatever the host makes of the version is
// not reported.
bool RegisterPluginVersion(int32_t version) {
  RB_ENTRY(RegisterPluginVersionProc, RegisterPluginVersion);
  if (fn == nullptr) return false;
  fn(version);
  return true;
}

void PluginRegisterClass(REALclassDefinition *record) {
  RB_ENTRY(PluginRegisterClassProc, PluginRegisterClass);
  if (fn == nullptr) return;
  fn(record);
  // Read after the call, so that an offset the host writes into the record is seen. Zero keeps the
  // previous value. One offset serves the whole bundle, so the latest non-zero one wins.
  if (record->instanceDataOffset != 0) instance_data_offset_ = record->instanceDataOffset;
}

uint32_t InstanceDataOffset() { return instance_data_offset_; }

// Nil can mean a missing entry or a nil answer from the host; the caller cannot tell which.
REALobject PluginNewInstance(const char *class_name) {
  RB_ENTRY(PluginNewInstanceProc, PluginNewInstance);
  return fn != nullptr ? fn(class_name) : nullptr;
}

void REALLockObject(REALobject object) {
  RB_ENTRY(REALLockObjectProc, REALLockObject);
  if (fn != nullptr) fn(object);
}

void REALUnlockObject(REALobject object) {
  RB_ENTRY(REALUnlockObjectProc, REALUnlockObject);
  if (fn != nullptr) fn(object);
}

REALstring REALBuildString(const char *bytes, int32_t byte_count) {
  RB_ENTRY(REALBuildStringProc, REALBuildString);
  return fn != nullptr ? fn(bytes, byte_count) : nullptr;
}

void REALSetStringEncoding(REALstring string, uint32_t encoding) {
  RB_ENTRY(REALSetStringEncodingProc, REALSetStringEncoding);
  if (fn != nullptr) fn(string, encoding);
}

REALstring REALConvertString(REALstring string, uint32_t encoding) {
  RB_ENTRY(REALConvertStringProc, REALConvertString);
  return fn != nullptr ? fn(string, encoding) : nullptr;
}

void REALUnlockString(REALstring string) {
  RB_ENTRY(REALUnlockStringProc, REALUnlockString);
  if (fn != nullptr) fn(string);
}

bool REALSetPropValueString(REALobject object, const char *property, REALstring value) {
  RB_ENTRY(REALSetPropValueStringProc, REALSetPropValueString);
  return fn != nullptr && fn(object, property, value) != 0;
}

// When the entry is missing, *value is left untouched, so it may be read only after a true result.
bool REALGetPropValueInt(REALobject object, const char *property, int32_t *value) {
  RB_ENTRY(REALGetPropValueIntProc, REALGetPropValueInt);
  return fn != nullptr && fn(object, property, value) != 0;
}

// With no entry this returns having raised nothing, so the caller must still leave by a normal
// path of its own.
void RuntimeRaiseException(REALobject exception) {
  RB_ENTRY(RuntimeRaiseExceptionProc, RuntimeRaiseException);
  if (fn != nullptr) fn(exception);
}

void RuntimeMsgBox(REALstring text) {
  RB_ENTRY(RuntimeMsgBoxProc, RuntimeMsgBox);
  if (fn != nullptr) fn(text);
}

bool REALFSRefFromFolderItem(REALfolderItem item, void *fsref, void *hfs_name_or_nil) {
  RB_ENTRY(REALFSRefFromFolderItemProc, REALFSRefFromFolderItem);
  return fn != nullptr && fn(item, fsref, hfs_name_or_nil) != 0;
}

// The buffer comes first here and the item second, the reverse of REALFSRefFromFolderItem.
bool REALFSSpecFromFolderItem(void *fsspec, REALfolderItem item) {
  RB_ENTRY(REALFSSpecFromFolderItemProc, REALFSSpecFromFolderItem);
  return fn != nullptr && fn(fsspec, item) != 0;
}

REALarray RuntimeArrayCreateSingleDimBoundedArray(int32_t element_kind, int32_t upper_bound) {
  RB_ENTRY(RuntimeArrayCreateSingleDimBoundedArrayProc, RuntimeArrayCreateSingleDimBoundedArray);
  return fn != nullptr ? fn(element_kind, upper_bound) : nullptr;
}

// The returned function is not cached here: it is asked for with each array, and must be tested
// for nil before it is called.
REALArrayInsertProc RuntimeArrayDirectGetInsertProc(REALarray array) {
  RB_ENTRY(RuntimeArrayDirectGetInsertProcProc, RuntimeArrayDirectGetInsertProc);
  return fn != nullptr ? fn(array) : nullptr;
}

REALpicture newPicture(int32_t width, int32_t height, int32_t depth) {
  RB_ENTRY(newPictureProc, newPicture);
  return fn != nullptr ? fn(width, height, depth) : nullptr;
}

REALgraphics pluginPictureGraphicsGetter(REALpicture picture) {
  RB_ENTRY(pluginPictureGraphicsGetterProc, pluginPictureGraphicsGetter);
  return fn != nullptr ? fn(picture) : nullptr;
}

void *REALLoadObjectMethod(REALobject object, const char *declaration) {
  RB_ENTRY(REALLoadObjectMethodProc, REALLoadObjectMethod);
  return fn != nullptr ? fn(object, declaration) : nullptr;
}

REALpicture REALGetPictureMask(REALpicture picture, bool create) {
  RB_ENTRY(REALGetPictureMaskProc, REALGetPictureMask);
  return fn != nullptr ? fn(picture, create ? 1 : 0) : nullptr;
}

// False means the host was never called and description is unfilled; true means only that the call
// was made, since the entry's own result is not passed on.
bool lockPictureDescription(REALpicture picture, REALpictureDescription *description) {
  RB_ENTRY(lockPictureDescriptionProc, lockPictureDescription);
  if (fn == nullptr) return false;
  fn(picture, description);
  return true;
}

void unlockPictureDescription(REALpicture picture) {
  RB_ENTRY(unlockPictureDescriptionProc, unlockPictureDescription);
  if (fn != nullptr) fn(picture);
}

REALpicture REALBuildPictureFromGWorld(void *gworld, bool keep_gworld) {
  RB_ENTRY(REALBuildPictureFromGWorldProc, REALBuildPictureFromGWorld);
  return fn != nullptr ? fn(gworld, keep_gworld ? 1 : 0) : nullptr;
}

}  // namespace rb

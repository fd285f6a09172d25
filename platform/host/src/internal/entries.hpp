// The host entries that the resolver answers. Each lives beside the state it works on; none
// is exported from the library, so bundles reach them only through the resolver.
#pragma once

#include "rb/plugin_abi.h"

namespace host::entries {

void RegisterPluginVersion(int32_t version);
void PluginRegisterClass(REALclassDefinition *record);
REALobject PluginNewInstance(const char *class_name);
void REALLockObject(REALobject object);
void REALUnlockObject(REALobject object);
REALstring REALBuildString(const char *bytes, int32_t byte_count);
void REALSetStringEncoding(REALstring string, uint32_t encoding);
REALstring REALConvertString(REALstring string, uint32_t encoding);
void REALUnlockString(REALstring string);
RBBoolean REALSetPropValueString(REALobject object, const char *property, REALstring value);
RBBoolean REALGetPropValueInt(REALobject object, const char *property, int32_t *value);
void *REALLoadObjectMethod(REALobject object, const char *declaration);
void RuntimeRaiseException(REALobject exception);
void RuntimeMsgBox(REALstring text);
REALarray RuntimeArrayCreateSingleDimBoundedArray(int32_t element_kind, int32_t upper_bound);
REALArrayInsertProc RuntimeArrayDirectGetInsertProc(REALarray array);

}  // namespace host::entries

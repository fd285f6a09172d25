// Word 0 of a wrapper object's instance data: the retained Cocoa object it holds, or nil.
// Word 1 is never used.
#pragma once

#include "family/host_entries.h"
#include "objc/runtime.h"

inline id &HeldObject(REALobject wrapper) { return *static_cast<id *>(rb::InstanceData(wrapper)); }

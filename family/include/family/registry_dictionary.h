// The object registry that the plug-in family shares in one process: a mutable dictionary from
// a Cocoa object's address to the wrapper object that holds it, holding no reference on either
// side. Whichever bundle of the family runs first creates it and publishes its address under
// the Gestalt selector 'QVXi'; the others find it there.
#pragma once

#include "CoreFoundation/CoreFoundation.h"
#include "objc/runtime.h"
#include "rb/plugin_abi.h"

constexpr OSType kRegistryGestaltSelector = qvx::FourCharCodeOf("QVXi");
constexpr CFIndex kRegistryCapacity = 1024;

// The registry published under 'QVXi', or a new one published there now; nil when none can be
// made (registry work then does nothing).
CFMutableDictionaryRef FindOrPublishRegistry();

// Entry work on a registry, shared by the bundles; each does nothing for a nil registry or a nil
// object. Enter leaves an existing entry of the object unchanged; Leave removes the object's
// entry only when it names wrapper; Lookup gives the wrapper entered for the object, without a
// new reference, or nil.
void RegistryEnter(CFMutableDictionaryRef registry, id object, REALobject wrapper);
void RegistryLeave(CFMutableDictionaryRef registry, id object, REALobject wrapper);
REALobject RegistryLookup(CFMutableDictionaryRef registry, id object);

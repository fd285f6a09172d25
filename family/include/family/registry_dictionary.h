// The object registry that the plug-in family shares in one process: a mutable dictionary from
// a Cocoa object's address to the wrapper object that holds it, holding no reference on either
// side. Whichever bundle of the family runs first creates it and publishes its address under
// the Gestalt selector 'QVXi'; the others find it there.
#pragma once

#include "CoreFoundation/CoreFoundation.h"

constexpr OSType kRegistryGestaltSelector = qvx::FourCharCodeOf("QVXi");
constexpr CFIndex kRegistryCapacity = 1024;

// The registry published under 'QVXi', or a new one published there now; nil when none can be
// made (registry work then does nothing).
CFMutableDictionaryRef FindOrPublishRegistry();

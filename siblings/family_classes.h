// The class records of the sibling bundle, and the registry it shares with the plug-in.
#pragma once

#include "CoreFoundation/CoreFoundation.h"
#include "rb/plugin_abi.h"

REALclassDefinition *ColorClassRecord();
REALclassDefinition *SizeClassRecord();
REALclassDefinition *ExceptionClassRecord();

// The family registry, found under 'QVXi' or published there on first use; nil when none can
// be made.
CFMutableDictionaryRef FamilyRegistry();

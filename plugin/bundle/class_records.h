// The two class records the plug-in registers, and the format number they carry.
#pragma once

#include "rb/plugin_abi.h"

constexpr uint32_t kClassRecordFormat = REAL_CLASS_FORMAT;

REALclassDefinition *ImageClassRecord();
REALclassDefinition *ImageRepClassRecord();

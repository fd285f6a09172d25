// The picture entries, served beside the resolver's own table: newPicture,
// pluginPictureGraphicsGetter, REALGetPictureMask, lockPictureDescription,
// unlockPictureDescription, REALBuildPictureFromGWorld.
#pragma once

#include <string>
#include <vector>

#include "rb/plugin_abi.h"

namespace host::detail {

// The picture entry of that name, or nil.
void *picture_entry(const char *name);
std::vector<std::string> picture_entry_names();

}  // namespace host::detail

namespace host::entries {

REALpicture newPicture(int32_t width, int32_t height, int32_t depth);
REALgraphics pluginPictureGraphicsGetter(REALpicture picture);
REALpicture REALGetPictureMask(REALpicture picture, RBBoolean create);
void lockPictureDescription(REALpicture picture, REALpictureDescription *description);
void unlockPictureDescription(REALpicture picture);
REALpicture REALBuildPictureFromGWorld(void *gworld, RBBoolean keep_gworld);

}  // namespace host::entries

// Finding and loading the family's bundles, in the order the host loads them: the sibling
// bundle first, whose classes the plug-in makes by name, then the plug-in.
#pragma once

#include <string>

namespace qvx {

// $QVX_BUNDLE_DIR when set, else the lib folder beside the folder holding the program.
std::string bundle_folder();
// Loads QVXFamily.so, then NSImageQVX.so; the reason when one cannot be loaded or registers no
// class, else empty.
std::string load_family_bundles();

}  // namespace qvx

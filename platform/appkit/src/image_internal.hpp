// What NSImage's files share: its instance variables, attaching representations, the shared
// tail of the loading initialisers, the system images and the name table's hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/Foundation.h"
#include "image_attributes.hpp"
#include "objc/retained.hpp"

namespace appkit {

struct ImageIvars {
  NSSize size;
  bool size_set;       // an explicit, non-zero size; otherwise the first representation's
  id representations;  // retained NSMutableArray, nil until the first is added
  id name;             // retained NSString, or nil
  ImageAttributes attributes;
};

ImageIvars &IvarsOf(id image);
Class ImageClass();

// The image's representations in order, as they are now.
std::vector<id> RepresentationList(id image);

// Appends rep (retained by the image) unless the image holds it already; false when the list
// cannot be made or grown.
bool AttachRepresentation(id image, id rep);

// Attaches every representation to the image freshly allocated as self and answers it; on any
// failure (reps empty included) releases self and answers nil, leaving nothing behind.
id FinishImageInit(id self, std::vector<objc::Retained<>> &reps);

struct DataBytes;  // bitmap_rep_internal.hpp

// Decodes the bytes (nil gives nothing) into the image freshly allocated as self; releases self
// and answers nil when they do not decode.
id InitImageFromBytes(id self, const DataBytes &encoded, bool apply_orientation);
// The same of a file's or URL's bytes, the file's orientation applied; nil too when the file was
// cut shorter while it was read.
struct ResourceBytes;  // resource_loading.hpp
id InitImageFromResource(id self, const ResourceBytes &bytes);

// A new image (+1) of the system image with that name ("NSCaution", "NSApplicationIcon",
// "NSComputer", "NSFolder"), drawn now; nil for any other name or when drawing runs out of
// memory.
id NewSystemImage(const std::string &name);

// The representations of the generic icon of a document or a folder (32 × 32 points), drawn
// now; false when memory runs out.
enum class GenericIcon { Document, Folder };
constexpr float kIconPoints = 32.0f;
bool GenericIconRepresentations(GenericIcon icon, std::vector<objc::Retained<>> &reps);

// Called from -dealloc so that a destroyed image gives its name up.
void ForgetImageName(id image);

}  // namespace appkit

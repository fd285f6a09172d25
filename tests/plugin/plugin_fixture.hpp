// The plug-in's own code linked into the test program and registered with the host through its
// REALPluginMain, beside the sibling bundle; so tests can call the plug-in's functions
// (WrapperForImage, EnsureCocoaEnvironment...) directly as well as its rows through the host.
#pragma once

#include <functional>
#include <string>

#include "Foundation/NSGeometry.h"
#include "bundle_fixture.hpp"
#include "host/folder_items.hpp"
#include "host/pictures.hpp"
#include "host/value.hpp"
#include "objc/runtime.h"

namespace qvxtest {

// Registers the linked plug-in once per process; with warm_environment the Cocoa environment
// is made ready before the first test.
void RegisterLinkedPluginOnce(bool warm_environment);

// The bytes of a corpus file ("png/basn6a08.png") as a host string without a text encoding;
// nil when the file is empty or cannot be read.
host::String CorpusFileBytes(const std::string &name);
// The same of any file.
host::String FileHostBytes(const std::string &path);

// A new plain NSImageRep (+1) of the given pixel size.
id NewRep(int wide, int high);

// The Cocoa object in word 0 of a host object of the plug-in's classes.
id Held(const host::Object &object);
// The point size of the image a host NSImageQVX holds.
NSSize HeldSize(const host::Object &image);
// A new NSImageQVX made with "Constructor(width as double, height as double)".
host::Object ImageOfSize(double width, double height);

// What a caller with nothing particular to pass gives a row's parameters: image bytes for a
// string, the picture, the file, an NSSizeQVX; the representation is asked for only when a
// parameter is one.
struct PlainSources {
  const host::String &bytes;
  const host::Picture &picture;
  const host::FolderItem &file;
  const host::Object &size;
  std::function<host::Object()> representation;
};
// A plain value of the declared type: 1, 16.0, false, the sources above; nil for arrays,
// variants and other objects.
host::Value PlainValue(const host::TypeRef &type, const PlainSources &sources);

class PluginTest : public BundleTest {
 protected:
  static void SetUpTestSuite() { RegisterLinkedPluginOnce(true); }
};

}  // namespace qvxtest

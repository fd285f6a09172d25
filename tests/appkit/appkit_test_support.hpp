// Helpers shared by the AppKit tests: corpus files and the manifest, NSData from bytes, small
// encoded images made with the pixel engine, and short spellings of the messages the tests send
// most.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AppKit/AppKit.h"
#include "corpus_files.hpp"
#include "imaging/codecs.hpp"
#include "leak_checked_test.hpp"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace appkit_test {

// The corpus and its manifest, as every area's tests see them.
using qvxtest::CorpusDir;
using qvxtest::FileBytes;
using qvxtest::ManifestRow;
using qvxtest::ReadManifest;

// An autoreleased NSData holding the bytes.
id DataOf(const std::vector<std::uint8_t> &bytes);

// An 8-bit RGBA bitmap of the given size and resolution, pixel (x, y) = (x, y, 7, 255).
imaging::Bitmap TestBitmap(std::int32_t width, std::int32_t height, double dpi = 72.0);
// The bitmap encoded in a format (the test fails when it cannot be).
std::vector<std::uint8_t> Encoded(imaging::Format format, const imaging::Bitmap &bitmap);
std::vector<std::uint8_t> PngBytes(std::int32_t width, std::int32_t height, double dpi = 72.0);

// +[NSImage alloc] then the init message with one object argument; the answer (+1) or nil.
id NewImageWith(SEL init, id argument);
// The image's representations, in order (borrowed).
std::vector<id> RepresentationsOf(id image);
NSSize SizeOf(id object);
int PixelsWide(id rep);
int PixelsHigh(id rep);
std::string TextOf(id string);  // "<nil>" for nil

// The name of the NSException the call raised, or "" when it raised none.
template <class F>
std::string RaisedName(F call) {
  try {
    call();
  } catch (const objc::Exception &e) {
    return TextOf(objc::send<id>(e.object(), objc::sel<"name">()));
  }
  return "";
}

std::size_t LiveImages();

}  // namespace appkit_test

// The general pasteboard exists before the counts are taken (it lives for the process) and is
// emptied after each test, so that tests that write to it leak nothing.
class PasteboardTest : public LeakCheckedTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  id pasteboard_ = nullptr;
};

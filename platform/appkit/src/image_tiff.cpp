// TIFF data of images and bitmap representations: -[NSImage TIFFRepresentation] with every
// representation that holds pixels as one page (the lockFocus cache rendered as a premultiplied
// RGBA page), and -TIFFRepresentationUsingCompression:factor: with AppKit's compression codes.
#include <climits>
#include <new>
#include <vector>

#include "AppKit/RepresentationPixels.hpp"
#include "CoreFoundation/ClassDefinition.hpp"
#include "Foundation/DataOverBytes.hpp"
#include "bitmap_rep_internal.hpp"
#include "drawing_internal.hpp"
#include "encoding_internal.hpp"
#include "fault/fault.h"
#include "image_drawing_internal.hpp"
#include "image_internal.hpp"
#include "imaging/codecs.hpp"
#include "objc/send.hpp"

namespace {

// AppKit's codes as the encoder takes them: NSTIFFCompressionNone 1, CCITTFAX3 3, CCITTFAX4 4,
// LZW 5, JPEG 6 and PackBits 32773; the encoder writes a page uncompressed where a code does
// not apply to it (CCITT for anything but 1-bit pages, JPEG for pages with alpha or 16 bits).
// Any other code, Cocoa's NeXT and old JPEG among them, writes no compression.
int TiffCode(unsigned compression) {
  switch (compression) {
    case imaging::kTiffNone:
    case imaging::kTiffCCITT3:
    case imaging::kTiffCCITT4:
    case imaging::kTiffLZW:
    case imaging::kTiffOldJPEG:
    case imaging::kTiffPackBits:
      return int(compression);
    default:
      return imaging::kTiffNone;
  }
}

imaging::EncodeOptions OptionsFor(unsigned compression, float factor) {
  imaging::EncodeOptions options;
  options.tiff_compression = TiffCode(compression);
  options.quality = factor;
  return options;
}

// TIFF data of the pages; nil for no pages or when the encoder fails.
id TiffData(const std::vector<imaging::Bitmap> &pages, unsigned compression, float factor) {
  if (pages.empty()) return nullptr;
  imaging::EncodedBytes bytes;
  if (!imaging::encode_tiff(pages, OptionsFor(compression, factor), bytes)) return nullptr;
  return appkit::DataTakingBytes(std::move(bytes));
}

id TiffDataOfRows(const std::vector<imaging::TiffRowPage> &pages, unsigned compression,
                  float factor) {
  if (pages.empty()) return nullptr;
  imaging::EncodedBytes bytes;
  if (!imaging::encode_tiff_rows(pages, OptionsFor(compression, factor), bytes)) return nullptr;
  return appkit::DataTakingBytes(std::move(bytes));
}

std::vector<imaging::Bitmap> PagesOf(id image) {
  std::vector<imaging::Bitmap> pages;
  for (id rep : appkit::RepresentationList(image)) {
    imaging::Bitmap page;
    if (appkit::RepresentationPixels(rep, page)) pages.push_back(std::move(page));
  }
  return pages;
}

// The pages of an image whose only representations with pixels are lockFocus caches, written
// row by row from their surfaces (the rows their premultiplied bitmaps would give, without a
// copy of each whole surface first); false when any other representation holds pixels.
bool CachePagesOf(id image, std::vector<imaging::TiffRowPage> &pages) {
  for (id rep : appkit::RepresentationList(image)) {
    imaging::TiffRowPage page;
    if (appkit::CachedTiffPage(rep, page)) {
      pages.push_back(std::move(page));
    } else if (appkit::RepresentationHasPixels(rep)) {
      return false;
    }
  }
  return true;
}

id ImageTiffWithCompression(id self, SEL, unsigned compression, float factor) {
  std::vector<imaging::TiffRowPage> caches;
  if (CachePagesOf(self, caches) && !caches.empty()) {
    return TiffDataOfRows(caches, compression, factor);
  }
  return TiffData(PagesOf(self), compression, factor);
}

id ImageTiff(id self, SEL) {
  return ImageTiffWithCompression(self, nullptr, imaging::kTiffNone, 0);
}

id RepTiffWithCompression(id self, SEL, unsigned compression, float factor) {
  imaging::Bitmap page;
  if (!appkit::RepresentationPixels(self, page)) return nullptr;
  return TiffData({page}, compression, factor);
}

id RepTiff(id self, SEL) { return RepTiffWithCompression(self, nullptr, imaging::kTiffNone, 0); }

}  // namespace

namespace appkit {

id DataTakingBytes(imaging::EncodedBytes &&bytes) {
  if (bytes.size() > UINT_MAX) return nullptr;
  bytes.shrink_to_fit();  // the data may live long; room reserved for growth goes back
  if (qvx_fault_hit("appkit.data.keep")) return nullptr;
  auto *kept = new (std::nothrow) imaging::EncodedBytes(std::move(bytes));
  if (kept == nullptr) return nullptr;
  return ns::DataOverBytes(
      kept->data(), unsigned(kept->size()),
      [](void *owner) { delete static_cast<imaging::EncodedBytes *>(owner); }, kept);
}

void RegisterImageTiff() {
  const char *with_compression = "@16@0:4I8f12";
  cf::AddInstanceMethods(ImageClass(), {
                                           {"TIFFRepresentation", cf::Imp(ImageTiff), "@8@0:4"},
                                           {"TIFFRepresentationUsingCompression:factor:",
                                            cf::Imp(ImageTiffWithCompression), with_compression},
                                       });
  cf::AddInstanceMethods(BitmapRepClass(), {
                                               {"TIFFRepresentation", cf::Imp(RepTiff), "@8@0:4"},
                                               {"TIFFRepresentationUsingCompression:factor:",
                                                cf::Imp(RepTiffWithCompression), with_compression},
                                           });
}

}  // namespace appkit

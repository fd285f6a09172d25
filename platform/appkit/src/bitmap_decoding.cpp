// NSBitmapImageRep from image data: the codecs decode every page, and each page becomes one
// representation sharing the decoded pixels.
#include <new>

#include "AppKit/LoadFailure.hpp"
#include "AppKit/NSBitmapImageRep.h"
#include "AppKit/RepresentationPixels.hpp"
#include "CoreFoundation/ClassDefinition.hpp"
#include "appkit_internal.hpp"
#include "bitmap_rep_internal.hpp"
#include "fault/fault.h"
#include "objc/exception.hpp"
#include "objc/send.hpp"

namespace {

// What NSImage and the class methods ask for: the pixels as the viewer should see them.
imaging::DecodeOptions Oriented() { return imaging::DecodeOptions{}; }

BOOL CanInitWithData(id, SEL, id data) {
  appkit::DataBytes d = appkit::BytesOfData(data);
  return d.bytes != nullptr && imaging::can_decode(d.bytes, d.size) ? YES : NO;
}

// An autoreleased array of the representations; nil when nothing decodes or memory runs out.
id ArrayOf(const std::vector<objc::Retained<>> &reps) {
  id list = objc::send<id>(objc::cls<"NSMutableArray">(), objc::sel<"array">());
  if (list == nullptr) return nullptr;
  for (const objc::Retained<> &rep : reps) {
    objc::send<void>(list, objc::sel<"addObject:">(), rep.get());
  }
  return list;
}

id RepsWithData(id, SEL, id data) {
  std::vector<objc::Retained<>> reps;
  if (!appkit::DecodeRepresentations(appkit::BytesOfData(data), Oriented(), reps)) return nullptr;
  return ArrayOf(reps);
}

id RepWithData(id, SEL, id data) {
  std::vector<objc::Retained<>> reps;
  if (!appkit::DecodeRepresentations(appkit::BytesOfData(data), Oriented(), reps)) return nullptr;
  return objc_autorelease(reps.front().leak());
}

// The one page of TIFF data whose stored rows are the pixels, over the bytes of (a copy of) the
// NSData, which the page keeps: immutable data is its own copy, so its bytes are shared and
// nothing is decoded. False for any other data, or when the copy cannot be made.
bool BorrowedTiffPage(const appkit::DataBytes &encoded, const imaging::DecodeOptions &options,
                      imaging::Bitmap &page) {
  imaging::Bitmap shape;
  std::size_t offset = 0;
  if (encoded.data == nullptr ||
      !imaging::tiff_pixels_in_place(encoded.bytes, encoded.size, shape, offset) ||
      shape.byte_size() + (shape.profile ? shape.profile->bytes.size() : 0) >
          options.max_load_bytes) {
    return false;
  }
  objc::Retained<> kept =
      objc::Retained<>::adopt(objc::send<id>(encoded.data, objc::sel<"copy">()));
  if (!kept) return false;
  appkit::DataBytes bytes = appkit::BytesOfData(kept.get());
  if (bytes.size != encoded.size) return false;
  auto *first_row = const_cast<std::uint8_t *>(bytes.bytes + offset);
  id owner = kept.get();
  try {
    shape.pixels = std::shared_ptr<std::uint8_t[]>(
        first_row, [owner](std::uint8_t *) { objc_release(owner); });
  } catch (const std::bad_alloc &) {
    return false;  // the pointer's constructor has released the data
  }
  kept.leak();  // now the pixels' reference
  page = std::move(shape);
  return true;
}

id InitWithData(id self, SEL, id data) {
  appkit::DataBytes d{};
  try {
    d = appkit::BytesOfData(data);
  } catch (...) {
    objc_release(self);
    throw;
  }
  imaging::Bitmap borrowed;
  if (d.bytes != nullptr && BorrowedTiffPage(d, Oriented(), borrowed)) {
    if (appkit::AdoptBitmap(self, borrowed, true)) return self;
    objc_release(self);
    return nullptr;
  }
  imaging::Decoded decoded;
  if (d.bytes == nullptr || !imaging::decode(d.bytes, d.size, Oriented(), decoded) ||
      !appkit::AdoptBitmap(self, decoded.pages.front())) {
    objc_release(self);
    return nullptr;
  }
  return self;
}

// Decodes, and on failure makes the decoder's reason the last load failure.
bool Decoded(const appkit::DataBytes &encoded, const imaging::DecodeOptions &options,
             imaging::Decoded &decoded) {
  imaging::Error error;
  if (imaging::decode(encoded.bytes, encoded.size, options, decoded, &error)) return true;
  bool known = imaging::sniff(encoded.bytes, encoded.size) != imaging::Format::None;
  appkit::SetLastLoadFailure(known && !error.message.empty() ? error.message : "not an image");
  return false;
}

// Where a waiting JPEG or WebP finds its file: the NSData's copy (the same object when
// immutable), the mapped file, else a copy of the bytes. False when memory runs out.
bool KeepFile(const appkit::DataBytes &encoded, appkit::PendingDecode &pending) {
  if (encoded.file != nullptr) {
    pending.file = encoded.file;
    pending.bytes = encoded.bytes;
    pending.size = encoded.size;
    return true;
  }
  if (encoded.data != nullptr) {
    pending.data = objc::Retained<>::adopt(objc::send<id>(encoded.data, objc::sel<"copy">()));
    if (!pending.data) return false;
    appkit::DataBytes kept = appkit::BytesOfData(pending.data.get());
    pending.bytes = kept.bytes;
    pending.size = kept.size;
    return kept.size == encoded.size;
  }
  try {
    pending.own_bytes.assign(encoded.bytes, encoded.bytes + encoded.size);
  } catch (const std::bad_alloc &) {
    return false;
  }
  pending.bytes = pending.own_bytes.data();
  pending.size = pending.own_bytes.size();
  return true;
}

// One representation a decoded page.
// The frames of a GIF or WebP file, kept on its (first) representation as Cocoa reports them.
void KeepFrameCount(const imaging::Decoded &decoded, id representation) {
  if (decoded.format != imaging::Format::GIF && decoded.format != imaging::Format::WebP) return;
  if (appkit::BitmapStore *store = appkit::StoreOfBitmap(representation)) {
    store->frame_count = decoded.frame_count;
  }
}

bool RepresentationsOf(const imaging::Decoded &decoded, std::vector<objc::Retained<>> &out) {
  for (const imaging::Bitmap &page : decoded.pages) {
    objc::Retained<> rep = objc::Retained<>::adopt(appkit::NewBitmapRepresentation(page));
    if (!rep) {
      out.clear();
      return false;
    }
    out.push_back(std::move(rep));
  }
  if (out.empty()) return false;
  KeepFrameCount(decoded, out.front().get());
  return true;
}

// True for the formats whose decoder can scale (JPEG by DCT scaling, WebP by libwebp's).
bool Scalable(imaging::Format format) {
  return format == imaging::Format::JPEG || format == imaging::Format::WebP;
}

// A JPEG's or still WebP's one representation, its pixels left for later: the check decode at
// an eighth gives everything but the full pixels (sizes before scaling, resolution multiplied
// back), and its own pixels stay for drawing at an eighth of the size or less. An animated WebP
// is decoded whole (its first frame keeps its place on the canvas).
bool PendingScaled(const appkit::DataBytes &encoded, const imaging::DecodeOptions &options,
                   std::vector<objc::Retained<>> &out) {
  imaging::DecodeOptions check = options;
  check.jpeg_scale_denom = 8;
  imaging::Decoded decoded;
  if (!Decoded(encoded, check, decoded)) return false;
  if (decoded.frame_count > 1) return RepresentationsOf(decoded, out);
  imaging::Bitmap shape = decoded.pages.front();
  shape.pixels.reset();
  shape.width = decoded.source_width;
  shape.height = decoded.source_height;
  shape.bytes_per_row = (shape.width * shape.bits_per_pixel() + 7) / 8;
  shape.dpi_x *= check.jpeg_scale_denom;
  shape.dpi_y *= check.jpeg_scale_denom;
  if (qvx_fault_hit("appkit.decode.pending")) return false;
  auto pending = std::unique_ptr<appkit::PendingDecode>(new (std::nothrow) appkit::PendingDecode());
  if (pending == nullptr || !KeepFile(encoded, *pending)) return false;
  pending->options = options;
  pending->scaled = decoded.pages.front();
  pending->scaled_denom = check.jpeg_scale_denom;
  out.push_back(
      objc::Retained<>::adopt(appkit::NewPendingRepresentation(shape, std::move(pending))));
  if (out.back()) {
    KeepFrameCount(decoded, out.back().get());
    return true;
  }
  out.clear();
  return false;
}

}  // namespace

namespace appkit {

DataBytes BytesOfData(id data) {
  if (data == nullptr) return {};
  if (!objc::is_kind_of(data, objc::cls<"NSData">())) {
    objc::raise("NSInvalidArgumentException", "image data must be an NSData");
  }
  const void *bytes = objc::send<const void *>(data, objc::sel<"bytes">());
  unsigned length = objc::send<unsigned>(data, objc::sel<"length">());
  return {static_cast<const std::uint8_t *>(bytes), length, data, nullptr};
}

bool DecodeRepresentations(const DataBytes &encoded, const imaging::DecodeOptions &options,
                           std::vector<objc::Retained<>> &out) {
  out.clear();
  if (encoded.bytes == nullptr) {
    appkit::SetLastLoadFailure("not an image");
    return false;
  }
  if (options.jpeg_scale_denom == 1 && Scalable(imaging::sniff(encoded.bytes, encoded.size))) {
    return PendingScaled(encoded, options, out);
  }
  imaging::Bitmap borrowed;
  if (BorrowedTiffPage(encoded, options, borrowed)) {
    out.push_back(objc::Retained<>::adopt(appkit::NewRepresentationOver(borrowed, true)));
    if (out.back()) return true;
    out.clear();
    return false;
  }
  imaging::Decoded decoded;
  if (!Decoded(encoded, options, decoded)) return false;
  return RepresentationsOf(decoded, out);
}

void RegisterBitmapDecoding() {
  Class cls = BitmapRepClass();
  cf::AddInstanceMethods(cls, {{"initWithData:", cf::Imp(InitWithData), "@12@0:4@8"}});
  cf::AddClassMethods(cls, {
                               {"canInitWithData:", cf::Imp(CanInitWithData), "c12@0:4@8"},
                               {"imageRepWithData:", cf::Imp(RepWithData), "@12@0:4@8"},
                               {"imageRepsWithData:", cf::Imp(RepsWithData), "@12@0:4@8"},
                           });
}

}  // namespace appkit

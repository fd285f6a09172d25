// libtiff over memory: a TIFF handle that reads from a byte buffer or writes into growing
// encoded bytes, with libtiff's warnings silenced and its first error kept for the caller's
// message.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/pixel_memory.hpp"

namespace imaging::codec {

struct TiffMemory {
  const std::uint8_t *data = nullptr;  // reading
  std::size_t size = 0;
  EncodedBytes *out = nullptr;  // writing
  std::uint64_t position = 0;
  bool failed = false;         // libtiff reported an error since this was last cleared
  bool read_past_end = false;  // libtiff asked for bytes beyond the end since then
  std::string first_error;     // its words (empty if they could not be kept)

  void clear_errors() {
    failed = false;
    read_past_end = false;
    first_error.clear();
  }
};

struct TiffClose {
  void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffClose>;

// Opens for reading ("r") over memory.data/size, or for writing ("w") into *memory.out. The
// memory record must outlive the handle.
TiffHandle open_tiff(TiffMemory &memory, const char *mode);

}  // namespace imaging::codec

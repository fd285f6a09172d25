// What tests read of encoded files, to see that an option took effect: the pixel rows of an
// uncompressed BMP (to compare what two drawings gave), the compression of a TIFF's first page
// and the resolution a file states. The code under test never decodes for them; these readers
// are the tests' own.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qvxtest {

struct BmpRows {
  int width = 0;
  int height = 0;
  int bytes_per_pixel = 0;
  std::vector<std::string> rows;  // top down
};

// Nil for what is not a BMP of 24 or 32 bits a pixel without compression (or with bit fields).
std::optional<BmpRows> ReadBmpRows(const std::string &file_bytes);

// The Compression tag of the first page of a TIFF file; nil when there is none to read.
std::optional<int> TiffCompression(const std::string &file_bytes);

// The resolution a file states, in dots per inch: PNG's pHYs (pixels per metre), JPEG's JFIF
// density (dots per inch or per centimetre), TIFF's XResolution and YResolution (per inch) and
// BMP's pixels per metre. Nil when the file states none.
struct Dpi {
  double x = 0;
  double y = 0;
};
std::optional<Dpi> FileResolution(const std::string &file_bytes);

// The largest difference between corresponding bytes of two rows of the same length.
int LargestByteDifference(const std::string &a, const std::string &b);

}  // namespace qvxtest

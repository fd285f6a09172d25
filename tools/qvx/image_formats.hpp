// The five image formats the host program reads and writes: their names, the file-name
// extensions that stand for them, and the signature bytes that open their files. The signature
// is the only thing the program itself reads of an image; decoding and encoding are the
// plug-in's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvx {

enum class ImageFormat { Png, Jpeg, Tiff, Gif, Bmp };

// "PNG", "JPEG", "TIFF", "GIF", "BMP".
const char *format_name(ImageFormat format);
// An extension without its dot, in any case: png, jpg, jpeg, tif, tiff, gif, bmp.
std::optional<ImageFormat> format_from_extension(std::string_view extension);
// The format whose signature opens `bytes`, if any.
std::optional<ImageFormat> format_from_signature(std::string_view bytes);

}  // namespace qvx

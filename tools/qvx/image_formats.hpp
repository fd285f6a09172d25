// The image formats the host program reads (PNG, JPEG, TIFF, GIF, BMP, HEIF, WebP) and the
// five of them it writes: their names, the file-name extensions that stand for them, and the
// signature bytes that open their files. The signature is the only thing the program itself
// reads of an image; decoding and encoding are the plug-in's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvx {

enum class ImageFormat { Png, Jpeg, Tiff, Gif, Bmp, Heif, Webp };

// "PNG", "JPEG", "TIFF", "GIF", "BMP", "HEIF", "WebP".
const char *format_name(ImageFormat format);
// False for HEIF and WebP, which the plug-in reads but has no row to write.
bool writable(ImageFormat format);
// Why an output of a format that is not writable is refused, naming the output.
std::string cannot_write(ImageFormat format, const std::string &output);
// An extension without its dot, in any case: png, jpg, jpeg, tif, tiff, gif, bmp, heic, heif,
// webp.
std::optional<ImageFormat> format_from_extension(std::string_view extension);
// The format whose signature opens `bytes`, if any.
std::optional<ImageFormat> format_from_signature(std::string_view bytes);

}  // namespace qvx

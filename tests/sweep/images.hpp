// The sweep's images: corpus files ("png/basn6a08.png") and, under "made/", small HEIF and WebP
// files the libraries' own encoders make at the start of the run (the corpus holds none).
#pragma once

#include <string>
#include <vector>

namespace sweep {

// The images the sweep takes: the first one alone for the quick subset, all for the full one.
// Makes the "made/" files first; an encoder that refuses leaves its image out.
std::vector<std::string> SweepImages(bool full);

// The file of an image of SweepImages().
std::string ImagePath(const std::string &image);

}  // namespace sweep

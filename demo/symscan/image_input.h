// symscan's inputs: image files, and folders of them, loaded as grey images.
#pragma once

#include <string>
#include <vector>

#include "grey_image.h"

namespace symscan {

// Largest width and height accepted, in pixels.
inline constexpr int kMaxImageSide = 30000;

// The files to scan: files as given; folders replaced by the image files in
// them and in their subfolders (by extension, sorted by path). A folder that
// cannot be listed is kept, so that loading it reports why.
std::vector<std::string> ImageFiles(const std::vector<std::string>& inputs);

// Loads an image as grey levels: BMP files through the image tools
// library's loader (each pixel the mean of its red, green and blue), other
// formats (PGM, PPM, PNG, JPEG, GIF, TGA) through stb_image (luma). False
// with a reason in `error` when the file cannot be read.
bool LoadGreyImage(const std::string& path, GreyImage* image, std::string* error);

}  // namespace symscan

// Writes pictures as uncompressed Windows BMP files at 1, 8 or 24 bits per
// pixel, bottom row first: 1 bit as black and white (grey below 128 is
// black), 8 bits as grey levels through a 256-entry grey palette, 24 bits in
// colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture.h"

namespace symdemo {

// The file's bytes; `bitsPerPixel` is 1, 8 or 24.
std::vector<uint8_t> EncodeBmp(const RgbPicture& picture, int bitsPerPixel);

// False when the file cannot be written.
bool WriteBmp(const std::string& path, const RgbPicture& picture, int bitsPerPixel);

}  // namespace symdemo

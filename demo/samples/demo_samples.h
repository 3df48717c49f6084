// The sample images symdemo reads: look-alikes of its original samples,
// drawn by the reference encoder libzint, with the same twelve file names
// and a mix of BMP depths (1, 8 and 24 bits).
#pragma once

#include <string>
#include <vector>

#include "picture.h"

namespace symdemo {

struct SampleImage {
    std::string fileName;
    int bitsPerPixel;     // 1, 8 or 24
    std::string content;  // what the image shows
    RgbPicture picture;
};

// The twelve samples, in symdemo's order. Throws std::runtime_error when
// libzint refuses one.
std::vector<SampleImage> DemoSamples();

}  // namespace symdemo

// Symbols drawn by the reference encoder libzint, as pictures.
#pragma once

#include <string>

#include "picture.h"

namespace symdemo {

struct ZintRequest {
    int symbology = 0;        // libzint's BARCODE_... number
    std::string data{};
    std::string primary{};    // linear component of composite symbols
    int option1 = -1;         // libzint's symbol options; -1 and 0 are its defaults
    int option2 = 0;
    int inputMode = 0;        // DATA_MODE
    float scale = 1.0f;       // half the pixels per module
    float height = 0.0f;      // bar height in modules; 0 for libzint's default
    int rotation = 0;         // 0, 90, 180 or 270 degrees clockwise
    std::string foreground = "000000";
    std::string background = "FFFFFF";
    int margin = 10;          // margin of background colour on every side, in modules, beyond the quiet zones
};

// Draws the symbol; throws std::runtime_error with libzint's message when
// the encoder refuses the request.
RgbPicture DrawWithZint(const ZintRequest& request);

}  // namespace symdemo

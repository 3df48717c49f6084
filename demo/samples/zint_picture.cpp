/*
 * Turns a ZintRequest into an RgbPicture. The request's fields are copied into a fresh
 * zint_symbol, and libzint encodes the data and draws it into its RGB bitmap. The bitmap is then
 * copied into a picture framed by a margin of background colour. The symbol is owned by a
 * unique_ptr whose deleter calls ZBarcode_Delete, so it is freed on every throw as well as on
 * return.
 */
#include "zint_picture.h"

#include <zint.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace symdemo {
namespace {

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

void CopyText(char* field, size_t size, const std::string& text) {
    // The field needs room for the terminating zero, so a text as long as the field is refused.
    if (text.size() >= size) throw std::runtime_error("libzint field too long: " + text);
    std::memcpy(field, text.c_str(), text.size() + 1);
}

// The drawn bitmap inside a margin of its corner pixel's colour (libzint's
// background).
RgbPicture WithMargin(const unsigned char* bitmap, int width, int height, int margin) {
    RgbPicture picture;
    picture.width = width + 2 * margin;
    picture.height = height + 2 * margin;
    picture.rgb.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
    // Fills every pixel with the bitmap's top-left colour; the loop below then overwrites the
    // middle with the bitmap.
    for (size_t i = 0; i < picture.rgb.size(); ++i) picture.rgb[i] = bitmap[i % 3];
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bitmap + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        // With width 100 and margin 30, bitmap row y lands on picture row y + 30, starting at
        // column 30 of a row 160 pixels wide.
        std::copy(row, row + static_cast<size_t>(width) * 3,
                  picture.rgb.begin() + static_cast<ptrdiff_t>((static_cast<size_t>(y + margin) * picture.width + margin) * 3));
    }
    return picture;
}

}  // namespace

RgbPicture DrawWithZint(const ZintRequest& request) {
    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    if (!symbol) throw std::runtime_error("libzint: out of memory");
    symbol->symbology = request.symbology;
    symbol->option_1 = request.option1;
    symbol->option_2 = request.option2;
    symbol->input_mode = request.inputMode;
    symbol->scale = request.scale;
    // A height of zero or less leaves libzint's default bar height.
    if (request.height > 0) symbol->height = request.height;
    symbol->output_options |= BARCODE_QUIET_ZONES;
    CopyText(symbol->fgcolour, sizeof symbol->fgcolour, request.foreground);
    CopyText(symbol->bgcolour, sizeof symbol->bgcolour, request.background);
    CopyText(symbol->primary, sizeof symbol->primary, request.primary);

    const int status = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(request.data.data()),
                                                  static_cast<int>(request.data.size()), request.rotation);
    // Warnings, whose codes are below ZINT_ERROR, are accepted.
    if (status >= ZINT_ERROR) throw std::runtime_error(std::string("libzint: ") + symbol->errtxt);

    // libzint draws a module as 2 × scale pixels.
    const int margin = static_cast<int>(static_cast<float>(request.margin) * 2.0f * request.scale + 0.5f);
    // A margin of 10 modules at scale 1.5 gives 30.5, which rounds down to 30 pixels.
    return WithMargin(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height, margin);
}

}  // namespace symdemo

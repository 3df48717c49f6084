// Helpers shared by the Aztec tests: reference symbols from libzint and
// decoding through the exported functions.
#pragma once

#include <zint.h>

#include <string>

#include "support/renderer.h"
#include "support/symbol_encoder.h"
#include "symdec64.h"

namespace aztest {

// libzint's size option: 1-4 compact with 1-4 layers, 5-36 full range with
// 1-32 layers.
inline int SizeOption(bool compact, int layers) { return compact ? layers : layers + 4; }

inline symtest::EncodedSymbol EncodeAztec(const std::string& data, int sizeOption = 0, int eccLevel = -1) {
    symtest::SymbolSpec spec;
    spec.symbology = BARCODE_AZTEC;
    spec.data = data;
    spec.option1 = eccLevel;
    spec.option2 = sizeOption;
    return symtest::Encode(spec);
}

// Module (x, y) of the symbol frame: the centre module at (0, 0), 1 = dark.
inline int FrameModule(const symtest::ModuleMatrix& m, int x, int y) {
    const int h = m.Columns() / 2;
    return m.Dark(h + y, h + x) ? 1 : 0;
}

// One decoder with one option set, read back after each decode.
class AztecReader {
public:
    explicit AztecReader(int maxHeight = 1200, int maxWidth = 1200)
        : decoder_(Connect_AZ_Decoder(maxHeight, maxWidth)), set_(Create_AZ_Options(decoder_, &options_)) {}
    ~AztecReader() {
        Delete_AZ_Options(&set_);
        Disconnect_AZ_Decoder(&decoder_);
    }
    AztecReader(const AztecReader&) = delete;
    AztecReader& operator=(const AztecReader&) = delete;

    struct Outcome {
        int result = 0;
        int count = 0;
        int status = 0;
        const AzResult* record = nullptr;  // valid until the next Read
        std::string Text() const { return record ? std::string(record->text, static_cast<size_t>(record->length)) : ""; }
    };

    Outcome Read(symtest::Image& image) { return Read(image.Height(), image.Width(), image.Rows()); }
    Outcome Read(int height, int width, unsigned char** rows) {
        Outcome o;
        o.result = Decode_AZ_Bits(set_, height, width, rows);
        const int* info = Get_AZ_ImageInfo(set_);
        o.count = info[0];
        o.status = info[1];
        o.record = Get_AZ_Info(set_, 0);
        return o;
    }

    AzOptionSet* Set() { return set_; }

private:
    AzOptions options_{};
    AzDecoder* decoder_;
    AzOptionSet* set_;
};

}  // namespace aztest

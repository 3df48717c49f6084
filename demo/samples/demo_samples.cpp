/*
 * Lists symdemo's twelve sample images, each with its BMP depth and a line describing it, and
 * draws every one through DrawWithZint from a ZintRequest. The two four-state samples take their
 * bar letters from FourState69Letters and are drawn with libzint's DAFT symbology, which accepts
 * those letters directly. The light-on-dark sample swaps the colours of its request. The returned
 * list keeps the table's order.
 */
#include "demo_samples.h"

#include <zint.h>

#include <array>
#include <utility>

#include "four_state_69.h"
#include "zint_picture.h"

namespace symdemo {
namespace {

// A light-on-dark copy of a request.
ZintRequest Inverted(ZintRequest request) {
    // The request is taken by value, so the caller's copy keeps its colours.
    std::swap(request.foreground, request.background);
    return request;
}

ZintRequest FourState69(const std::array<uint32_t, 9>& fields) {
    // Scale 2 and a bar height of 8 modules; colours and margin keep their ZintRequest defaults.
    return {.symbology = BARCODE_DAFT, .data = FourState69Letters(fields), .scale = 2.0f, .height = 8.0f};
}

}  // namespace

std::vector<SampleImage> DemoSamples() {
    // Each value fits its width in kFourState69FieldBits; for example, 12345 fits in 17 bits and
    // 123456789 in 30.
    const std::array<uint32_t, 9> nzpFields = {12, 34, 5, 6, 7, 12345, 1, 2, 123456789};
    const std::array<uint32_t, 9> nzpNegativeFields = {98, 76, 9, 21, 3, 54321, 0, 3, 987654321};

    struct Entry {
        const char* fileName;
        int bitsPerPixel;
        const char* content;
        ZintRequest request;
    };
    // The file names and their order match kSampleNames in sample_names.h, letter case included.
    const Entry entries[] = {
        {"UPCE_Addon.bmp", 24, "UPC-E 0123456 with the add-on 12",
         {.symbology = BARCODE_UPCE, .data = "0123456+12", .scale = 1.5f, .foreground = "101030", .background = "F4F0E0"}},
        {"20MIL_5.BMP", 1, "Code 39 with 6-pixel modules",
         {.symbology = BARCODE_CODE39, .data = "20MIL-5", .scale = 3.0f, .height = 20.0f}},
        {"cb_2.bmp", 8, "Codabar A40156B", {.symbology = BARCODE_CODABAR, .data = "A40156B", .scale = 1.5f}},
        {"4-1.bmp", 1, "Data Matrix",
         {.symbology = BARCODE_DATAMATRIX, .data = "Data Matrix sample 4-1", .scale = 3.0f}},
        {"QR_v3.bmp", 24, "QR Code version 3-M",
         {.symbology = BARCODE_QRCODE, .data = "symdec64 demo: QR Code version 3", .option1 = 2, .option2 = 3,
          .scale = 2.0f, .foreground = "1A2A5A", .background = "FAFAF0"}},
        {"nzp-n.BMP", 8, "four-state code, 69 bars, light on dark", Inverted(FourState69(nzpNegativeFields))},
        {"nzp.BMP", 1, "four-state code, 69 bars", FourState69(nzpFields)},
        {"PDF1.bmp", 8, "PDF417",
         {.symbology = BARCODE_PDF417, .data = "PDF417 sample one: symdec64 demonstration", .scale = 1.0f}},
        {"PDF2.bmp", 24, "PDF417, turned a quarter and drawn larger",
         {.symbology = BARCODE_PDF417, .data = "PDF417 sample two, rotated 90 degrees", .option2 = 3,
          .scale = 1.5f, .rotation = 90, .foreground = "202020", .background = "E8ECF0"}},
        {"R_A_2_.BMP", 8, "GS1 DataBar Omnidirectional with a CC-A component",
         {.symbology = BARCODE_DBAR_OMN_CC, .data = "[17]261231[10]AB12", .primary = "0950110102091",
          .option1 = 1, .scale = 1.5f}},
        {"R_B_7_.BMP", 24, "GS1 DataBar Expanded with a CC-B component",
         {.symbology = BARCODE_DBAR_EXP_CC, .data = "[10]ABCDEF123456[21]SERIAL12345",
          .primary = "[01]09501101020917[3103]000123", .option1 = 2, .scale = 1.5f}},
        {"Aztec sample.bmp", 1, "Aztec Code",
         {.symbology = BARCODE_AZTEC, .data = "Aztec sample: symdec64 demonstration", .scale = 2.5f}},
    };

    std::vector<SampleImage> samples;
    // The first request libzint refuses throws out of this loop, so no partial list is ever
    // returned.
    for (const Entry& entry : entries)
        samples.push_back({entry.fileName, entry.bitsPerPixel, entry.content, DrawWithZint(entry.request)});
    return samples;
}

}  // namespace symdemo

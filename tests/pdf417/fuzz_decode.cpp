// libFuzzer target: fuzzer bytes -> an image size, an option record and
// pixels, decoded through the C interface.
//
// Input: rows byte, two columns bytes, seven option bytes, then pixels row
// after row (repeated when short).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "symdec64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 10;
    if (size < kHeader) return 0;
    const int rows = 1 + data[0] % 160;
    const int columns = 1 + ((data[1] << 8) | data[2]) % 400;
    const Pdf417Options options = {
        data[3] % 5 - 1,                    // maxResults, 0 and -1 included
        static_cast<int8_t>(data[4]) % 4 == 3 ? 99 : static_cast<int8_t>(data[4]) % 4,
        data[5] & 1,                        // grading
        data[6] % 5,                        // orientation passes
        data[7] % 3 - 1,                    // image filter
        0,                                  // no time limit
        data[9] % 6,                        // line step, 0 for the preset
    };
    const uint8_t* pixels = data + kHeader;
    const size_t available = size - kHeader;
    std::vector<unsigned char> image(static_cast<size_t>(rows) * static_cast<size_t>(columns), 255);
    for (size_t i = 0; i < image.size() && available > 0; ++i) image[i] = pixels[i % available];
    std::vector<unsigned char*> rowPointers(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) rowPointers[static_cast<size_t>(r)] = image.data() + static_cast<size_t>(r) * columns;

    // Maxima at or below the image size, so the crop to the maxima runs too.
    const int maxRows = data[8] & 1 ? rows : rows / 2;
    const int maxColumns = data[8] & 2 ? columns : columns / 2;
    Pdf417OptionSet* handle = Connect_PDF417_Decoder(maxRows, maxColumns);
    Pdf417OptionSet* set = Create_PDF417_Options(handle, &options);
    const int count = DecodePDF417_Bits(set, rows, columns, rowPointers.data());
    for (int i = -1; i <= count; ++i) {
        const Pdf417ResultView* view = GetPDF417_Info(set, i);
        if (view != nullptr && view->text != nullptr) {
            volatile char sink = view->text[view->length];
            (void)sink;
        }
    }
    GetPDF417_ImageInfo(set);
    Delete_PDF417_Options(&set);
    Disconnect_PDF417_Decoder(&handle);
    return 0;
}

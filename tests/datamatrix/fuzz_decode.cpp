// libFuzzer target over DecodeDM_Bits: the input chooses the image size, the
// nine option fields and the pixels.
//
// Layout: byte 0 height - 1, byte 1 width - 1, bytes 2 .. 10 the options (as
// signed bytes, so sanitising is exercised too), then the pixels row by row
// (repeated when the input is short). Sizes above the decoder's maximum are
// refused by the decoder, which is part of what is tested.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "symdec64.h"

namespace {

constexpr int kMaxSide = 240;
constexpr size_t kHeader = 11;

DmDecoder* Decoder() {
    static DmDecoder* decoder = Connect_DM_Decoder(kMaxSide, kMaxSide);
    return decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const int height = 1 + data[0];
    const int width = 1 + data[1];
    DmOptions options;
    int32_t* fields = &options.maxSymbols;
    for (int i = 0; i < 9; ++i) fields[i] = static_cast<int8_t>(data[2 + i]);
    DmOptionSet* set = Create_DM_Options(Decoder(), &options);
    if (set == nullptr) return 0;

    std::vector<unsigned char> pixels(static_cast<size_t>(height) * static_cast<size_t>(width), 255);
    const size_t available = size - kHeader;
    for (size_t i = 0; i < pixels.size() && available > 0; ++i) pixels[i] = data[kHeader + i % available];
    std::vector<unsigned char*> rows;
    for (int r = 0; r < height; ++r) rows.push_back(pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(width));

    const int records = DecodeDM_Bits(set, height, width, rows.data());
    const int* info = GetDM_ImageInfo(set);
    for (int i = 0; i < records && i < info[0]; ++i) {
        const DmResult* result = GetDM_Info(set, i);
        volatile char sink = result->text[0];  // the text is readable and terminated
        for (int k = 0; k < result->length; ++k) sink = result->text[k];
        (void)sink;
    }
    Delete_DM_Options(&set);
    return 0;
}

// libFuzzer target: the fuzzer's bytes become the image size, the context's
// maxima, an option record and the pixels of one QR decode.
//
// Layout: rows, columns, maxRows, maxColumns (little-endian 16-bit each,
// reduced to at most 320), ten 32-bit option fields, then the pixels row
// after row (missing ones are 255).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "symdec64.h"

namespace {

constexpr size_t kHeader = 8 + 10 * 4;
constexpr int kMaxSide = 320;

int Side(const uint8_t* p) { return (p[0] | p[1] << 8) % (kMaxSide + 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const int rows = Side(data), columns = Side(data + 2);
    const int maxRows = Side(data + 4), maxColumns = Side(data + 6);
    QrOptions options;
    std::memcpy(&options, data + 8, sizeof options);
    std::vector<unsigned char> pixels(static_cast<size_t>(rows) * columns, 255);
    if (!pixels.empty()) std::memcpy(pixels.data(), data + kHeader, std::min(pixels.size(), size - kHeader));
    std::vector<unsigned char*> rowPointers(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) rowPointers[static_cast<size_t>(r)] = pixels.data() + static_cast<size_t>(r) * columns;

    QrDecoder* decoder = Connect_QR_Decoder(maxRows, maxColumns);
    QrOptionSet* set = Create_QR_Options(decoder, &options);
    DecodeQR_Bits(set, rows, columns, rowPointers.data());
    const QrImageInfo* info = GetQR_ImageInfo(set);
    for (int i = -1; info != nullptr && i <= info->count; ++i) {
        const QrResult* result = GetQR_Info(set, i);
        if (result == nullptr) continue;
        volatile uint16_t sink = 0;
        for (int k = 0; k < result->length; ++k) sink = static_cast<uint16_t>(sink + result->text[k]);
    }
    Disconnect_QR_Decoder(decoder);
    return 0;
}

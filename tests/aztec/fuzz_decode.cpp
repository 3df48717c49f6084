// Feeds arbitrary bytes to the Aztec decoder as an image and an option
// record. Layout: height, width, a flags byte, the nine option integers
// (36 bytes), then the pixels row by row (repeated when the input is short).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "symdec64.h"

namespace {

constexpr size_t kHeader = 3 + sizeof(AzOptions);
constexpr int kLargest = 255;

struct Decoders {
    AzDecoder* large = Connect_AZ_Decoder(kLargest, kLargest);
    AzDecoder* small = Connect_AZ_Decoder(40, 40);  // crops larger images
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Decoders decoders;
    if (size < kHeader) return 0;
    const int height = data[0], width = data[1], flags = data[2];
    AzOptions options;
    std::memcpy(&options, data + 3, sizeof options);
    AzOptionSet* set = Create_AZ_Options(flags & 1 ? decoders.small : decoders.large, &options);

    std::vector<unsigned char> pixels(static_cast<size_t>(height) * static_cast<size_t>(width));
    const size_t available = size - kHeader;
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = available > 0 ? data[kHeader + i % available] : 0;
    std::vector<unsigned char*> rows(static_cast<size_t>(height));
    for (size_t r = 0; r < rows.size(); ++r) rows[r] = pixels.data() + r * static_cast<size_t>(width);

    const int result = Decode_AZ_Bits(set, height, width, flags & 2 ? nullptr : rows.data());
    const int* info = Get_AZ_ImageInfo(set);
    const AzResult* record = Get_AZ_Info(set, 0);
    if ((result == 1) != (record != nullptr) || info[0] != (result == 1 ? 1 : 0)) __builtin_trap();
    if (record != nullptr && (record->length <= 0 || record->text[record->length] != '\0')) __builtin_trap();
    Delete_AZ_Options(&set);
    return 0;
}

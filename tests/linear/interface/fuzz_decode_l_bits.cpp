// libFuzzer target over Decode_L_Bits: the input's first 84 bytes are the
// option record (21 little-endian integers; missing ones keep the
// defaults), the next four the width and height (each 0..600), the rest the
// pixels, repeated to fill the image.
#include <symdec64.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// This is the number of leading input bytes that may overwrite the option record.
constexpr size_t kOptionBytes = sizeof(LinearOptions);
constexpr int kMaxSide = 600;

// Fewer than two bytes left gives a side of 64. Otherwise two little-endian bytes are taken modulo
// 601, so bytes 0x59 0x02 (601) give 0.
int readSide(const uint8_t* data, size_t size, size_t at) {
    if (at + 2 > size) return 64;
    return (data[at] | data[at + 1] << 8) % (kMaxSide + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One context is connected for the whole process and reused by every input; only the per-input
    // option set is deleted.
    static LinearOptionSet* context = Connect_L_Decoder(0, 0);
    LinearOptions options{1, -1, 0, 1, 0, 0, -1, 0, 2, 0, 2, 8, 0, 0, -1, -1, -1, -1, 65, 3, 0};
    // A short input overwrites only the leading fields; the rest keep the values above.
    std::memcpy(&options, data, size < kOptionBytes ? size : kOptionBytes);
    const int width = readSide(data, size, kOptionBytes);
    const int height = readSide(data, size, kOptionBytes + 2);
    const size_t offset = kOptionBytes + 4;
    // With no pixel bytes, the image keeps its fill value of 200.
    const uint8_t* pixels = size > offset ? data + offset : nullptr;
    const size_t available = size > offset ? size - offset : 0;

    std::vector<unsigned char> image(static_cast<size_t>(width) * height, 200);
    // Pixel bytes repeat cyclically until the image is full.
    for (size_t k = 0; available > 0 && k < image.size(); ++k) image[k] = pixels[k % available];
    std::vector<unsigned char*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[y] = image.data() + static_cast<size_t>(y) * width;

    LinearOptionSet* set = Create_L_Options(context, &options);
    // The value for key 1000 comes from the fuzzed record too.
    Set_L_Addition_Option(set, 1000, options.unused2);
    // With a height of 0, no row array is passed at all.
    if (Decode_L_Bits(set, height, width, height > 0 ? rows.data() : nullptr) == 1) {
        const LinearImageInfo* info = GetL_ImageInfo(set);
        for (int i = 0; i < info->count; ++i) {
            const LinearResult* r = GetL_Info(set, i);
            // volatile keeps these reads from being optimised away. The first strlen starts three
            // bytes before data, so the bytes ahead of each text are read as well.
            volatile size_t length = std::strlen(r->data - 3);
            for (const ScanLineRead& read : r->reads) length = length + std::strlen(read.data);
        }
    }
    Delete_L_Options(set);
    return 0;
}

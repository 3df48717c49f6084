/*
 * Parses BMP headers from bytes in memory, converts colour tables and stored pixels to 8-bit grey,
 * and builds the header of the grey files written. ParseBmpHeaders checks the magic and reads the
 * data offset, then lets ReadInfoHeader decode the OS/2 or Windows information header by its size.
 * It then checks size, planes and depth, and fills a BmpLayout with row stride and palette
 * placement only after checking that the table and pixels lie within fileSize. On the writing
 * side, BuildGreyBmpHeader first calls GreyBmpSizeFits, then emits every field with PutLe.
 */
#include "bmp_format.h"

#include <algorithm>
#include <limits>

namespace qorvix {
namespace {

// The file header holds the magic at offset 0, the file size at 2, two reserved words at 6 and the
// data offset at 10.
constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kOs2HeaderBytes = 12;
constexpr uint32_t kWindowsHeaderBytes = 40;

uint16_t U16At(const uint8_t* bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t U32At(const uint8_t* bytes, size_t offset) {
    // Each byte is widened to 32 bits before shifting, so a byte shifted by 24 never lands in a
    // signed int's sign bit.
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The information header fields that matter, in either form.
struct InfoHeader {
    int64_t width = 0;
    int64_t height = 0;  // signed: negative means top-down (Windows form only)
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t coloursUsed = 0;  // 0: the default table length for the depth
    int paletteEntrySize = 0;
};

// Reads the information header that starts after the file header; `head`
// holds at least the file header and the header size field.
int ReadInfoHeader(const uint8_t* head, size_t headLength, uint32_t infoSize, InfoHeader* info) {
    // Offsets below are counted from just after the 4-byte header-size field, so offset 0 here is
    // offset 4 of the information header.
    const uint8_t* fields = head + kFileHeaderBytes + 4;
    if (infoSize == kOs2HeaderBytes) {
        if (headLength < kFileHeaderBytes + kOs2HeaderBytes) return kBmpTruncated;
        info->width = U16At(fields, 0);
        // OS/2 heights are unsigned 16-bit values, so this form is never top-down.
        info->height = U16At(fields, 2);
        info->planes = U16At(fields, 4);
        info->bitsPerPixel = U16At(fields, 6);
        info->paletteEntrySize = 3;
        return kBmpOk;
    }
    // Sizes other than 12 that are below 40 are rejected; larger headers are accepted, and only
    // their first 40 bytes are read.
    if (infoSize < kWindowsHeaderBytes) return kBmpBadHeaderSize;
    if (headLength < kFileHeaderBytes + kWindowsHeaderBytes) return kBmpTruncated;
    info->width = static_cast<int32_t>(U32At(fields, 0));
    // The cast to int32 sign-extends, so a stored 0xFFFFFFFE becomes −2, a top-down image of 2
    // rows.
    info->height = static_cast<int32_t>(U32At(fields, 4));
    info->planes = U16At(fields, 8);
    info->bitsPerPixel = U16At(fields, 10);
    // Colours used sits at offset 32 of the information header, which is 28 past the size field.
    info->coloursUsed = U32At(fields, 28);
    info->paletteEntrySize = 4;
    return kBmpOk;
}

bool IsSupportedDepth(int bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 ||
           bitsPerPixel == 32;
}

// Colour table length: the colours used when given, else the full table of
// the depth, never more than the depth can index (the surplus is skipped).
int PaletteEntries(int bitsPerPixel, uint32_t coloursUsed) {
    // 24- and 32-bit pixels hold their colour directly, so no table is read.
    if (bitsPerPixel > 8) return 0;
    const uint32_t capacity = 1u << bitsPerPixel;
    // For example, 4 bits with 0 colours used gives 16 entries, while 8 bits with 300 colours used
    // gives 256.
    return static_cast<int>(coloursUsed == 0 ? capacity : std::min(coloursUsed, capacity));
}

// Whether every pixel byte lies inside the file. The padding of the last row
// may be missing: no pixel lives there.
bool PixelsInsideFile(const BmpLayout& layout, uint64_t fileSize) {
    // A data offset past the end leaves no room for any pixel.
    if (layout.dataOffset > fileSize) return false;
    const uint64_t available = fileSize - layout.dataOffset;
    const uint64_t lastRowBytes = BmpPixelBytes(layout.bitsPerPixel, static_cast<uint64_t>(layout.width));
    if (lastRowBytes > available) return false;
    // The last row needs only its pixel bytes, and the height − 1 rows before it need a full
    // stride each. For example, width 5 at 8 bits has stride 8 and needs 8 + 5 = 13 bytes for
    // height 2.
    return (available - lastRowBytes) / layout.rowStride >= static_cast<uint64_t>(layout.height - 1);
}

uint8_t* PutLe(uint8_t* out, uint32_t value, int bytes) {
    // Writes the low byte first, which is little-endian order.
    for (int i = 0; i < bytes; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
    return out;
}

}  // namespace

int ParseBmpHeaders(const uint8_t* head, size_t headLength, uint64_t fileSize, int maxWidth, int maxHeight,
                    BmpLayout* layout) {
    // Clamping to the file size stops fields from being read from bytes past the end of a short
    // file.
    headLength = static_cast<size_t>(std::min<uint64_t>(headLength, fileSize));
    if (headLength < 2 || head[0] != 'B' || head[1] != 'M') return kBmpNotBmp;
    // The magic, the 14-byte file header and the 4-byte header-size field must all be present
    // before infoSize can be read.
    if (headLength < kFileHeaderBytes + 4) return kBmpTruncated;
    const uint32_t dataOffset = U32At(head, 10);
    const uint32_t infoSize = U32At(head, kFileHeaderBytes);

    InfoHeader info;
    if (const int status = ReadInfoHeader(head, headLength, infoSize, &info); status != kBmpOk) return status;

    const bool topDown = info.height < 0;
    // The height is int64, so negating a stored −2147483648 cannot overflow; the result is then
    // rejected against maxHeight.
    const int64_t height = topDown ? -info.height : info.height;
    // These bounds make the narrowing casts to int below lossless.
    if (info.width < 1 || info.width > maxWidth || height < 1 || height > maxHeight) return kBmpBadSize;
    if (info.planes != 1 || !IsSupportedDepth(info.bitsPerPixel)) return kBmpUnsupported;

    BmpLayout parsed;
    parsed.width = static_cast<int>(info.width);
    parsed.height = static_cast<int>(height);
    parsed.topDown = topDown;
    parsed.bitsPerPixel = info.bitsPerPixel;
    // The table follows the information header whatever its size; for example, a 108-byte header
    // puts it at offset 122.
    parsed.paletteOffset = kFileHeaderBytes + uint64_t{infoSize};
    parsed.paletteEntries = PaletteEntries(info.bitsPerPixel, info.coloursUsed);
    parsed.paletteEntrySize = info.paletteEntrySize;
    parsed.dataOffset = dataOffset;
    // The stride is rounded up to a multiple of 4. For example, width 5 at 4 bits needs 3 bytes
    // and gets a stride of 4, and at 24 bits 15 bytes become 16.
    parsed.rowStride = (BmpPixelBytes(info.bitsPerPixel, parsed.width) + 3) & ~uint64_t{3};

    if (parsed.paletteEntries > 0 && parsed.paletteOffset + BmpPaletteBytes(parsed) > fileSize)
        return kBmpTruncated;
    if (!PixelsInsideFile(parsed, fileSize)) return kBmpTruncated;
    *layout = parsed;
    return kBmpOk;
}

size_t BmpPaletteBytes(const BmpLayout& layout) {
    return static_cast<size_t>(layout.paletteEntries) * static_cast<size_t>(layout.paletteEntrySize);
}

GreyPalette GreyPaletteFromTable(const uint8_t* table, const BmpLayout& layout) {
    // Indices past paletteEntries stay 0.
    GreyPalette palette{};
    for (int i = 0; i < layout.paletteEntries; ++i) {
        const uint8_t* entry = table + static_cast<size_t>(i) * layout.paletteEntrySize;
        // The result is the truncated mean of blue, green and red; for example, pure red (0, 0,
        // 255) gives 85. A fourth byte, if present, is ignored.
        palette[i] = static_cast<uint8_t>((entry[0] + entry[1] + entry[2]) / 3);
    }
    return palette;
}

uint64_t BmpPixelBytes(int bitsPerPixel, uint64_t pixelCount) {
    // Bits are rounded up to whole bytes: width 5 needs 1 byte at 1 bit and 3 bytes at 4 bits.
    return (pixelCount * static_cast<uint64_t>(bitsPerPixel) + 7) / 8;
}

void DecodeBmpPixels(const uint8_t* stored, int pixelCount, int bitsPerPixel, const GreyPalette& palette,
                     unsigned char* grey) {
    switch (bitsPerPixel) {
        case 1:
            // The most significant bit comes first: x = 9 reads bit 6 of byte 1.
            for (int x = 0; x < pixelCount; ++x) grey[x] = palette[(stored[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < pixelCount; ++x) {
                const uint8_t pair = stored[x >> 1];
                // Even x takes the high nibble and odd x the low nibble.
                grey[x] = palette[(x & 1) ? (pair & 0x0F) : (pair >> 4)];
            }
            break;
        case 8:
            for (int x = 0; x < pixelCount; ++x) grey[x] = palette[stored[x]];
            break;
        default: {  // 24 and 32 bits: blue, green, red (, skipped)
            // The step is 3 or 4 bytes, and only the first three bytes are used.
            const int step = bitsPerPixel / 8;
            for (int x = 0; x < pixelCount; ++x, stored += step)
                grey[x] = static_cast<unsigned char>((stored[0] + stored[1] + stored[2]) / 3);
            break;
        }
    }
}

bool GreyBmpSizeFits(int width, int height) {
    if (width < 1 || height < 1) return false;
    // The stride is at most 2^31 and the height is below 2^31, so the 64-bit product cannot
    // overflow.
    const uint64_t imageBytes = GreyBmpRowStride(width) * static_cast<uint64_t>(height);
    // For example, 65536 × 65536 needs 2^32 + 1078 bytes, more than the 32-bit size field holds.
    return kGreyBmpHeaderBytes + imageBytes <= std::numeric_limits<uint32_t>::max();
}

bool BuildGreyBmpHeader(int width, int height, std::array<uint8_t, kGreyBmpHeaderBytes>& header) {
    if (!GreyBmpSizeFits(width, height)) return false;
    // GreyBmpSizeFits has already passed, so the casts to 32 bits below keep every bit.
    const uint64_t imageBytes = GreyBmpRowStride(width) * static_cast<uint64_t>(height);
    const uint64_t fileBytes = kGreyBmpHeaderBytes + imageBytes;

    uint8_t* out = header.data();
    *out++ = 'B';
    *out++ = 'M';
    out = PutLe(out, static_cast<uint32_t>(fileBytes), 4);
    out = PutLe(out, 0, 4);  // two reserved words
    // The rows start straight after the 256-entry palette.
    out = PutLe(out, kGreyBmpHeaderBytes, 4);
    out = PutLe(out, kWindowsHeaderBytes, 4);
    out = PutLe(out, static_cast<uint32_t>(width), 4);
    out = PutLe(out, static_cast<uint32_t>(height), 4);  // positive: bottom-up
    out = PutLe(out, 1, 2);                              // planes
    out = PutLe(out, 8, 2);                              // bits per pixel
    out = PutLe(out, 0, 4);                              // no compression
    out = PutLe(out, static_cast<uint32_t>(imageBytes), 4);
    out = PutLe(out, 0, 4);  // horizontal resolution
    out = PutLe(out, 0, 4);  // vertical resolution
    // 256 colours cover every 8-bit index.
    out = PutLe(out, 256, 4);  // colours used
    out = PutLe(out, 0, 4);    // important colours
    // Multiplying by 0x010101 repeats the level in the blue, green and red bytes and leaves the
    // reserved byte 0; for example, level 10 gives 10, 10, 10, 0.
    for (uint32_t level = 0; level < 256; ++level) out = PutLe(out, level * 0x010101u, 4);
    return true;
}

}  // namespace qorvix

/*
 * Builds an uncompressed BMP in memory and writes it to disk. EncodeBmp lays down the 14-byte file
 * header and the 40-byte info header. A grey palette follows at 1 and 8 bits. The rows then go
 * from the bottom of the picture up, each converted and padded by StoredRow to a multiple of four
 * bytes. WriteBmp only encodes the picture and saves the bytes.
 */
#include "bmp_writer.h"

#include <fstream>

namespace symdemo {
namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;

// Little-endian: the low byte goes first, and count bytes are taken from value.
void AppendLe(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Two entries at 1 bit, 256 at 8 bits, none at 24 bits.
uint32_t PaletteEntries(int bitsPerPixel) { return bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0; }

uint32_t RowStride(int width, int bitsPerPixel) {
    // Bits are rounded up to whole 32-bit words. Ten pixels at 24 bits give (240 + 31) / 32 × 4 =
    // 32 bytes, two of them padding; at 1 bit they give 4 bytes.
    return (static_cast<uint32_t>(width) * static_cast<uint32_t>(bitsPerPixel) + 31) / 32 * 4;
}

// Stored row of picture row y, padding included.
std::vector<uint8_t> StoredRow(const RgbPicture& picture, int y, int bitsPerPixel) {
    std::vector<uint8_t> row(RowStride(picture.width, bitsPerPixel), 0);
    for (int x = 0; x < picture.width; ++x) {
        switch (bitsPerPixel) {
            case 1:
                // The leftmost pixel goes in the high bit, and a set bit selects palette entry 1,
                // white. Pixel 10 sets 0x20 in byte 1.
                if (picture.Grey(x, y) >= 128) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
                break;
            case 8: row[static_cast<size_t>(x)] = static_cast<uint8_t>(picture.Grey(x, y)); break;
            default: {
                const uint8_t* rgb = picture.Pixel(x, y);
                uint8_t* stored = &row[static_cast<size_t>(x) * 3];
                // BMP stores each pixel as blue, green, red.
                stored[0] = rgb[2];
                stored[1] = rgb[1];
                stored[2] = rgb[0];
                break;
            }
        }
    }
    return row;
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const RgbPicture& picture, int bitsPerPixel) {
    const uint32_t paletteEntries = PaletteEntries(bitsPerPixel);
    // The pixel data starts at 62 bytes at 1 bit, 1078 at 8 bits and 54 at 24 bits.
    const uint32_t dataOffset = kFileHeaderBytes + kInfoHeaderBytes + paletteEntries * 4;
    const uint32_t imageBytes = RowStride(picture.width, bitsPerPixel) * static_cast<uint32_t>(picture.height);

    std::vector<uint8_t> bytes{'B', 'M'};
    AppendLe(bytes, dataOffset + imageBytes, 4);
    AppendLe(bytes, 0, 4);  // two reserved words
    AppendLe(bytes, dataOffset, 4);
    AppendLe(bytes, kInfoHeaderBytes, 4);
    AppendLe(bytes, static_cast<uint32_t>(picture.width), 4);
    AppendLe(bytes, static_cast<uint32_t>(picture.height), 4);  // positive: bottom row first
    AppendLe(bytes, 1, 2);                                      // planes
    AppendLe(bytes, static_cast<uint32_t>(bitsPerPixel), 2);
    AppendLe(bytes, 0, 4);  // no compression
    AppendLe(bytes, imageBytes, 4);
    AppendLe(bytes, 2835, 4);  // 72 dots per inch, both ways
    AppendLe(bytes, 2835, 4);
    AppendLe(bytes, paletteEntries, 4);
    AppendLe(bytes, 0, 4);  // important colours: all
    // Grey palettes: 0 black .. 255 white (entries 0 and 255 at 1 bit).
    for (uint32_t i = 0; i < paletteEntries; ++i) AppendLe(bytes, (i * 255 / (paletteEntries - 1)) * 0x010101u, 4);
    // Writing the last picture row first matches the positive height in the header.
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::vector<uint8_t> row = StoredRow(picture, y, bitsPerPixel);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

bool WriteBmp(const std::string& path, const RgbPicture& picture, int bitsPerPixel) {
    const std::vector<uint8_t> bytes = EncodeBmp(picture, bitsPerPixel);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // A failed open, write or close leaves the stream failed, so this one check after close covers
    // all three.
    return !file.fail();
}

}  // namespace symdemo

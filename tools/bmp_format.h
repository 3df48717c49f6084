// The BMP file format, free of any I/O: parsing and validating the headers
// of a file whose first bytes are in memory, turning its colour table into
// grey levels, decoding stored pixels into 8-bit grey, and the header of
// the 8-bit grey files this library writes.
//
// Files read (little-endian): a 14-byte file header ("BM", file size, two
// reserved words, data offset), then an information header whose size
// selects the form: 12 is the OS/2 core form (16-bit unsigned width and
// height, 3-byte colour entries), 40 or more the Windows form (its first 40
// bytes are read: signed width and height, a negative height meaning rows
// stored top row first; 4-byte colour entries). The colour table follows
// the information header. Stored rows are padded to a multiple of 4 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qorvix {

// Results of reading a file, in the order the checks run. The numbers are
// those of qorvix_LoadBmp.
enum BmpStatus : int {
    kBmpOk = 0,
    kBmpCannotOpen = -100,
    kBmpNotBmp = -1,
    kBmpBadHeaderSize = -4,
    kBmpBadSize = -5,
    kBmpUnsupported = -2,
    kBmpTruncated = -3,
};

// File header plus the part of the information header that is read: the
// most of a file's start that ParseBmpHeaders looks at.
inline constexpr size_t kBmpHeadBytes = 14 + 40;

// Everything needed to read the colour table and the rows of a file.
struct BmpLayout {
    int width = 0;
    int height = 0;              // always positive
    bool topDown = false;        // the first stored row is the picture's top row
    int bitsPerPixel = 0;        // 1, 4, 8, 24 or 32
    uint64_t paletteOffset = 0;  // file offset of the colour table
    int paletteEntries = 0;      // entries to read: 0 for 24 and 32 bits, else at most 2^bitsPerPixel
    int paletteEntrySize = 0;    // bytes per entry: 3 (OS/2) or 4 (Windows)
    uint64_t dataOffset = 0;     // file offset of the first stored row
    uint64_t rowStride = 0;      // bytes per stored row, padding included
};

// Parses and validates the headers. `head` holds the first `headLength`
// bytes of a file of `fileSize` bytes (kBmpHeadBytes are enough; fewer only
// when the file is shorter). Checks, in order: the "BM" magic (kBmpNotBmp),
// the information header size (kBmpBadHeaderSize), the size against 1 ..
// maxWidth and 1 .. maxHeight (kBmpBadSize), planes and depth
// (kBmpUnsupported), then that the colour table and every pixel lie inside
// the file (kBmpTruncated, which is also returned when `head` ends inside a
// header field). Fills `layout` only on kBmpOk.
int ParseBmpHeaders(const uint8_t* head, size_t headLength, uint64_t fileSize, int maxWidth, int maxHeight,
                    BmpLayout* layout);

// Bytes of the colour table that are read (paletteEntries entries): at most
// 256 × 4.
inline constexpr size_t kBmpMaxPaletteBytes = 256 * 4;
size_t BmpPaletteBytes(const BmpLayout& layout);

// Grey level of each colour index. Indices beyond the file's table are 0.
using GreyPalette = std::array<uint8_t, 256>;

// The grey palette of a colour table of BmpPaletteBytes(layout) bytes
// stored as blue, green, red (and a reserved byte in the Windows form).
GreyPalette GreyPaletteFromTable(const uint8_t* table, const BmpLayout& layout);

// Bytes that hold `pixelCount` stored pixels, padding excluded.
uint64_t BmpPixelBytes(int bitsPerPixel, uint64_t pixelCount);

// Decodes `pixelCount` stored pixels starting at a byte boundary into grey
// levels: palette entries for 1, 4 (high nibble first) and 8 bits, the
// truncated mean of blue, green and red for 24 and 32 bits (the fourth byte
// skipped).
void DecodeBmpPixels(const uint8_t* stored, int pixelCount, int bitsPerPixel, const GreyPalette& palette,
                     unsigned char* grey);

// Index of the picture row (0 at the top) that stored row `storedRow` holds.
inline int BmpPictureRow(const BmpLayout& layout, int storedRow) {
    return layout.topDown ? storedRow : layout.height - 1 - storedRow;
}

// The 8-bit grey files written: file header, 40-byte information header
// and a 256-entry grey palette, then bottom-up rows padded to 4 bytes.
inline constexpr size_t kGreyBmpHeaderBytes = 14 + 40 + 256 * 4;

// Whether a grey file of width × height pixels can be written: width and
// height at least 1 and a file size that fits the 32-bit size field.
bool GreyBmpSizeFits(int width, int height);

// Fills the header and palette of a grey file of width × height pixels;
// false (and nothing written) when GreyBmpSizeFits fails.
bool BuildGreyBmpHeader(int width, int height, std::array<uint8_t, kGreyBmpHeaderBytes>& header);

// Length of a written row, padding included.
inline uint64_t GreyBmpRowStride(int width) {
    return (static_cast<uint64_t>(width) + 3) & ~uint64_t{3};
}

}  // namespace qorvix

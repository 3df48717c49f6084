/*
 * Reads any BMP through a ByteSource into grey rows and writes an 8-bit grey BMP to a ByteSink.
 * LoadBmp reads the head and passes it to ParseBmpHeaders, which fills a BmpLayout. It then reads
 * the palette only when the layout has entries, and ReadRows fetches each stored row in bounded
 * chunks and decodes it into the caller's rows. MemorySource adapts a buffer so the memory loader
 * follows the same path. SaveGreyBmp writes the header, then the rows in reverse order, each
 * padded to the row stride.
 */
#include "bmp_stream.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "bmp_format.h"

namespace qorvix {
namespace {

// Pixels decoded per read: a multiple of 8, so that every chunk starts on a
// byte boundary at any depth, and at most 64 KiB of stored bytes.
constexpr int kChunkPixels = 16384;
// Four stored bytes per pixel, so a full chunk of 32-bit pixels fills the buffer exactly: 16384 ×
// 4 = 65536.
constexpr size_t kChunkBytes = kChunkPixels * 4;

// Walks stored rows in file order, and BmpPictureRow picks the destination row for each. A row
// wider than kChunkPixels takes several reads: width 40000 reads 16384, 16384 and 7232 pixels. The
// first failed read returns false, leaving earlier rows already filled.
bool ReadRows(ByteSource& source, const BmpLayout& layout, const GreyPalette& palette, unsigned char* const* rows) {
    std::array<uint8_t, kChunkBytes> chunk;
    for (int stored = 0; stored < layout.height; ++stored) {
        unsigned char* picture = rows[BmpPictureRow(layout, stored)];
        const uint64_t rowOffset = layout.dataOffset + static_cast<uint64_t>(stored) * layout.rowStride;
        for (int x = 0; x < layout.width; x += kChunkPixels) {
            const int count = std::min(kChunkPixels, layout.width - x);
            const uint64_t offset = rowOffset + BmpPixelBytes(layout.bitsPerPixel, static_cast<uint64_t>(x));
            const auto bytes = static_cast<size_t>(BmpPixelBytes(layout.bitsPerPixel, static_cast<uint64_t>(count)));
            if (!source.Read(offset, chunk.data(), bytes)) return false;
            DecodeBmpPixels(chunk.data(), count, layout.bitsPerPixel, palette, picture + x);
        }
    }
    return true;
}

class MemorySource final : public ByteSource {
public:
    // A null buffer counts as empty, so only a zero-length read at offset 0 succeeds.
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, uint8_t* destination, size_t count) override {
        // The second test runs only once offset ≤ size_ holds, so the subtraction cannot wrap.
        // With size 10, offset 8 and count 3, 3 > 2 rejects the read.
        if (offset > size_ || count > size_ - offset) return false;
        if (count > 0) std::memcpy(destination, data_ + offset, count);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace

int LoadBmp(ByteSource& source, unsigned char* const* rows, int* width, int* height) {
    if (!rows || !width || !height) return kBmpBadSize;
    const uint64_t fileSize = source.Size();
    std::array<uint8_t, kBmpHeadBytes> head{};
    // Clamped to the file size so a short file is still read whole, and the parser, given
    // headLength, decides whether it is enough.
    const auto headLength = static_cast<size_t>(std::min<uint64_t>(kBmpHeadBytes, fileSize));
    if (!source.Read(0, head.data(), headLength)) return kBmpTruncated;

    BmpLayout layout;
    if (const int status = ParseBmpHeaders(head.data(), headLength, fileSize, *width, *height, &layout);
        status != kBmpOk)
        return status;

    // Stays value-initialized when the layout has no palette entries.
    GreyPalette palette{};
    if (layout.paletteEntries > 0) {
        std::array<uint8_t, kBmpMaxPaletteBytes> table;
        if (!source.Read(layout.paletteOffset, table.data(), BmpPaletteBytes(layout))) return kBmpTruncated;
        palette = GreyPaletteFromTable(table.data(), layout);
    }
    if (!ReadRows(source, layout, palette, rows)) return kBmpTruncated;
    *width = layout.width;
    *height = layout.height;
    return kBmpOk;
}

int LoadBmpFromMemory(const uint8_t* data, size_t size, unsigned char* const* rows, int* width, int* height) {
    MemorySource source(data, size);
    return LoadBmp(source, rows, width, height);
}

bool CanSaveGreyBmp(unsigned char* const* rows, int width, int height) {
    return rows != nullptr && GreyBmpSizeFits(width, height);
}

bool SaveGreyBmp(ByteSink& sink, unsigned char* const* rows, int width, int height) {
    std::array<uint8_t, kGreyBmpHeaderBytes> header;
    if (!rows || !BuildGreyBmpHeader(width, height, header)) return false;
    if (!sink.Write(header.data(), header.size())) return false;
    static constexpr uint8_t kPadding[3] = {};
    // Zero bytes appended to each row to reach the stride; kPadding supplies at most three.
    const auto padding = static_cast<size_t>(GreyBmpRowStride(width) - static_cast<uint64_t>(width));
    // Rows go out from the last to the first, the reverse of the caller's order.
    for (int y = height - 1; y >= 0; --y) {
        if (!sink.Write(rows[y], static_cast<size_t>(width)) || !sink.Write(kPadding, padding)) return false;
    }
    return true;
}

}  // namespace qorvix

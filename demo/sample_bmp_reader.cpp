#include "sample_bmp_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "bmp_format.h"

namespace symdemo {
namespace {

using qorvix::BmpLayout;
using qorvix::GreyPalette;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads a file front to back through one fixed buffer. Bytes are looked at
// in place (Peek) and then consumed; nothing behind the position can be
// reached again.
class ForwardReader {
public:
    explicit ForwardReader(std::FILE* file) : file_(file) {}

    // File offset of the first byte not consumed.
    uint64_t Position() const { return position_; }

    // The next `count` bytes (at most the buffer's size), not consumed; null
    // when the file ends before them.
    const uint8_t* Peek(size_t count) {
        if (end_ - begin_ < count) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            end_ += std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
            if (end_ < count) return nullptr;
        }
        return buffer_.data() + begin_;
    }

    // Consumes `count` bytes that Peek has returned.
    void Consume(size_t count) {
        begin_ += count;
        position_ += count;
    }

    // Consumes every byte up to file offset `offset`; false when the offset
    // lies behind the position or past the end of the file.
    bool SkipTo(uint64_t offset) {
        if (offset < position_) return false;
        for (uint64_t remaining = offset - position_; remaining > 0;) {
            const auto step = static_cast<size_t>(std::min<uint64_t>(remaining, buffer_.size()));
            if (!Peek(step)) return false;
            Consume(step);
            remaining -= step;
        }
        return true;
    }

private:
    std::FILE* file_;
    std::array<uint8_t, kSampleReadBufferBytes> buffer_{};
    size_t begin_ = 0;  // first buffered byte not consumed
    size_t end_ = 0;    // end of the buffered bytes
    uint64_t position_ = 0;
};

// Pixels decoded per look into the buffer: their bytes fit the buffer, and a
// multiple of 8 keeps every chunk on a byte boundary at any depth.
int ChunkPixels(int bitsPerPixel) { return (kSampleReadBufferBytes * 8 / bitsPerPixel) & ~7; }

bool ReadRows(ForwardReader& reader, const BmpLayout& layout, const GreyPalette& palette,
              unsigned char* const* rows) {
    const int chunkPixels = ChunkPixels(layout.bitsPerPixel);
    const uint64_t padding =
        layout.rowStride - qorvix::BmpPixelBytes(layout.bitsPerPixel, static_cast<uint64_t>(layout.width));
    for (int stored = 0; stored < layout.height; ++stored) {
        unsigned char* picture = rows[qorvix::BmpPictureRow(layout, stored)];
        for (int x = 0; x < layout.width; x += chunkPixels) {
            const int count = std::min(chunkPixels, layout.width - x);
            const auto bytes = static_cast<size_t>(qorvix::BmpPixelBytes(layout.bitsPerPixel, static_cast<uint64_t>(count)));
            const uint8_t* storedBytes = reader.Peek(bytes);
            if (!storedBytes) return false;
            qorvix::DecodeBmpPixels(storedBytes, count, layout.bitsPerPixel, palette, picture + x);
            reader.Consume(bytes);
        }
        // The last row's padding may be missing: no pixel lives there.
        if (stored + 1 < layout.height && !reader.SkipTo(reader.Position() + padding)) return false;
    }
    return true;
}

}  // namespace

int ReadSampleBmp(const char* path, unsigned char** rows, int* height, int* width) {
    File file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) return qorvix::kBmpCannotOpen;
    std::error_code error;
    const uint64_t fileSize = std::filesystem::file_size(path, error);
    if (error) return qorvix::kBmpCannotOpen;  // a directory, for one
    std::setvbuf(file.get(), nullptr, _IONBF, 0);  // the reader's buffer is the only one
    if (!rows || !height || !width) return qorvix::kBmpBadSize;

    ForwardReader reader(file.get());
    const auto headLength = static_cast<size_t>(std::min<uint64_t>(qorvix::kBmpHeadBytes, fileSize));
    const uint8_t* head = reader.Peek(headLength);
    if (!head) return qorvix::kBmpTruncated;
    BmpLayout layout;
    if (const int status = qorvix::ParseBmpHeaders(head, headLength, fileSize, *width, *height, &layout);
        status != qorvix::kBmpOk)
        return status;
    // The headers as far as they were parsed (the rest of a longer Windows
    // header is skipped on the way to the colour table or the pixels).
    reader.Consume(static_cast<size_t>(std::min<uint64_t>(layout.paletteOffset, headLength)));

    GreyPalette palette{};
    if (layout.paletteEntries > 0) {
        const size_t tableBytes = qorvix::BmpPaletteBytes(layout);
        const uint8_t* table = reader.SkipTo(layout.paletteOffset) ? reader.Peek(tableBytes) : nullptr;
        if (!table) return qorvix::kBmpTruncated;
        palette = qorvix::GreyPaletteFromTable(table, layout);
        reader.Consume(tableBytes);
    }
    if (!reader.SkipTo(layout.dataOffset) || !ReadRows(reader, layout, palette, rows)) return qorvix::kBmpTruncated;
    *width = layout.width;
    *height = layout.height;
    return qorvix::kBmpOk;
}

}  // namespace symdemo

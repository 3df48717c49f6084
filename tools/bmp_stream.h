// Loading and saving BMP files through byte sources and sinks, so that one
// sequence serves files (bmp_file.h) and memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qorvix {

// The bytes of a file, read at any offset.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies `count` bytes from `offset`; false when they cannot all be read.
    virtual bool Read(uint64_t offset, uint8_t* destination, size_t count) = 0;
};

// Where a written file goes, front to back.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False when the bytes cannot all be written.
    virtual bool Write(const uint8_t* bytes, size_t count) = 0;
};

// Loads a BMP into grey rows with the rules and results of qorvix_LoadBmp
// (bmp_format.h): on entry *width and *height are the largest image `rows`
// can take, on success they receive the image's size. A read that fails
// gives kBmpTruncated; null rows, width or height give kBmpBadSize.
int LoadBmp(ByteSource& source, unsigned char* const* rows, int* width, int* height);

// LoadBmp on a file held in memory.
int LoadBmpFromMemory(const uint8_t* data, size_t size, unsigned char* const* rows, int* width, int* height);

// Whether SaveGreyBmp can write this image: rows given and a size that fits.
bool CanSaveGreyBmp(unsigned char* const* rows, int width, int height);

// Writes the image as an 8-bit grey BMP; false when CanSaveGreyBmp fails or
// a write fails.
bool SaveGreyBmp(ByteSink& sink, unsigned char* const* rows, int width, int height);

}  // namespace qorvix

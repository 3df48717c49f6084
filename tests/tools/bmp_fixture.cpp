/*
 * Builds BMP file bytes in memory from a BmpPicture, for the loader tests. EncodeBmp writes the
 * 14-byte file header, an information header of the form's size, the colour table, and the pixel
 * rows in stored order. Rows run bottom-up unless topDown is set, and StoredRow packs and pads
 * each one. PutU16 and PutU32 patch fields of the finished bytes afterwards. PatternPicture
 * supplies position-dependent content, and ExpectedGrey computes the greys the loader must return
 * for it. TempFile puts the bytes on disk, and GreyImage provides output rows.
 */
#include "tools/bmp_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace tooltest {
namespace {

// Writes the low `count` bytes of value, least significant first, as BMP fields require.
void AppendLe(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One stored row: pixels packed most significant bits first, then padding.
std::vector<uint8_t> StoredRow(const BmpPicture& picture, int y) {
    const int bpp = picture.bitsPerPixel;
    // Rows are padded to whole 32-bit words. For example, 13 pixels at 1 bit is 13 bits, which
    // becomes (13 + 31) / 32 × 4 = 4 bytes.
    const size_t stride = (static_cast<size_t>(picture.width) * bpp + 31) / 32 * 4;
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < picture.width; ++x) {
        if (bpp <= 8) {
            const int bit = x * bpp;
            // The first pixel takes the high bits. At 4 bits, x = 0 shifts by 4 into the high
            // nibble and x = 1 shifts by 0. Indices are ORed in unmasked, so they must fit in bpp
            // bits.
            const int shift = 8 - bpp - bit % 8;
            row[bit / 8] |= static_cast<uint8_t>(picture.indices[y][x] << shift);
        } else {
            const Rgb c = picture.colours[y][x];
            // Deeper pixels are stored blue, green, red, and at 32 bits a fourth byte set to 255.
            uint8_t* p = &row[static_cast<size_t>(x) * (bpp / 8)];
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
            if (bpp == 32) p[3] = 255;
        }
    }
    return row;
}

}  // namespace

uint32_t InfoHeaderSize(HeaderForm form) {
    switch (form) {
        case HeaderForm::kOs2: return 12;
        case HeaderForm::kWindows: return 40;
        case HeaderForm::kV4: return 108;
        case HeaderForm::kV5: return 124;
    }
    // This is reached only for a value outside the four enumerators.
    return 40;
}

std::vector<uint8_t> EncodeBmp(const BmpPicture& picture) {
    const bool os2 = picture.form == HeaderForm::kOs2;
    const uint32_t infoSize = InfoHeaderSize(picture.form);
    const uint32_t entrySize = os2 ? 3 : 4;
    // Table entries take 3 bytes in the OS/2 form and 4 otherwise. For example, an 8-bit Windows
    // file with 256 entries has its pixels at 14 + 40 + 1024 = 1078.
    const uint32_t dataOffset = 14 + infoSize + static_cast<uint32_t>(picture.palette.size()) * entrySize;
    const uint32_t stride = (static_cast<uint32_t>(picture.width) * picture.bitsPerPixel + 31) / 32 * 4;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(picture.height);

    std::vector<uint8_t> bytes{'B', 'M'};
    // The file size, then a zero reserved field, then the pixel offset, then the information
    // header size.
    AppendLe(bytes, dataOffset + imageBytes, 4);
    AppendLe(bytes, 0, 4);
    AppendLe(bytes, dataOffset, 4);
    AppendLe(bytes, infoSize, 4);
    if (os2) {
        // The OS/2 form has 16-bit unsigned sizes, so it has no negative, top-down height.
        AppendLe(bytes, picture.width, 2);
        AppendLe(bytes, picture.height, 2);
        AppendLe(bytes, 1, 2);
        AppendLe(bytes, picture.bitsPerPixel, 2);
    } else {
        AppendLe(bytes, picture.width, 4);
        // A top-down picture stores its height negated, written as its two's-complement bit
        // pattern.
        AppendLe(bytes, static_cast<uint32_t>(picture.topDown ? -picture.height : picture.height), 4);
        AppendLe(bytes, 1, 2);
        AppendLe(bytes, picture.bitsPerPixel, 2);
        AppendLe(bytes, 0, 4);  // compression
        AppendLe(bytes, imageBytes, 4);
        // 2835 pixels per metre is about 72 dpi, for both axes.
        AppendLe(bytes, 2835, 4);
        AppendLe(bytes, 2835, 4);
        // This is written as given, independent of the table's real size, so tests can make the
        // two disagree.
        AppendLe(bytes, picture.coloursUsed, 4);
        AppendLe(bytes, 0, 4);
        // The fields written above total 40 bytes, so this only pads V4 and V5 headers, up to 108
        // or 124.
        bytes.resize(14 + infoSize, 0xA5);  // V4/V5 fields the loader skips
    }
    for (const Rgb& entry : picture.palette) {
        bytes.insert(bytes.end(), {entry.blue, entry.green, entry.red});
        if (!os2) bytes.push_back(0);
    }
    for (int stored = 0; stored < picture.height; ++stored) {
        // Stored row 0 is the bottom picture row unless the picture is top-down.
        const int y = picture.topDown ? stored : picture.height - 1 - stored;
        const auto row = StoredRow(picture, y);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    // at() throws std::out_of_range if the offset lies past the end, so patching a cut file fails
    // loudly and does not grow it.
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    PutU16(bytes, offset, static_cast<uint16_t>(value));
    PutU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

BmpPicture PatternPicture(int width, int height, int bitsPerPixel, HeaderForm form, bool topDown) {
    BmpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = bitsPerPixel;
    picture.form = form;
    picture.topDown = topDown;
    if (bitsPerPixel <= 8) {
        // The table always has all 2^bpp entries, for example 16 for 4 bits.
        const int entries = 1 << bitsPerPixel;
        for (int i = 0; i < entries; ++i) {
            if (bitsPerPixel == 1) {
                // At 1 bit the table is black and white, so index bits map to grey 0 and 255.
                const uint8_t level = i ? 255 : 0;
                picture.palette.push_back({level, level, level});
            } else {
                // Other depths get coloured entries whose channels wrap modulo 256 through the
                // cast.
                picture.palette.push_back({static_cast<uint8_t>(i * 37 + 11), static_cast<uint8_t>(i * 91 + 5),
                                           static_cast<uint8_t>(i * 53 + 200)});
            }
        }
        picture.indices.assign(height, std::vector<uint8_t>(width));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.indices[y][x] = static_cast<uint8_t>((x * 3 + y * 5 + x * y) % entries);
    } else {
        picture.colours.assign(height, std::vector<Rgb>(width));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.colours[y][x] = {static_cast<uint8_t>(x * 40 + y * 7), static_cast<uint8_t>(y * 60 + x),
                                         static_cast<uint8_t>(x * y * 13)};
    }
    return picture;
}

std::vector<std::vector<int>> ExpectedGrey(const BmpPicture& picture) {
    std::vector<std::vector<int>> grey(picture.height, std::vector<int>(picture.width));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.bitsPerPixel > 8) {
                grey[y][x] = GreyOf(picture.colours[y][x]);
            } else {
                const size_t index = picture.indices[y][x];
                // An index past the table's end yields 0, which is the grey the loader tests
                // expect for indices the table does not hold.
                grey[y][x] = index < picture.palette.size() ? GreyOf(picture.palette[index]) : 0;
            }
        }
    }
    return grey;
}

TempFile::TempFile() {
    // A single generator seeded once serves every TempFile in the process, so names differ within
    // a run.
    static std::mt19937_64 random{std::random_device{}()};
    path_ = testing::TempDir() + "qorvix_" + std::to_string(random()) + ".bmp";
}

TempFile::TempFile(const std::vector<uint8_t>& bytes) : TempFile() {
    std::ofstream out(path_, std::ios::binary);
    // The stream closes when the constructor returns, so the file is complete before the loader
    // opens it.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// This does not check the result of std::remove, so destroying a TempFile whose path has no file
// just does nothing.
TempFile::~TempFile() { std::remove(path_.c_str()); }

std::vector<uint8_t> TempFile::Contents() const {
    std::ifstream in(path_, std::ios::binary);
    // Reads the whole file as bytes. If the file cannot be opened, the result is empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

GreyImage::GreyImage(int width, int height, uint8_t fill)
    : width(width), height(height), pixels(height, std::vector<unsigned char>(width, fill)) {
    // Each pointer addresses its own separately allocated row. pixels is never resized afterwards,
    // so the pointers stay valid for the object's life.
    for (auto& row : pixels) rows.push_back(row.data());
}

}  // namespace tooltest

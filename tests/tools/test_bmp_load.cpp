/*
 * Tests the BMP loader through qorvix_LoadBmp and, for hostile input, through
 * qorvix::LoadBmpFromMemory. Input files come from the fixture writer and are patched where
 * needed. The loader takes the caller's maximum width and height through its size pointers, writes
 * the real size back on success, and fills the caller's row pointers with grey levels. The tests
 * cover round trips for each depth and header form, refused files whose status must name the first
 * failing check with the outputs left untouched, and hostile files that must give the same defined
 * status from both entry points. Single tests add palettes, offsets, wide rows, padding and
 * missing files.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

#include "bmp_stream.h"
#include "qorvixTools.h"
#include "tools/bmp_fixture.h"

namespace {

using namespace tooltest;

// Output sizes the loader must leave alone on failure.
constexpr int kUntouched = -7777;

// The status returned, the sizes the loader wrote back (or left as the maxima), and the rows it
// filled.
struct Loaded {
    int status;
    int width;
    int height;
    GreyImage image;
};

// Loads `bytes` from a file through the exported function. The rows have
// room for roomWidth × roomHeight pixels; the maxima passed in may claim
// more, to probe size checks that must fail before any row is written.
Loaded LoadFile(const std::vector<uint8_t>& bytes, int maxWidth, int maxHeight, int roomWidth, int roomHeight) {
    TempFile file(bytes);
    // The rows are prefilled with 0xEE so that any write outside the picture shows.
    Loaded loaded{0, maxWidth, maxHeight, GreyImage(roomWidth, roomHeight, 0xEE)};
    loaded.status = qorvix_LoadBmp(file.path(), loaded.image.data(), &loaded.width, &loaded.height);
    return loaded;
}

// By default the room equals the maxima, which are 64 × 64.
Loaded LoadFile(const std::vector<uint8_t>& bytes, int maxWidth = 64, int maxHeight = 64) {
    return LoadFile(bytes, maxWidth, maxHeight, maxWidth, maxHeight);
}

void ExpectPicture(const Loaded& loaded, const BmpPicture& picture) {
    ASSERT_EQ(loaded.status, 0);
    ASSERT_EQ(loaded.width, picture.width);
    ASSERT_EQ(loaded.height, picture.height);
    const auto expected = ExpectedGrey(picture);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(loaded.image.pixels[y][x], expected[y][x]) << "pixel (" << x << ", " << y << ")";
        // Nothing is written past the picture's width.
        for (int x = picture.width; x < loaded.image.width; ++x) ASSERT_EQ(loaded.image.pixels[y][x], 0xEE);
    }
}

struct DepthCase {
    int bitsPerPixel;
    int width;
    int height;
    HeaderForm form;
    bool topDown;
};

// Gives readable parameter names in test output, such as "4 bits, 7 x 3, header 40, top-down".
void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.bitsPerPixel << " bits, " << c.width << " x " << c.height << ", header "
        << InfoHeaderSize(c.form) << (c.topDown ? ", top-down" : "");
}

class LoadDepth : public testing::TestWithParam<DepthCase> {};

// Every depth and header form, bottom-up and top-down, widths that leave row
// padding (and, for 1 and 4 bits, part-used bytes).
TEST_P(LoadDepth, ReadsEveryPixelAsTheMeanOfItsColour) {
    const DepthCase& c = GetParam();
    const BmpPicture picture = PatternPicture(c.width, c.height, c.bitsPerPixel, c.form, c.topDown);
    // The maxima of 40 × 8 cover every case here: at most 33 wide and 4 high.
    ExpectPicture(LoadFile(EncodeBmp(picture), 40, 8), picture);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadDepth,
                         testing::Values(DepthCase{1, 13, 3, HeaderForm::kWindows, false},
                                         DepthCase{1, 33, 2, HeaderForm::kWindows, true},
                                         DepthCase{1, 9, 2, HeaderForm::kOs2, false},
                                         DepthCase{4, 7, 3, HeaderForm::kWindows, true},
                                         DepthCase{4, 5, 2, HeaderForm::kOs2, false},
                                         DepthCase{8, 6, 4, HeaderForm::kWindows, false},
                                         DepthCase{8, 3, 3, HeaderForm::kOs2, false},
                                         DepthCase{8, 5, 3, HeaderForm::kV4, true},
                                         DepthCase{8, 5, 3, HeaderForm::kV5, false},
                                         DepthCase{4, 3, 2, HeaderForm::kV5, false},
                                         DepthCase{24, 5, 3, HeaderForm::kWindows, false},
                                         DepthCase{24, 3, 2, HeaderForm::kOs2, false},
                                         DepthCase{24, 7, 2, HeaderForm::kV5, true},
                                         DepthCase{32, 5, 3, HeaderForm::kWindows, true},
                                         DepthCase{32, 3, 4, HeaderForm::kOs2, false}));

TEST(LoadBmp, OneBitBlackAndWhiteMapsBitsToZeroAnd255) {
    BmpPicture picture = PatternPicture(10, 1, 1, HeaderForm::kWindows);
    // The 1-bit table is black then white, so each 1 must read as 255 and each 0 as 0.
    picture.indices[0] = {1, 0, 0, 1, 1, 1, 0, 1, 0, 1};
    const Loaded loaded = LoadFile(EncodeBmp(picture));
    ASSERT_EQ(loaded.status, 0);
    const std::vector<unsigned char> expected{255, 0, 0, 255, 255, 255, 0, 255, 0, 255};
    EXPECT_EQ(std::vector<unsigned char>(loaded.image.pixels[0].begin(), loaded.image.pixels[0].begin() + 10),
              expected);
}

TEST(LoadBmp, ThirtyTwoBitFileReadsLikeTheSamePictureAtTwentyFourBits) {
    BmpPicture picture = PatternPicture(6, 3, 24, HeaderForm::kWindows);
    const Loaded at24 = LoadFile(EncodeBmp(picture));
    // The fourth byte per pixel must be skipped. Both files then give the same greys, as vectors
    // compared row by row.
    picture.bitsPerPixel = 32;  // the writer sets every fourth byte to 255
    const Loaded at32 = LoadFile(EncodeBmp(picture));
    ASSERT_EQ(at24.status, 0);
    ASSERT_EQ(at32.status, 0);
    EXPECT_EQ(at24.image.pixels, at32.image.pixels);
}

TEST(LoadBmp, ShortColourTableLeavesTheOtherIndicesBlack) {
    BmpPicture picture = PatternPicture(8, 2, 8, HeaderForm::kWindows);
    // The table keeps its first 16 entries. Indices 16, 200 and 255 lie outside it, and
    // ExpectedGrey gives 0 for them.
    picture.palette.resize(16);
    picture.coloursUsed = 16;
    picture.indices[0] = {0, 5, 15, 16, 200, 255, 3, 1};  // 16 and above lie beyond the table
    ExpectPicture(LoadFile(EncodeBmp(picture)), picture);
}

TEST(LoadBmp, ColoursUsedBeyondTheDepthAreSkipped) {
    for (uint32_t coloursUsed : {3u, 300u, 0xFFFFFFFFu}) {
        BmpPicture picture = PatternPicture(9, 2, 1, HeaderForm::kWindows);
        // If the loader took the field's count as the table's length, it would misplace the
        // pixels. Matching greys show that it reads the pixels at the data offset whatever
        // coloursUsed claims.
        picture.coloursUsed = coloursUsed;  // the table holds the 2 entries a 1-bit file can index
        ExpectPicture(LoadFile(EncodeBmp(picture)), picture);
    }
}

TEST(LoadBmp, ImageAsLargeAsTheMaximaIsAccepted) {
    const BmpPicture picture = PatternPicture(12, 5, 8, HeaderForm::kWindows);
    // Maxima equal to the picture's size must pass, so the size checks are inclusive.
    ExpectPicture(LoadFile(EncodeBmp(picture), 12, 5), picture);
}

TEST(LoadBmp, RowsPastTheDataOffsetAreReadFromThere) {
    // A gap between the colour table and the pixels.
    const BmpPicture picture = PatternPicture(5, 2, 4, HeaderForm::kWindows);
    std::vector<uint8_t> bytes = EncodeBmp(picture);
    // A 4-bit Windows file has 16 table entries of 4 bytes, so its pixels start at 118. Inserting
    // 37 filler bytes and patching the offset to 155 means the rows can only be found by following
    // the offset.
    const uint32_t dataOffset = 14 + 40 + 16 * 4;
    bytes.insert(bytes.begin() + dataOffset, 37, 0x5A);
    PutU32(bytes, field::kDataOffset, dataOffset + 37);
    ExpectPicture(LoadFile(bytes), picture);
}

TEST(LoadBmp, WideRowsAreReadAcrossSeveralChunks) {
    // 40000 pixels at 32 bits: each row is more than twice the read buffer.
    const BmpPicture picture = PatternPicture(40000, 2, 32, HeaderForm::kWindows, true);
    // 40000 × 4 = 160000 bytes per row.
    ExpectPicture(LoadFile(EncodeBmp(picture), 40000, 2), picture);
}

TEST(LoadBmp, MissingPaddingAfterTheLastRowIsAccepted) {
    const BmpPicture picture = PatternPicture(5, 3, 24, HeaderForm::kWindows);
    std::vector<uint8_t> bytes = EncodeBmp(picture);
    // The stride is 16 bytes, so cutting one byte removes only the final row's padding byte.
    bytes.resize(bytes.size() - 1);  // 15 pixel bytes + 1 padding byte per row
    ExpectPicture(LoadFile(bytes), picture);
}

TEST(LoadBmp, MissingFileCannotBeOpened) {
    TempFile missing;
    int width = kUntouched, height = kUntouched;
    GreyImage image(4, 4);
    // -100 is returned for a path that does not exist, for a null path and for a directory, and
    // the sizes stay untouched each time.
    EXPECT_EQ(qorvix_LoadBmp(missing.path(), image.data(), &width, &height), -100);
    EXPECT_EQ(qorvix_LoadBmp(nullptr, image.data(), &width, &height), -100);
    EXPECT_EQ(qorvix_LoadBmp(testing::TempDir().c_str(), image.data(), &width, &height), -100);  // a directory
    EXPECT_EQ(width, kUntouched);
    EXPECT_EQ(height, kUntouched);
}

TEST(LoadBmp, NoRoomForTheImageIsRefused) {
    TempFile file(EncodeBmp(PatternPicture(2, 2, 8, HeaderForm::kWindows)));
    GreyImage image(4, 4);
    int width = 4, height = 4;
    // A null row array, a null width or a null height each gives -5.
    EXPECT_EQ(qorvix_LoadBmp(file.path(), nullptr, &width, &height), -5);
    EXPECT_EQ(qorvix_LoadBmp(file.path(), image.data(), nullptr, &height), -5);
    EXPECT_EQ(qorvix_LoadBmp(file.path(), image.data(), &width, nullptr), -5);
}

// A file that fails one check, or several at once: the result is the code of
// the first check in the loader's order (-100, -1, -4, -5, -2, -3). Sizes
// and rows are left alone.
struct RefusedCase {
    const char* name;
    void (*spoil)(std::vector<uint8_t>& bytes);
    int expected;
};

// A 6 × 4 picture has an 8-byte stride and 32 pixel bytes after the 1078-byte header and table. It
// fits the 8 × 8 maxima and room used by the refused cases.
std::vector<uint8_t> ValidEightBit() { return EncodeBmp(PatternPicture(6, 4, 8, HeaderForm::kWindows)); }

void SetWidth(std::vector<uint8_t>& b, int32_t v) { PutU32(b, field::kWidth, static_cast<uint32_t>(v)); }
void SetHeight(std::vector<uint8_t>& b, int32_t v) { PutU32(b, field::kHeight, static_cast<uint32_t>(v)); }
// Removes 5 of the last stored row's 8 bytes, so the pixel data is short but the headers are
// whole.
void CutPixels(std::vector<uint8_t>& b) { b.resize(b.size() - 5); }

// Cases that spoil two fields fix the order of the checks: the magic before the header size, the
// header size before the image size, the image size before the depth, and the depth before
// truncation. Header sizes 0, 16, 24 and 39 are refused. Zero or negative sizes, including INT_MIN
// height, give -5.
const RefusedCase kRefused[] = {
    {"NotBm", [](auto& b) { b[1] = 'A'; }, -1},
    {"NotBmBeforeHeaderSize", [](auto& b) { b[0] = 'M'; PutU32(b, field::kInfoSize, 16); }, -1},
    {"HeaderSize16", [](auto& b) { PutU32(b, field::kInfoSize, 16); }, -4},
    {"HeaderSize24", [](auto& b) { PutU32(b, field::kInfoSize, 24); }, -4},
    {"HeaderSize39", [](auto& b) { PutU32(b, field::kInfoSize, 39); }, -4},
    {"HeaderSize0", [](auto& b) { PutU32(b, field::kInfoSize, 0); }, -4},
    {"HeaderSizeBeforeImageSize", [](auto& b) { PutU32(b, field::kInfoSize, 20); SetWidth(b, 1000); }, -4},
    {"WiderThanMaximum", [](auto& b) { SetWidth(b, 9); }, -5},
    {"HigherThanMaximum", [](auto& b) { SetHeight(b, 9); }, -5},
    {"HigherThanMaximumTopDown", [](auto& b) { SetHeight(b, -9); }, -5},
    {"ZeroWidth", [](auto& b) { SetWidth(b, 0); }, -5},
    {"NegativeWidth", [](auto& b) { SetWidth(b, -6); }, -5},
    {"ZeroHeight", [](auto& b) { SetHeight(b, 0); }, -5},
    {"MostNegativeHeight", [](auto& b) { SetHeight(b, INT_MIN); }, -5},
    {"ImageSizeBeforeDepth", [](auto& b) { SetWidth(b, 9); PutU16(b, field::kBitsPerPixel, 16); }, -5},
    {"TwoPlanes", [](auto& b) { PutU16(b, field::kPlanes, 2); }, -2},
    {"ZeroPlanes", [](auto& b) { PutU16(b, field::kPlanes, 0); }, -2},
    {"SixteenBits", [](auto& b) { PutU16(b, field::kBitsPerPixel, 16); }, -2},
    {"TwoBits", [](auto& b) { PutU16(b, field::kBitsPerPixel, 2); }, -2},
    {"DepthBeforeTruncation", [](auto& b) { PutU16(b, field::kBitsPerPixel, 0); CutPixels(b); }, -2},
    {"TruncatedPixels", CutPixels, -3},
    {"DataOffsetAtEnd", [](auto& b) { PutU32(b, field::kDataOffset, static_cast<uint32_t>(b.size())); }, -3},
    {"DataOffsetBeyondEnd", [](auto& b) { PutU32(b, field::kDataOffset, 0xFFFFFFFF); }, -3},
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class LoadRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(LoadRefused, ReportsTheFirstFailedCheck) {
    std::vector<uint8_t> bytes = ValidEightBit();
    // Each case spoils a fresh copy of the valid file.
    GetParam().spoil(bytes);
    TempFile file(bytes);
    GreyImage image(8, 8, 0xEE);
    int width = 8, height = 8;
    EXPECT_EQ(qorvix_LoadBmp(file.path(), image.data(), &width, &height), GetParam().expected);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);
    // A -3 file may run short after some rows have been written, so its rows are not compared. The
    // sizes must still stay 8 × 8.
    if (GetParam().expected != -3) {
        EXPECT_EQ(image.pixels, GreyImage(8, 8, 0xEE).pixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, LoadRefused, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Hostile files: every one gets a defined result, with no read or write out
// of bounds. Each runs through the file loader and the in-memory loader,
// which must agree.
struct HostileCase {
    const char* name;
    std::vector<uint8_t> (*make)();
    int maxWidth;
    int maxHeight;
    int expected;
};

// The pixel data stays that of a 2 × 2 picture, so any larger patched size runs out of data.
std::vector<uint8_t> Windows(int bpp, int32_t width, int32_t height, uint32_t infoSize = 40) {
    std::vector<uint8_t> b = EncodeBmp(PatternPicture(2, 2, bpp, HeaderForm::kWindows));
    PutU32(b, field::kInfoSize, infoSize);
    SetWidth(b, width);
    SetHeight(b, height);
    return b;
}

std::vector<uint8_t> Prefix(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// Cuts fall one byte short of each part. 53 is one short of the 54-byte Windows headers, and 25 is
// one short of 14 + 12 for OS/2. 54 + 1023 is one short of 256 four-byte entries, and 26 + 47 is
// one short of 16 three-byte OS/2 entries. Huge sizes and maxima of INT_MAX end in -3 on the
// data's length. A huge header size matters only when a table must follow it: the 24-bit file
// still loads, with status 0.
const HostileCase kHostile[] = {
    {"EmptyFile", [] { return std::vector<uint8_t>{}; }, 8, 8, -1},
    {"OneByte", [] { return std::vector<uint8_t>{'B'}; }, 8, 8, -1},
    {"MagicOnly", [] { return std::vector<uint8_t>{'B', 'M'}; }, 8, 8, -3},
    {"FileHeaderOnly", [] { return Prefix(ValidEightBit(), 14); }, 8, 8, -3},
    {"InfoHeaderCut", [] { return Prefix(ValidEightBit(), 53); }, 8, 8, -3},
    {"Os2HeaderCut",
     [] { return Prefix(EncodeBmp(PatternPicture(2, 2, 8, HeaderForm::kOs2)), 25); }, 8, 8, -3},
    {"PaletteCut", [] { return Prefix(ValidEightBit(), 54 + 1023); }, 8, 8, -3},
    {"Os2PaletteCut",
     [] { return Prefix(EncodeBmp(PatternPicture(2, 2, 4, HeaderForm::kOs2)), 26 + 47); }, 8, 8, -3},
    {"HugeWidthAndHeight", [] { return Windows(32, INT_MAX, INT_MAX); }, INT_MAX, INT_MAX, -3},
    {"HugeTopDownHeight", [] { return Windows(24, INT_MAX, -INT_MAX); }, INT_MAX, INT_MAX, -3},
    {"HugeOneBitWidth", [] { return Windows(1, INT_MAX, 1); }, INT_MAX, INT_MAX, -3},
    {"Os2LargestSize",
     [] {
         auto b = EncodeBmp(PatternPicture(2, 2, 24, HeaderForm::kOs2));
         // OS/2 width and height are 16-bit fields at offsets 18 and 20, so 0xFFFF is their
         // largest value.
         PutU16(b, 18, 0xFFFF);
         PutU16(b, 20, 0xFFFF);
         return b;
     },
     INT_MAX, INT_MAX, -3},
    {"Os2ZeroWidth",
     [] {
         auto b = EncodeBmp(PatternPicture(2, 2, 24, HeaderForm::kOs2));
         PutU16(b, 18, 0);
         return b;
     },
     8, 8, -5},
    {"NegativeSizes", [] { return Windows(8, -2, -2); }, 8, 8, -5},
    {"NegativeMaxima", [] { return Windows(8, 2, 2); }, -1, -1, -5},
    {"HugeHeaderSizeWithPalette", [] { return Windows(8, 2, 2, 0xFFFFFFFF); }, 8, 8, -3},
    {"HugeHeaderSizeWithoutPalette", [] { return Windows(24, 2, 2, 0xFFFFFFF0); }, 8, 8, 0},
    {"V5HeaderPaletteBeyondEnd", [] { return Windows(8, 2, 2, 124 + 1024); }, 8, 8, -3},
    {"HugeColoursUsedTableCut",
     [] {
         auto b = Prefix(ValidEightBit(), 54 + 1020);
         PutU32(b, field::kColoursUsed, 0xFFFFFFFF);
         return b;
     },
     8, 8, -3},
    {"DataOffsetIntoHeader",  // rows read from the header bytes: odd, but inside the file
     [] {
         auto b = ValidEightBit();
         PutU32(b, field::kDataOffset, 0);
         return b;
     },
     8, 8, 0},
    {"DataOffsetPastPixels",
     [] {
         auto b = ValidEightBit();
         // Leaves 24 bytes after the offset, where 4 rows of 8 bytes need 32.
         PutU32(b, field::kDataOffset, static_cast<uint32_t>(b.size()) - 8 * 3);
         return b;
     },
     8, 8, -3},
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class LoadHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(LoadHostile, GivesADefinedResult) {
    const HostileCase& c = GetParam();
    const std::vector<uint8_t> bytes = c.make();
    // The maxima come from the case and may claim up to INT_MAX, while the rows hold only 8 × 8.
    const Loaded loaded = LoadFile(bytes, c.maxWidth, c.maxHeight, 8, 8);
    EXPECT_EQ(loaded.status, c.expected);

    GreyImage image(8, 8);
    int width = c.maxWidth, height = c.maxHeight;
    // The in-memory loader must give the same status for the same bytes.
    EXPECT_EQ(qorvix::LoadBmpFromMemory(bytes.data(), bytes.size(), image.data(), &width, &height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, LoadHostile, testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

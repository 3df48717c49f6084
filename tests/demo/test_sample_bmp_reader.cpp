/*
 * Tests ReadSampleBmp on BMP files built by the tooltest fixture, and on damaged files against the
 * tools library's qorvix_LoadBmp. ReadFile writes the bytes to a temporary file and reads them
 * into a grey buffer prefilled with 0xEE, passing the maximum sizes in through height and width.
 * ExpectPicture then checks the status, the sizes written back and every pixel. It also checks
 * that columns past the picture's width still hold 0xEE. Parameterised suites cover depths and
 * header forms, plus a table of spoilt files whose code and sizes must match the tools library's.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "qorvixTools.h"
#include "sample_bmp_reader.h"
#include "tools/bmp_fixture.h"

namespace {

using namespace tooltest;
using symdemo::ReadSampleBmp;

// Holds the status and the sizes as ReadSampleBmp left them. width and height start as the
// buffer's maxima.
struct Read {
    int status;
    int width;
    int height;
    GreyImage image;
};

// Reads `bytes` from a file into rows of maxWidth × maxHeight pixels.
Read ReadFile(const std::vector<uint8_t>& bytes, int maxWidth, int maxHeight) {
    TempFile file(bytes);
    // 0xEE marks every pixel the reader has not written.
    Read read{0, maxWidth, maxHeight, GreyImage(maxWidth, maxHeight, 0xEE)};
    // ReadSampleBmp takes height before width, the reverse of qorvix_LoadBmp below.
    read.status = ReadSampleBmp(file.path(), read.image.data(), &read.height, &read.width);
    return read;
}

void ExpectPicture(const Read& read, const BmpPicture& picture) {
    ASSERT_EQ(read.status, 0);
    ASSERT_EQ(read.width, picture.width);
    ASSERT_EQ(read.height, picture.height);
    const auto expected = ExpectedGrey(picture);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(read.image.pixels[y][x], expected[y][x]) << "pixel (" << x << ", " << y << ")";
        // Columns right of the picture must keep 0xEE, so each row gets exactly width bytes.
        for (int x = picture.width; x < read.image.width; ++x) ASSERT_EQ(read.image.pixels[y][x], 0xEE);
    }
}

struct FormCase {
    int bitsPerPixel;
    int width;
    int height;
    HeaderForm form;
    bool topDown;
};

class SampleBmpForms : public testing::TestWithParam<FormCase> {};

// Every depth and header form the tools library reads, with row padding and
// part-used bytes.
TEST_P(SampleBmpForms, ReadsLikeTheToolsLibrary) {
    const FormCase& c = GetParam();
    // A 40×8 buffer is larger than every case (the biggest is 13×3), which leaves spare columns
    // for the 0xEE check.
    const BmpPicture picture = PatternPicture(c.width, c.height, c.bitsPerPixel, c.form, c.topDown);
    ExpectPicture(ReadFile(EncodeBmp(picture), 40, 8), picture);
}

// The widths produce part-used bytes and row padding. For example, 13 pixels at 1 bit take 2 bytes
// padded to 4, and 5 pixels at 4 bits take 3 bytes padded to 4. topDown cases store rows in
// reading order.
INSTANTIATE_TEST_SUITE_P(Files, SampleBmpForms,
                         testing::Values(FormCase{1, 13, 3, HeaderForm::kWindows, false},
                                         FormCase{1, 9, 2, HeaderForm::kOs2, false},
                                         FormCase{4, 7, 3, HeaderForm::kWindows, true},
                                         FormCase{4, 5, 2, HeaderForm::kOs2, false},
                                         FormCase{8, 6, 4, HeaderForm::kWindows, false},
                                         FormCase{8, 5, 3, HeaderForm::kV5, true},
                                         FormCase{24, 5, 3, HeaderForm::kWindows, false},
                                         FormCase{24, 3, 2, HeaderForm::kOs2, false},
                                         FormCase{32, 5, 3, HeaderForm::kV4, true}));

TEST(SampleBmp, RowsLongerThanTheBufferAreReadPieceByPiece) {
    // 2049-pixel rows at 24 and 32 bits span three to five buffer fills each;
    // a 1-bit row of 40000 pixels spans three.
    for (const auto& [bitsPerPixel, width] : {std::pair{24, 2049}, std::pair{32, 2049}, std::pair{1, 40000}}) {
        const BmpPicture picture = PatternPicture(width, 3, bitsPerPixel, HeaderForm::kWindows);
        // The buffer is exactly as wide as the picture, so no spare columns are checked here.
        ExpectPicture(ReadFile(EncodeBmp(picture), width, 3), picture);
    }
}

TEST(SampleBmp, BytesBeforeTheDataOffsetAreSkipped) {
    // Gaps between the colour table and the pixels: shorter and longer than the buffer.
    for (size_t gap : {1u, 37u, 5000u}) {
        const BmpPicture picture = PatternPicture(5, 2, 4, HeaderForm::kWindows);
        std::vector<uint8_t> bytes = EncodeBmp(picture);
        // This is a 14-byte file header, a 40-byte info header and sixteen 4-byte palette entries:
        // 118, where the unspoilt file's pixels begin.
        const uint32_t dataOffset = 14 + 40 + 16 * 4;
        bytes.insert(bytes.begin() + dataOffset, gap, 0x5A);
        // Moving the data offset by the gap keeps the file consistent, so the reader must skip gap
        // bytes. For example, with a 5000-byte gap it reads from byte 5118.
        PutU32(bytes, field::kDataOffset, static_cast<uint32_t>(dataOffset + gap));
        ExpectPicture(ReadFile(bytes, 8, 8), picture);
    }
}

// A data offset behind the bytes already consumed (headers and colour table)
// cannot be reached by skipping: the file is corrupt. The tools library,
// which seeks, reads such a file.
TEST(SampleBmp, DataOffsetBehindTheConsumedBytesIsACorruptFile) {
    const BmpPicture picture = PatternPicture(6, 4, 8, HeaderForm::kWindows);
    const std::vector<uint8_t> valid = EncodeBmp(picture);
    // The headers plus a 256-entry palette at 8 bits end at byte 1078.
    const uint32_t tableEnd = 14 + 40 + 256 * 4;
    // Every offset from 0 to 1077 points into bytes already consumed.
    for (uint32_t offset : {0u, 10u, 54u, tableEnd - 1}) {
        std::vector<uint8_t> bytes = valid;
        PutU32(bytes, field::kDataOffset, offset);
        EXPECT_EQ(ReadFile(bytes, 8, 8).status, QORVIX_BMP_TRUNCATED) << "offset " << offset;
    }
    // Without a colour table only the headers are consumed.
    std::vector<uint8_t> bytes = EncodeBmp(PatternPicture(2, 2, 24, HeaderForm::kWindows));
    // A 24-bit file has no palette, so 54 is the end of its headers, and one byte less is refused.
    PutU32(bytes, field::kDataOffset, 53);
    EXPECT_EQ(ReadFile(bytes, 8, 8).status, QORVIX_BMP_TRUNCATED);
    PutU32(bytes, field::kDataOffset, 54);
    EXPECT_EQ(ReadFile(bytes, 8, 8).status, 0);
}

// A path that does not exist, a null path and a directory all fail to open. The sizes keep their
// -7 in each case.
TEST(SampleBmp, MissingFileCannotBeOpened) {
    TempFile missing;
    GreyImage image(4, 4);
    int width = -7, height = -7;
    EXPECT_EQ(ReadSampleBmp(missing.path(), image.data(), &height, &width), QORVIX_BMP_CANNOT_OPEN);
    EXPECT_EQ(ReadSampleBmp(nullptr, image.data(), &height, &width), QORVIX_BMP_CANNOT_OPEN);
    EXPECT_EQ(ReadSampleBmp(testing::TempDir().c_str(), image.data(), &height, &width), QORVIX_BMP_CANNOT_OPEN);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
}

// Each null argument on its own gives QORVIX_BMP_BAD_SIZE, even for a valid 2×2 file.
TEST(SampleBmp, NoRoomForTheImageIsRefused) {
    TempFile file(EncodeBmp(PatternPicture(2, 2, 8, HeaderForm::kWindows)));
    GreyImage image(4, 4);
    int width = 4, height = 4;
    EXPECT_EQ(ReadSampleBmp(file.path(), nullptr, &height, &width), QORVIX_BMP_BAD_SIZE);
    EXPECT_EQ(ReadSampleBmp(file.path(), image.data(), nullptr, &width), QORVIX_BMP_BAD_SIZE);
    EXPECT_EQ(ReadSampleBmp(file.path(), image.data(), &height, nullptr), QORVIX_BMP_BAD_SIZE);
}

// Refused and hostile files give the tools library's code, sizes untouched.
struct SpoiltCase {
    const char* name;
    // Builds the file's bytes. maxWidth and maxHeight are passed as the reader's limits.
    std::vector<uint8_t> (*make)();
    int maxWidth;
    int maxHeight;
};

// An unspoilt 6×4 8-bit file, which most cases alter.
std::vector<uint8_t> EightBit() { return EncodeBmp(PatternPicture(6, 4, 8, HeaderForm::kWindows)); }

template <class Spoil>
std::vector<uint8_t> Spoilt(std::vector<uint8_t> bytes, Spoil spoil) {
    spoil(bytes);
    return bytes;
}

// Each case damages one field or cuts the 8-bit file, or keeps it and lowers one limit below its
// 6×4 size. The cuts at 53 and 54 + 1023 stop one byte short of the headers and of the 1024-byte
// palette.
const SpoiltCase kSpoilt[] = {
    {"EmptyFile", [] { return std::vector<uint8_t>{}; }, 8, 8},
    {"MagicOnly", [] { return std::vector<uint8_t>{'B', 'M'}; }, 8, 8},
    {"NotBm", [] { return Spoilt(EightBit(), [](auto& b) { b[1] = 'A'; }); }, 8, 8},
    {"HeaderSize24", [] { return Spoilt(EightBit(), [](auto& b) { PutU32(b, field::kInfoSize, 24); }); }, 8, 8},
    {"WiderThanMaximum", [] { return EightBit(); }, 5, 8},
    {"HigherThanMaximum", [] { return EightBit(); }, 8, 3},
    {"NegativeWidth", [] { return Spoilt(EightBit(), [](auto& b) { PutU32(b, field::kWidth, uint32_t(-6)); }); }, 8, 8},
    {"MostNegativeHeight",
     [] { return Spoilt(EightBit(), [](auto& b) { PutU32(b, field::kHeight, uint32_t(INT_MIN)); }); }, 8, 8},
    {"SixteenBits", [] { return Spoilt(EightBit(), [](auto& b) { PutU16(b, field::kBitsPerPixel, 16); }); }, 8, 8},
    {"TwoPlanes", [] { return Spoilt(EightBit(), [](auto& b) { PutU16(b, field::kPlanes, 2); }); }, 8, 8},
    {"InfoHeaderCut", [] { return Spoilt(EightBit(), [](auto& b) { b.resize(53); }); }, 8, 8},
    {"PaletteCut", [] { return Spoilt(EightBit(), [](auto& b) { b.resize(54 + 1023); }); }, 8, 8},
    {"PixelsCut", [] { return Spoilt(EightBit(), [](auto& b) { b.resize(b.size() - 5); }); }, 8, 8},
    {"DataOffsetBeyondEnd",
     [] { return Spoilt(EightBit(), [](auto& b) { PutU32(b, field::kDataOffset, 0xFFFFFFFF); }); }, 8, 8},
    {"HugeSizes",
     [] {
         // A negative height stores rows top-down. -INT_MAX keeps the magnitude representable,
         // unlike INT_MIN in MostNegativeHeight.
         return Spoilt(EncodeBmp(PatternPicture(2, 2, 32, HeaderForm::kWindows)), [](auto& b) {
             PutU32(b, field::kWidth, INT_MAX);
             PutU32(b, field::kHeight, uint32_t(-INT_MAX));
         });
     },
     INT_MAX, INT_MAX},
    {"HugeColoursUsed",
     [] { return Spoilt(EightBit(), [](auto& b) { PutU32(b, field::kColoursUsed, 0xFFFFFFFF); }); }, 8, 8},
    {"HugeHeaderWithoutPalette",
     [] {
         // An info-header size near 2^32 in a file that has no palette.
         return Spoilt(EncodeBmp(PatternPicture(2, 2, 24, HeaderForm::kWindows)),
                       [](auto& b) { PutU32(b, field::kInfoSize, 0xFFFFFFF0); });
     },
     8, 8},
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SpoiltCase& c, std::ostream* os) { *os << c.name; }

class SampleBmpSpoilt : public testing::TestWithParam<SpoiltCase> {};

TEST_P(SampleBmpSpoilt, GivesTheToolsLibrarysCode) {
    const SpoiltCase& c = GetParam();
    const std::vector<uint8_t> bytes = c.make();
    TempFile file(bytes);
    GreyImage toolsImage(8, 8);
    int toolsWidth = c.maxWidth, toolsHeight = c.maxHeight;
    // The tools library takes width before height. Its return code and sizes are the expected
    // values.
    const int expected = qorvix_LoadBmp(file.path(), toolsImage.data(), &toolsWidth, &toolsHeight);

    GreyImage image(8, 8);
    int width = c.maxWidth, height = c.maxHeight;
    EXPECT_EQ(ReadSampleBmp(file.path(), image.data(), &height, &width), expected);
    EXPECT_EQ(width, toolsWidth);
    EXPECT_EQ(height, toolsHeight);
    // Pixels are compared only when both readers succeed.
    if (expected == 0) {
        EXPECT_EQ(image.pixels, toolsImage.pixels);
    }
}

// Each test instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Files, SampleBmpSpoilt, testing::ValuesIn(kSpoilt),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

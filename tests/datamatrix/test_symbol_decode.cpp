// Module matrices from reference encoders through placement, correction and
// data decodation (the path the image search uses once it has sampled).
#include <gtest/gtest.h>
#include <zint.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "datamatrix/reference_symbols.h"
#include "datamatrix/symbol_decode.h"
#include "datamatrix/symbol_table.h"
#include "support/reed_solomon_encoder.h"

namespace symdec::dm {
namespace {

using dmtest::EncodeZint;
using dmtest::ModuleMatrix;
using dmtest::ZintRequest;

constexpr int kBoth = 3;

std::unique_ptr<SymbolWork> NewWork() {
    auto work = std::make_unique<SymbolWork>();
    work->matrix.fill(0);
    return work;
}

std::string TextOf(const SymbolWork& work) { return std::string(work.data.text.data(), work.data.length); }

// Decodes a printed symbol through DecodeSymbol.
int Decode(SymbolWork& work, const ModuleMatrix& symbol, int mirror = kBoth, bool mirroredImage = false) {
    work.matrix.fill(0);
    dmtest::ToDecoderMatrix(symbol, work.matrix.data(), kMatrixStride, mirroredImage);
    return mirroredImage ? DecodeSymbol(work, symbol.columns, symbol.rows, mirror)
                         : DecodeSymbol(work, symbol.rows, symbol.columns, mirror);
}

// Printable text that fills most of a symbol's data capacity in ASCII.
std::string FillerText(const SymbolAttributes& size, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i + 1 < size.TotalDataCodewords(); ++i) text.push_back(static_cast<char>('!' + random() % 90));
    return text;
}

// The symbol printed from its codewords: finder and timing patterns of every
// data region, codeword bits at their placement, and the fixed pattern of an
// unused 2 x 2 corner.
ModuleMatrix Render(const SymbolAttributes& size, const std::vector<uint8_t>& codewords) {
    ModuleMatrix symbol;
    symbol.rows = size.rows;
    symbol.columns = size.columns;
    symbol.modules.assign(static_cast<size_t>(size.rows * size.columns), 0);
    auto set = [&](int row, int column, uint8_t value) {
        symbol.modules[static_cast<size_t>(row * size.columns + column)] = value;
    };
    const int regionHeight = size.regionRows + 2;
    const int regionWidth = size.regionColumns + 2;
    for (int r = 0; r < size.rows; ++r) {
        for (int c = 0; c < size.columns; ++c) {
            const int rr = r % regionHeight;
            const int rc = c % regionWidth;
            if (rc == 0 || rr == regionHeight - 1) {
                set(r, c, 1);
            } else if (rr == 0) {
                set(r, c, rc % 2 == 0);
            } else if (rc == regionWidth - 1) {
                set(r, c, rr % 2 == 1);
            }
        }
    }
    std::vector<ModulePosition> positions(8 * kMaxCodewords);
    const int count = PlaceCodewords(size, positions.data());
    std::vector<uint8_t> used(static_cast<size_t>(size.rows * size.columns), 0);
    for (int i = 0; i < 8 * count; ++i) {
        const int row = size.rows - 1 - positions[static_cast<size_t>(i)].row;
        const int column = positions[static_cast<size_t>(i)].column;
        used[static_cast<size_t>(row * size.columns + column)] = 1;
        set(row, column, (codewords[static_cast<size_t>(i / 8)] >> (7 - i % 8)) & 1);
    }
    // The unused corner is the bottom-right 2 x 2 of the mapping matrix.
    const int bottom = size.rows - 2;
    const int right = size.columns - 2;
    if (!used[static_cast<size_t>(bottom * size.columns + right)]) {
        set(bottom, right, 1);
        set(bottom - 1, right - 1, 1);
    }
    return symbol;
}

TEST(SymbolTable, HasThirtySizesAndRejectsOthers) {
    int count = 0;
    for (int rows = 1; rows <= 150; ++rows) {
        for (int columns = 1; columns <= 150; ++columns) count += IsEcc200Size(rows, columns) ? 1 : 0;
    }
    EXPECT_EQ(count, kSymbolSizeCount);
    EXPECT_TRUE(IsEcc200Size(16, 48));
    EXPECT_FALSE(IsEcc200Size(48, 16));
    EXPECT_FALSE(IsEcc200Size(28, 28));
    EXPECT_EQ(FindSymbolSize(144, 144)->TotalDataCodewords(), 1558);
}

// Every size made by zint decodes to its text with no correction, and
// printing the decoded codewords again reproduces zint's symbol module for
// module: this checks the size table (regions, block structure, capacity)
// and the placement against the encoder.
TEST(SymbolDecode, EverySizeFromZintDecodesAndReprintsIdentically) {
    auto work = NewWork();
    for (int i = 0; i < kSymbolSizeCount; ++i) {
        const SymbolAttributes& size = SymbolSizes()[i];
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        const std::string text = FillerText(size, static_cast<unsigned>(i));
        const ModuleMatrix symbol = EncodeZint({.data = text, .sizeOption = i + 1});
        ASSERT_EQ(symbol.rows, size.rows);
        ASSERT_EQ(symbol.columns, size.columns);

        ASSERT_EQ(Decode(*work, symbol, 1), 0);
        EXPECT_FALSE(work->mirrored);
        EXPECT_EQ(TextOf(*work), "]d1" + text);
        EXPECT_EQ(work->unusedErrorCorrection, 1.0f);
        ASSERT_EQ(work->codewordCount, size.TotalCodewords());
        const std::vector<uint8_t> codewords(work->codewords.begin(), work->codewords.begin() + work->codewordCount);
        const ModuleMatrix reprinted = Render(size, codewords);
        if (size.rows != 144) {  // 144 x 144: see below
            EXPECT_EQ(reprinted.modules, symbol.modules);
        }
    }
}

// dmtxwrite's codeword listings for every encodation scheme are read back
// bit for bit, and the symbols decode to the encoded message.
TEST(SymbolDecode, ReadsDmtxwriteCodewordsForEveryEncodation) {
    auto work = NewWork();
    const auto fixtures = dmtest::LoadEncoderFixtures(DM_FIXTURE_DIR "/dmtxwrite_symbols.txt");
    ASSERT_EQ(fixtures.size(), 10u);
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        const SymbolAttributes* size = FindSymbolSize(fixture.symbol.rows, fixture.symbol.columns);
        ASSERT_NE(size, nullptr);
        work->matrix.fill(0);
        dmtest::ToDecoderMatrix(fixture.symbol, work->matrix.data(), kMatrixStride);
        std::vector<ModulePosition> positions(8 * kMaxCodewords);
        const int count = PlaceCodewords(*size, positions.data());
        std::vector<uint8_t> read(static_cast<size_t>(count));
        ReadCodewords(work->matrix.data(), kMatrixStride, positions.data(), count, read.data());
        EXPECT_EQ(read, fixture.codewords);

        EXPECT_EQ(Decode(*work, fixture.symbol, 1), 0);
        EXPECT_EQ(TextOf(*work), "]d1" + fixture.text);
    }
}

TEST(SymbolDecode, ExtendedChannelGs1StructuredAppendAndReaderProgramming) {
    auto work = NewWork();

    ASSERT_EQ(Decode(*work, EncodeZint({.data = "Ab1", .eci = 26})), 0);
    EXPECT_EQ(TextOf(*work), "]d4\\000026Ab1");

    ASSERT_EQ(Decode(*work, EncodeZint({.data = "[01]09501101530003[10]AB-123", .inputMode = GS1_MODE})), 0);
    EXPECT_EQ(TextOf(*work), "]d2" "0109501101530003" "10AB-123");

    ASSERT_EQ(Decode(*work, EncodeZint({.data = "part two", .appendIndex = 2, .appendCount = 3, .appendId = "004239"})),
              0);
    EXPECT_EQ(TextOf(*work), "]d1part two");
    EXPECT_EQ(work->data.saCount, 3);
    EXPECT_EQ(work->data.saPosition, 2);
    EXPECT_EQ(work->data.saFileId1, 4);
    EXPECT_EQ(work->data.saFileId2, 239);

    ASSERT_EQ(Decode(*work, EncodeZint({.data = "PROGRAM", .readerInit = true})), 0);
    EXPECT_EQ(work->data.readerProgramming, 1);
    EXPECT_EQ(TextOf(*work), "]d1PROGRAM");
}

// A mirrored image reads as the transposed matrix (a 16 x 48 symbol appears
// as 48 x 16); the mirror option decides whether the transposition is tried.
TEST(SymbolDecode, MirroredSymbolsDecodeByTransposition) {
    auto work = NewWork();
    struct Case {
        int sizeOption;
        int mirror;
        bool decodes;
    };
    const Case cases[] = {{30, 2, true}, {30, 3, true}, {30, 1, false}, {25, 3, true}, {9, 3, true},
                          {9, 1, false}, {9, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("size option " + std::to_string(c.sizeOption) + " mirror " + std::to_string(c.mirror));
        const ModuleMatrix symbol = EncodeZint({.data = "MIR42", .sizeOption = c.sizeOption});
        const int status = Decode(*work, symbol, c.mirror, true);
        if (c.decodes) {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(work->mirrored);
            EXPECT_EQ(TextOf(*work), "]d1MIR42");
            EXPECT_EQ(work->size->rows, symbol.rows);
        } else {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(work->failureReason, symbol.rows == symbol.columns ? kReasonCorrection : kReasonSize);
        }
    }
    // Read upright with mirror 2, an upright rectangle has no allowed size.
    EXPECT_EQ(Decode(*work, EncodeZint({.data = "X", .sizeOption = 30}), 2), -1);
    EXPECT_EQ(work->failureReason, kReasonSize);
}

// The two check-codeword assignments of 144 x 144 symbols decode alike: the
// standard one (dmtxwrite's, see the fixtures) and the rotated one, where
// every run of ten interleaved check codewords starts with those of the last
// two blocks (zint's).
TEST(SymbolDecode, Square144DecodesWithEitherCheckAssignment) {
    auto work = NewWork();
    const SymbolAttributes& size = *FindSymbolSize(144, 144);
    const std::string text = FillerText(size, 7);
    const ModuleMatrix zint = EncodeZint({.data = text, .sizeOption = 24});
    ASSERT_EQ(Decode(*work, zint), 0);
    ASSERT_EQ(TextOf(*work), "]d1" + text);
    std::vector<uint8_t> standard(work->codewords.begin(), work->codewords.begin() + size.TotalCodewords());

    std::vector<uint8_t> rotated = standard;
    const int data = size.TotalDataCodewords();
    for (int start = 0; start < size.TotalCheckCodewords(); start += 10) {
        for (int block = 0; block < 10; ++block) {
            rotated[static_cast<size_t>(data + start + (block + 2) % 10)] =
                standard[static_cast<size_t>(data + start + block)];
        }
    }
    EXPECT_EQ(Render(size, rotated).modules, zint.modules);
    ASSERT_EQ(Decode(*work, Render(size, standard)), 0);
    EXPECT_EQ(TextOf(*work), "]d1" + text);
}

// Up to floor(check / 2) wrong codewords per block are corrected; one more
// in a block makes the symbol fail with reason 5. The unused error
// correction is the lowest over the blocks.
TEST(SymbolDecode, CorrectsErrorsUpToCapacityAndRejectsOneMore) {
    auto work = NewWork();
    for (const int sizeOption : {1, 10, 15, 19, 23, 28}) {
        const SymbolAttributes& size = SymbolSizes()[sizeOption - 1];
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        const std::string text = FillerText(size, 3);
        ASSERT_EQ(Decode(*work, EncodeZint({.data = text, .sizeOption = sizeOption})), 0);
        const std::vector<uint8_t> clean(work->codewords.begin(), work->codewords.begin() + size.TotalCodewords());
        const int t = size.checkPerBlock / 2;
        const int blocks = size.blocks;

        // Block 0 gets t errors, every other block t / 2: status is the sum,
        // the unused error correction that of block 0.
        std::vector<uint8_t> damaged = clean;
        int flipped = 0;
        for (int b = 0; b < blocks; ++b) {
            const int errors = b == 0 ? t : t / 2;
            for (int e = 0; e < errors; ++e) {
                damaged[static_cast<size_t>(b + blocks * (3 * e))] ^= 0x5A;  // data and check codewords alike
                ++flipped;
            }
        }
        EXPECT_EQ(Decode(*work, Render(size, damaged)), flipped);
        EXPECT_EQ(TextOf(*work), "]d1" + text);
        EXPECT_FLOAT_EQ(work->unusedErrorCorrection, std::max(0.0f, 1.0f - 2.0f * t / size.checkPerBlock));

        // The last block gets errors at fresh places up to t + 1.
        const int present = blocks == 1 ? t : t / 2;
        for (int e = 0; e < t + 1 - present; ++e) {
            damaged[static_cast<size_t>((blocks - 1) + blocks * (3 * e + 1))] ^= 0x11;
        }
        EXPECT_EQ(Decode(*work, Render(size, damaged)), -1);
        EXPECT_EQ(work->failureReason, kReasonCorrection);
        EXPECT_EQ(work->unusedErrorCorrection, 0.0f);
    }
}

TEST(SymbolDecode, UnusedErrorCorrectionHalfWhenWorstBlockUsesHalf) {
    auto work = NewWork();
    const SymbolAttributes& size = *FindSymbolSize(52, 52);  // two blocks of 42 check codewords
    const std::string text = FillerText(size, 11);
    ASSERT_EQ(Decode(*work, EncodeZint({.data = text, .sizeOption = 15})), 0);
    std::vector<uint8_t> damaged(work->codewords.begin(), work->codewords.begin() + size.TotalCodewords());
    for (int e = 0; e < 21 / 2 + 1; ++e) damaged[static_cast<size_t>(1 + 2 * e)] ^= 0xFF;  // 11 errors in block 1
    ASSERT_EQ(Decode(*work, Render(size, damaged)), 11);
    EXPECT_NEAR(work->unusedErrorCorrection, 1.0f - 22.0f / 42.0f, 1e-6);
}

}  // namespace
}  // namespace symdec::dm

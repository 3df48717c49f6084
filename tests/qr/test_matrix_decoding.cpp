// Reference-encoder symbols decoded from their module matrices.
#include <gtest/gtest.h>
#include <zint.h>

#include <string>

#include "qr/function_patterns.h"
#include "qr/matrix_decoding.h"
#include "qr/version_tables.h"

namespace {

using namespace symdec::qr;
using qrtest::DecodeMicroMatrix;
using qrtest::DecodeQrMatrix;
using qrtest::EncodeReference;
using qrtest::SymbolRequest;
using qrtest::TextOf;
using qrtest::Widen;

// Mixed text (digits, capitals, lower case, punctuation) so that the encoder
// uses several modes, of about three quarters of the symbol's capacity.
std::string FillText(int dataWords, int seed) {
    // The seed picks which piece comes first, so neighbouring versions and levels start from
    // different character classes.
    static const std::string pieces[] = {"0123456789012", "HELLO WORLD ", "symdec64/", "QR-CODE:$%*+", "x"};
    std::string text;
    // Leaves four words for mode and count headers and takes three quarters of the rest as
    // characters: 19 data words give (19 - 4) * 3 / 4 = 11.
    const size_t length = static_cast<size_t>((dataWords - 4) * 3 / 4);
    for (int i = seed; text.size() < length; ++i) text += pieces[i % 5];
    // The last piece is cut so the text is exactly that long.
    text.resize(length);
    return text;
}

// Every version and level; the mask walks through all eight for each level.
TEST(QrMatrixDecoding, EveryVersionLevelAndMaskOfTheReferenceEncoder) {
    auto ws = qrtest::NewWorkspace();
    for (int version = 1; version <= kMaxVersion; ++version) {
        for (int level = 0; level < 4; ++level) {
            // For a fixed level, 3 * version runs through every residue mod 8 within eight
            // versions, since 3 and 8 share no factor; version 5 at level 2 gives 17 % 8 = 1.
            const int mask = (3 * version + level) % 8;
            const std::string data = FillText(QrBlockLayout(version, level).DataWords(), version + level);
            // Levels are indexed 0 to 3 here, while the encoder numbers them 1 to 4.
            static constexpr int kZintLevel[4] = {1, 2, 3, 4};
            const qrtest::Matrix matrix = EncodeReference({.version = version, .level = kZintLevel[level], .mask = mask, .data = data});
            // The encoder must have kept the requested version, or the checks below would test a
            // different symbol.
            ASSERT_EQ(matrix.size, QrSymbolSize(version));
            SCOPED_TRACE(testing::Message() << "version " << version << " level " << level << " mask " << mask);
            ASSERT_EQ(DecodeQrMatrix(*ws, matrix), 0);
            // No module of the fixed patterns may differ from the layout built for the version.
            EXPECT_EQ(CountFixedPatternErrors(*ws), 0);
            EXPECT_EQ(TextOf(*ws), u"]Q1" + Widen(data));
            // Every de-interleaved block is a codeword: nothing to correct.
            EXPECT_EQ(ws->correctedCount, 0);
            EXPECT_EQ(ws->levelLetter, kLevelLetters[level]);
            // The reported mask must be the one requested from the encoder.
            EXPECT_EQ(ws->mask, mask);
            EXPECT_FALSE(ws->mirrored);
        }
    }
}

TEST(QrMatrixDecoding, NumericVersionOneM) {
    auto ws = qrtest::NewWorkspace();
    ASSERT_EQ(DecodeQrMatrix(*ws, EncodeReference({.version = 1, .level = 2, .data = "01234567"})), 0);
    EXPECT_EQ(TextOf(*ws), u"]Q101234567");
    EXPECT_EQ(ws->levelLetter, 'M');
}

TEST(QrMatrixDecoding, MirroredMatricesAreReadByTheSecondVariant) {
    auto ws = qrtest::NewWorkspace();
    for (int version : {1, 7, 23}) {
        const std::string data = "Mirror " + std::to_string(version);
        // Transposing a square symbol shows it as seen from behind, which is the mirror case the
        // decoder has to detect.
        const qrtest::Matrix mirrored = qrtest::Transposed(EncodeReference({.version = version, .data = data}));
        // With the second option set, the transposed matrix decodes and is flagged mirrored; with
        // both options off it must fail, so a mirror is never read by accident.
        ASSERT_EQ(DecodeQrMatrix(*ws, mirrored, {0, 1}), 0) << version;
        EXPECT_TRUE(ws->mirrored);
        EXPECT_EQ(TextOf(*ws), u"]Q1" + Widen(data));
        ASSERT_EQ(DecodeQrMatrix(*ws, mirrored, {1, 1}), 0);
        EXPECT_NE(DecodeQrMatrix(*ws, mirrored, {0, 0}), 0);
    }
}

TEST(QrMatrixDecoding, MicroQrEveryVersionLevelAndMask) {
    struct Case {
        int version;
        int level;  // zint: 1 L, 2 M, 3 Q
        std::string data;
    };
    // Eight version and level pairs, each encoded under all four Micro masks and read both as
    // drawn and transposed.
    const Case cases[] = {
        {1, 1, "12345"},      {2, 1, "AB-12"},      {2, 2, "7788"},         {3, 1, "Micro QR!"},
        {3, 2, "ab12"},       {4, 1, "Micro QR M4-L"}, {4, 2, "m4 medium"}, {4, 3, "M4Q"},
    };
    auto ws = qrtest::NewWorkspace();
    for (const Case& c : cases) {
        for (int mask = 0; mask < 4; ++mask) {
            SCOPED_TRACE(testing::Message() << "M" << c.version << " level " << c.level << " mask " << mask);
            const qrtest::Matrix matrix =
                EncodeReference({.micro = true, .version = c.version, .level = c.level, .mask = mask, .data = c.data});
            ASSERT_EQ(matrix.size, MicroSymbolSize(c.version));
            ASSERT_EQ(DecodeMicroMatrix(*ws, matrix), 0);
            EXPECT_EQ(TextOf(*ws), u"]Q1" + Widen(c.data));
            EXPECT_EQ(ws->version, c.version);
            // Maps the encoder's level 1, 2 or 3 to the letter L, M or Q.
            EXPECT_EQ(ws->levelLetter, "LMQ"[c.level - 1]);
            EXPECT_EQ(ws->mask, mask);
            EXPECT_EQ(ws->correctedCount, 0);
            // Passing true lets the transposed matrix, a Micro symbol seen from behind, decode to
            // the same text.
            ASSERT_EQ(DecodeMicroMatrix(*ws, qrtest::Transposed(matrix), true), 0);
            EXPECT_EQ(TextOf(*ws), u"]Q1" + Widen(c.data));
        }
    }
}

TEST(QrMatrixDecoding, EciDesignatorsBecomeEscapes) {
    auto ws = qrtest::NewWorkspace();
    // ECI 26 (UTF-8): the bytes are passed on as they are.
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e";
    ASSERT_EQ(DecodeQrMatrix(*ws, EncodeReference({.data = utf8, .inputMode = UNICODE_MODE, .eci = 26})), 0);
    // An ECI turns the identifier into ]Q2 and puts the designator, as a backslash and six digits,
    // ahead of the payload.
    EXPECT_EQ(TextOf(*ws), u"]Q2\\000026" + Widen(utf8));
    // A designator above 127 takes two bytes.
    ASSERT_EQ(DecodeQrMatrix(*ws, EncodeReference({.data = "bin", .eci = 899})), 0);
    // 899 keeps the same six-digit form even though its designator took two bytes in the symbol.
    EXPECT_EQ(TextOf(*ws), u"]Q2\\000899bin");
}

TEST(QrMatrixDecoding, Gs1DataHasFnc1InFirstPosition) {
    auto ws = qrtest::NewWorkspace();
    ASSERT_EQ(DecodeQrMatrix(*ws, EncodeReference({.data = "[01]09501101530003[17]250101[10]ABC123",
                                                   .inputMode = GS1_MODE})), 0);
    // GS1 data gets ]Q3 and loses its brackets; fixed-length fields such as 01 and 17 run together
    // with no separator.
    EXPECT_EQ(TextOf(*ws), u"]Q3010950110153000317250101" u"10ABC123");
    // A variable-length field followed by another field ends with GS.
    ASSERT_EQ(DecodeQrMatrix(*ws, EncodeReference({.data = "[10]AB12[21]XY%9", .inputMode = GS1_MODE})), 0);
    // 0x1D is the group separator that closes the variable-length field 10.
    EXPECT_EQ(TextOf(*ws), u"]Q310AB12\x1D" u"21XY%9");
}

TEST(QrMatrixDecoding, StructuredAppendIsNotSupported) {
    auto ws = qrtest::NewWorkspace();
    // A symbol marked as one of two parts gets status 10 rather than 0.
    EXPECT_EQ(DecodeQrMatrix(*ws, EncodeReference({.data = "part one", .structuredAppendCount = 2})), 10);
}

TEST(QrMatrixDecoding, KanjiMode) {
    auto ws = qrtest::NewWorkspace();
    const std::string utf8 = "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";  // 漢字テスト
    ASSERT_EQ(DecodeQrMatrix(*ws, EncodeReference({.data = utf8, .inputMode = UNICODE_MODE})), 0);
    EXPECT_EQ(TextOf(*ws), u"]Q1\u6F22\u5B57\u30C6\u30B9\u30C8");
    // The same five characters also round-trip through a Micro symbol of version 4.
    ASSERT_EQ(DecodeMicroMatrix(*ws, EncodeReference({.micro = true, .version = 4, .data = utf8, .inputMode = UNICODE_MODE})), 0);
    EXPECT_EQ(TextOf(*ws), u"]Q1\u6F22\u5B57\u30C6\u30B9\u30C8");
}

}  // namespace

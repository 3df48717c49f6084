// Codeword sequences of reference symbols through error correction and data
// interpretation.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pdf417/error_correction.h"
#include "pdf417/gf929_encoder.h"
#include "pdf417/reference_symbols.h"
#include "pdf417/status.h"

namespace {

using namespace symdec::pdf417;
using pdf417test::EncodeRequest;

struct Decoded {
    int code = kNotFound;
    int corrected = -1;
    std::string text;
};

// The data area and workspace are allocated once and reused by every Decode; a call overwrites
// only the first sequence.size() codewords.
struct Decoder {
    std::unique_ptr<DataArea> area = std::make_unique<DataArea>();
    std::unique_ptr<CorrectionWorkspace> work = std::make_unique<CorrectionWorkspace>();

    Decoded Decode(const std::vector<int>& sequence, int rows, int columns, int level) {
        // Entries of -1 pass through unchanged; the damage tests use them to mark erasures.
        for (size_t i = 0; i < sequence.size(); ++i) area->codewords[i] = sequence[i];
        CorrectionReport report;
        Decoded result;
        result.code = DecodeCodewordSequence(*area, rows, columns, EcCodewordCount(level), *work, {}, report);
        // corrected is taken from the report whatever the code, so failed corrections report it
        // too.
        result.corrected = report.corrected;
        if (result.code == kDecoded) {
            std::vector<char> text(2711);
            const int length = FinishText(*area, text.data(), static_cast<int>(text.size()));
            // A negative length, as FinishText gives when the text outgrows the field, turns a
            // decoded sequence into an encodation error.
            if (length < 0) result.code = kEncodationError;
            else result.text.assign(text.data(), static_cast<size_t>(length));
        }
        return result;
    }
};

struct Symbol {
    pdf417test::SymbolShape shape;
    std::vector<int> codewords;
};

// A refused encoding gives a Symbol with zero rows and no codewords.
Symbol Encode(const EncodeRequest& request) {
    const auto matrix = pdf417test::EncodePdf417(request);
    Symbol symbol;
    if (matrix.rows == 0) return symbol;
    symbol.shape = pdf417test::ShapeOf(matrix, request.compact);
    symbol.codewords = pdf417test::ReadCodewords(matrix, symbol.shape);
    return symbol;
}

// Kind 0 draws from the printable set, kind 1 from all 256 byte values, any other kind from the
// digits.
std::string RandomData(std::mt19937& rng, int kind, int length) {
    static const std::string kPrintable =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 &\r\t,:#-.$/+%*=^;<>@[\\]_`~!\n\"|(){}?'";
    std::string data;
    for (int i = 0; i < length; ++i) {
        switch (kind) {
            case 0: data += kPrintable[rng() % kPrintable.size()]; break;
            case 1: data += static_cast<char>(rng() % 256); break;
            default: data += static_cast<char>('0' + rng() % 10); break;
        }
    }
    return data;
}

// Text, bytes and digits at every level, over a spread of column counts;
// every codeword read through the lookup lies in its row's cluster.
TEST(CodewordSequence, ReferenceSymbolsDecodeToTheirData) {
    // A fixed seed makes every run encode the same data.
    std::mt19937 rng(417);
    Decoder decoder;
    for (int level = 0; level <= 8; ++level) {
        for (int kind = 0; kind < 3; ++kind) {
            EncodeRequest request;
            request.level = level;
            // Column counts spread over 1 to 30: level 3, kind 1 gives 1 + (21 + 11) % 30 = 3.
            request.columns = 1 + static_cast<int>((level * 7 + kind * 11) % 30);
            // When the check codewords alone exceed half of a 90-row symbol at this width (45 per
            // column), the 30-column layout is used instead.
            if (EcCodewordCount(level) > 90 * request.columns / 2) request.columns = 30;
            request.data = RandomData(rng, kind, 1 + static_cast<int>(rng() % 300));
            const Symbol symbol = Encode(request);
            ASSERT_EQ(symbol.shape.level, level) << "level " << level << " kind " << kind;
            // A -1 would mean a pattern outside the lookup or in the wrong cluster for its row.
            for (const int codeword : symbol.codewords) ASSERT_GE(codeword, 0);
            const Decoded result = decoder.Decode(symbol.codewords, symbol.shape.rows, symbol.shape.columns, level);
            EXPECT_EQ(result.code, kDecoded) << "level " << level << " kind " << kind;
            // An undamaged sequence needs no correction.
            EXPECT_EQ(result.corrected, 0);
            EXPECT_EQ(result.text, request.data) << "level " << level << " kind " << kind;
        }
    }
}

TEST(CodewordSequence, CompactSymbolsCarryTheSameCodewords) {
    EncodeRequest request;
    request.data = "Compact PDF417 0123456789";
    request.compact = true;
    request.columns = 4;
    request.level = 3;
    const Symbol symbol = Encode(request);
    Decoder decoder;
    // Encode passed request.compact to ShapeOf, so the column count follows the compact row
    // layout.
    const Decoded result = decoder.Decode(symbol.codewords, symbol.shape.rows, symbol.shape.columns, 3);
    EXPECT_EQ(result.code, kDecoded);
    EXPECT_EQ(result.text, request.data);
}

TEST(CodewordSequence, MacroSymbolGivesTheDataBeforeItsControlBlock) {
    EncodeRequest request;
    request.data = "Part two of three";
    request.segmentIndex = 2;
    request.segmentCount = 3;
    request.level = 2;
    request.columns = 5;
    const Symbol symbol = Encode(request);
    Decoder decoder;
    const Decoded result = decoder.Decode(symbol.codewords, symbol.shape.rows, symbol.shape.columns, 2);
    EXPECT_EQ(result.code, kDecoded);
    EXPECT_EQ(result.text, request.data);
}

TEST(CodewordSequence, EciIsAnEncodationError) {
    EncodeRequest request;
    request.data = "\xC3\xA9t\xC3\xA9";
    request.eci = 26;
    request.level = 2;
    request.columns = 4;
    const Symbol symbol = Encode(request);
    Decoder decoder;
    // ECI 26 announces UTF-8; the sequence reads and corrects, but the data interpretation refuses
    // the ECI.
    EXPECT_EQ(decoder.Decode(symbol.codewords, symbol.shape.rows, symbol.shape.columns, 2).code, kEncodationError);
}

// FNC1 separators reach the text as 0x0F.
TEST(CodewordSequence, CompositeComponentDecodesToElementStrings) {
    struct Case {
        const char* composite;
        const char* expected;
    };
    // Fixed-length AIs such as 11 and 17 take no separator, nor does the last field, so 0x0F
    // appears only after a variable-length field followed by another.
    const Case cases[] = {
        {"[10]ABC123[21]XYZ", "10ABC123\x0F" "21XYZ"},
        {"[17]120609[10]LOT42", "17120609" "10LOT42"},
        {"[11]990101", "11990101"},
        {"[90]123ABC[21]SERIAL", "90123ABC\x0F" "21SERIAL"},
        {"[91]abc def-0", "91abc def-0"},
        {"[10]120", "10120"},
        {"[10]120[21]X", "10120\x0F" "21X"},
        {"[17]120609", "17120609"},
        {"[17]120609[21]ABC", "17120609\x0F" "21ABC"},
        {"[90]12A[8004]77", "9012A\x0F" "800477"},
        {"[90]AB12", "90AB12"},
    };
    Decoder decoder;
    for (const Case& c : cases) {
        // The linear part is the same in every case; only the composite data varies.
        const auto matrix = pdf417test::EncodeCompositeC("[01]12345678901231", c.composite);
        ASSERT_GT(matrix.rows, 0) << c.composite;
        // The component ends at its stop bar, so the full-symbol layout gives its columns; the
        // level, chosen by the encoder, is read from its indicators.
        const auto shape = pdf417test::ShapeOf(matrix);
        const Decoded result = decoder.Decode(pdf417test::ReadCodewords(matrix, shape), shape.rows, shape.columns,
                                              shape.level);
        EXPECT_EQ(result.code, kDecoded) << c.composite;
        EXPECT_EQ(result.text, c.expected) << c.composite;
    }
}

}  // namespace

namespace {

// A level-2 symbol (8 error-correction codewords) for damage tests.
struct DamageFixture : ::testing::Test {
    Symbol symbol;
    Decoder decoder;
    void SetUp() override {
        EncodeRequest request;
        request.data = "Damage within the error-correction capacity";
        request.level = 2;
        request.columns = 6;
        symbol = Encode(request);
        // A refused encoding leaves no codewords, so setup stops the test here instead of letting
        // the cases index into an empty vector.
        ASSERT_GT(symbol.shape.rows, 0);
    }
    Decoded Decode(const std::vector<int>& sequence, int level = 2) {
        return decoder.Decode(sequence, symbol.shape.rows, symbol.shape.columns, level);
    }
};

TEST_F(DamageFixture, ErasuresAndSubstitutionsAreCountedAsCorrected) {
    struct Case {
        int erasures;
        int substitutions;
        int code;
        int corrected;
    };
    // Erasure limit for 8 check codewords: max(6, -2) = 6.
    const Case cases[] = {
        {2, 2, kDecoded, 4}, {0, 4, kDecoded, 4}, {5, 0, kDecoded, 5},
        {6, 0, kErasureLimit, 8}, {0, 6, kCorrectionFailed, -1},
    };
    for (const Case& c : cases) {
        std::vector<int> damaged = symbol.codewords;
        // Erasures go to indices 3, 8, 13, ... and substitutions to 4, 9, 14, ..., so the two
        // never hit the same codeword; six of either reach index 28 or 29.
        for (int i = 0; i < c.erasures; ++i) damaged[static_cast<size_t>(3 + 5 * i)] = -1;
        for (int i = 0; i < c.substitutions; ++i) {
            int& codeword = damaged[static_cast<size_t>(4 + 5 * i)];
            // Adding 100 mod 929 keeps a valid but wrong value: 850 becomes 21.
            codeword = (codeword + 100) % 929;
        }
        const Decoded result = Decode(damaged);
        EXPECT_EQ(result.code, c.code) << c.erasures << " erasures, " << c.substitutions << " substitutions";
        EXPECT_EQ(result.corrected, c.corrected) << c.erasures << " erasures, " << c.substitutions << " substitutions";
        if (c.code == kDecoded) {
            EXPECT_EQ(result.text, "Damage within the error-correction capacity");
        }
    }
}

TEST(CodewordSequence, OneErasureExceedsLevelZero) {
    EncodeRequest request;
    request.data = "L0";
    request.level = 0;
    request.columns = 2;
    Symbol symbol = Encode(request);
    // Index 1 is the first codeword after the length descriptor.
    symbol.codewords[1] = -1;
    Decoder decoder;
    const Decoded result = decoder.Decode(symbol.codewords, symbol.shape.rows, symbol.shape.columns, 0);
    EXPECT_EQ(result.code, kErasureLimit);  // limit max(1, -8) = 1
    EXPECT_EQ(result.corrected, 2);
}

// The length descriptor may cover the data codewords only.
TEST(CodewordSequence, LengthDescriptorBeyondTheDataIsAnEncodationError) {
    // The rows * columns codewords hold the data and ec check codewords; the descriptor counts
    // itself and the other data codewords, so n - ec is the largest accepted value.
    const int rows = 3, columns = 2, level = 0;
    const int n = rows * columns, ec = EcCodewordCount(level);
    Decoder decoder;
    // n - ec covers exactly the data codewords; n - ec + 1 and n reach into the check codewords.
    for (const int descriptor : {n - ec, n - ec + 1, n}) {
        std::vector<int> data{descriptor, 1, 900, 900};
        // Check codewords from the test encoder make the sequence valid as it stands, so
        // correction changes nothing and only the descriptor decides the result.
        const auto check = pdf417test::CheckCodewords(data, ec);
        data.insert(data.end(), check.begin(), check.end());
        const Decoded result = decoder.Decode(data, rows, columns, level);
        EXPECT_EQ(result.code, descriptor <= n - ec ? kDecoded : kEncodationError) << descriptor;
    }
}

}  // namespace

// Mode message, layer reading, correction and high-level decoding on module
// matrices from the reference encoder.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "aztec/block_correction.h"
#include "aztec/codewords.h"
#include "aztec/correction_evidence.h"
#include "aztec/high_level_decoder.h"
#include "aztec/mode_message.h"
#include "aztec/aztec_test_support.h"

namespace aztest {
namespace {

using namespace symdec::aztec;

// Results of each stage of DecodeMatrix, so a test can check the mode message, the codeword block,
// the correction count and the text separately; corrected keeps -1 and text stays empty when
// correction fails.
struct Decoded {
    ModeMessage message;
    CodewordBlock block;
    int corrected = -1;
    std::string text;
};

// Decodes a module matrix the way the image decoder does after sampling.
// `corrupt` may damage the codewords before correction.
template <class Corrupt>
Decoded DecodeMatrix(const symtest::ModuleMatrix& m, bool compact, Corrupt&& corrupt) {
    Decoded d;
    symdec::RsWorkspace work;
    auto at = [&](int x, int y) { return FrameModule(m, x, y); };
    // The mode message must decode first: its kind decides which modules ReadLayers gathers, and
    // its dataCodewords splits the block into data and check words for CorrectCodewords and the
    // bit reader.
    EXPECT_EQ(DecodeModeMessage(compact, GatherModeMessageBits(compact, at), work, d.message), 0);
    ReadLayers(d.message.kind, at, d.block);
    // Damage goes in after reading and before correction, so it changes codewords directly rather
    // than modules.
    corrupt(d.block);
    d.corrected = CorrectCodewords(d.block, d.message.dataCodewords, work);
    // A negative result means the block could not be corrected; the high-level decoding is skipped
    // and only corrected is left to check.
    if (d.corrected < 0) return d;
    AztecBitReader reader;
    // The reader is limited to dataCodewords times wordBits bits, so check words are never read as
    // text.
    reader.Reset(d.block.words.data(), d.block.wordBits, d.message.dataCodewords * d.block.wordBits);
    TextBuffer text;
    EXPECT_TRUE(DecodeHighLevel(reader, text));
    d.text.assign(text.data(), text.size());
    return d;
}

Decoded DecodeMatrix(const symtest::ModuleMatrix& m, bool compact) {
    return DecodeMatrix(m, compact, [](CodewordBlock&) {});
}

TEST(AztecCodewords, EverySizeReadsAndDecodes) {
    // Options 1-4 are compact symbols with 1-4 layers and 5-36 full-range symbols with 1-32
    // layers, e.g. option 9 is full range with 5 layers.
    for (int option = 1; option <= 36; ++option) {
        const bool compact = option <= 4;
        const int layers = compact ? option : option - 4;
        SCOPED_TRACE("size option " + std::to_string(option));
        // The data changes with the option, e.g. option 2 gives "Aztec 15838".
        const std::string data = "Aztec " + std::to_string(option * 7919);
        const symtest::ModuleMatrix m = EncodeAztec(data, option).matrix;
        // The side is two half sizes plus the centre module, e.g. 15 for a one-layer compact
        // symbol with half size 7.
        ASSERT_EQ(m.Columns(), 2 * HalfSize({compact, layers}) + 1);
        const Decoded d = DecodeMatrix(m, compact);
        EXPECT_EQ(d.message.kind.layers, layers);
        EXPECT_EQ(d.block.count, TotalCodewords({compact, layers}));
        EXPECT_EQ(d.block.bitsWritten, LayerBits({compact, layers}));
        EXPECT_EQ(d.corrected, 0);
        EXPECT_EQ(d.text, data);
    }
}

TEST(AztecCodewords, LayerCapacities) {
    struct Case { SymbolKind kind; int bits, wordBits, words, half; };
    // Word counts equal the layer bits divided by the word size, rounded down: 128 / 6 gives 21,
    // 608 / 8 gives 76, 3648 / 10 gives 364.
    const Case cases[] = {
        {{false, 1}, 128, 6, 21, 9},    {{true, 4}, 608, 8, 76, 13},     {{true, 1}, 104, 6, 17, 7},
        {{false, 9}, 2304, 10, 230, 26}, {{false, 12}, 3648, 10, 364, 33}, {{false, 32}, 19968, 12, 1664, 75},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayerBits(c.kind), c.bits);
        EXPECT_EQ(CodewordBits(c.kind), c.wordBits);
        EXPECT_EQ(TotalCodewords(c.kind), c.words);
        EXPECT_EQ(HalfSize(c.kind), c.half);
    }
}

TEST(AztecCodewords, ReferenceGridNeverHoldsData) {
    // Reference-grid lines lie on every 16th row and column counted from the centre, so no layer
    // module may have a coordinate divisible by 16.
    for (int layers : {1, 5, 12, 27, 32}) {
        ForEachLayerModule({false, layers}, [](int x, int y) {
            EXPECT_NE(x % 16, 0);
            EXPECT_NE(y % 16, 0);
        });
    }
}

// The share of all blocks of 4 words over GF(16), 2 of them check words,
// that the decoder accepts as they are (the codewords) and after correcting
// one word: the chances a random block passes.
TEST(AztecCodewords, MiscorrectionChanceIsTheShareOfBlocksTheDecoderPasses) {
    symdec::RsWorkspace work;
    std::array<int, 2> passed{};
    // Each v holds four 4-bit words, word i in bits 4i to 4i+3, so the loop tries all 65536
    // blocks; passed counts the accepted ones by the number of words corrected.
    for (unsigned v = 0; v < 1u << 16; ++v) {
        std::array<uint16_t, 4> words{};
        for (size_t i = 0; i < 4; ++i) words[i] = static_cast<uint16_t>(v >> (4 * i) & 15);
        const int corrected = CorrectBlock(symdec::AztecField(4), 2, 2, words.data(), work);
        if (corrected >= 0) ++passed[static_cast<size_t>(corrected)];
    }
    // Acceptance with no correction must match MiscorrectionChance with 0, and acceptance with at
    // most one corrected word must match it with 1.
    EXPECT_DOUBLE_EQ(MiscorrectionChance(4, 2, 0, 4), passed[0] / 65536.0);
    EXPECT_DOUBLE_EQ(MiscorrectionChance(4, 2, 1, 4), (passed[0] + passed[1]) / 65536.0);
    // The largest block: finite and far below any chance that matters.
    const double largest = MiscorrectionChance(1437, 700, 350, 12);
    EXPECT_TRUE(largest >= 0 && largest < 1e-100);
}

TEST(AztecCodewords, ErrorsUpToCapacityCorrectedOneMoreRejected) {
    // A fixed seed keeps the damaged positions and values the same on every run.
    std::mt19937 rng(5);
    for (int option : {1, 3, 6, 14, 27}) {
        const bool compact = option <= 4;
        SCOPED_TRACE("size option " + std::to_string(option));
        const symtest::ModuleMatrix m = EncodeAztec("CAPACITY", option).matrix;
        const Decoded clean = DecodeMatrix(m, compact);
        const int checkWords = clean.block.count - clean.message.dataCodewords;
        // Half the check words is the correction capacity: exactly that many errors must be
        // corrected and give the text back, and one more must be rejected.
        for (int errors : {checkWords / 2, checkWords / 2 + 1}) {
            const Decoded d = DecodeMatrix(m, compact, [&](CodewordBlock& block) {
                std::vector<int> positions(static_cast<size_t>(block.count));
                for (int i = 0; i < block.count; ++i) positions[static_cast<size_t>(i)] = i;
                // Shuffling all indices and taking the first `errors` picks distinct words, so no
                // word is hit twice.
                std::shuffle(positions.begin(), positions.end(), rng);
                for (int i = 0; i < errors; ++i) {
                    // The XOR value runs from 1 to 2^wordBits - 1, never 0, so every chosen word
                    // really changes; for 6-bit words it is 1 to 63.
                    const unsigned flip = 1 + rng() % ((1u << block.wordBits) - 1);
                    block.words[static_cast<size_t>(positions[static_cast<size_t>(i)])] ^= static_cast<uint16_t>(flip);
                }
            });
            if (errors == checkWords / 2) {
                EXPECT_EQ(d.corrected, errors);
                EXPECT_EQ(d.text, "CAPACITY");
            } else {
                EXPECT_EQ(d.corrected, -1);
            }
        }
    }
}

struct TextCase {
    const char* name;
    symtest::SymbolSpec spec;
    std::string expected;
};

// Builds an Aztec spec with the given input mode, ECI and level; every other field keeps
// SymbolSpec's defaults.
symtest::SymbolSpec Spec(const std::string& data, int inputMode = DATA_MODE, int eci = 0, int eccLevel = -1) {
    symtest::SymbolSpec spec;
    spec.symbology = BARCODE_AZTEC;
    spec.data = data;
    spec.inputMode = inputMode;
    spec.eci = eci;
    spec.option1 = eccLevel;
    return spec;
}

std::string AllBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

class AztecTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(AztecTexts, DecodeToTheEncodedBytes) {
    const TextCase& c = GetParam();
    const symtest::ModuleMatrix m = symtest::Encode(c.spec).matrix;
    // Compact and full-range sizes overlap: a compact symbol is one whose
    // ring-5 mode message corrects and gives its size.
    symdec::RsWorkspace work;
    ModeMessage message;
    auto at = [&](int x, int y) { return FrameModule(m, x, y); };
    // The side check rules out a full-range symbol whose ring-5 bits happen to decode as a compact
    // mode message of another size.
    const bool isCompact = DecodeModeMessage(true, GatherModeMessageBits(true, at), work, message) == 0 &&
                           m.Columns() == 2 * HalfSize(message.kind) + 1;
    const Decoded d = DecodeMatrix(m, isCompact);
    EXPECT_EQ(d.corrected, 0);
    EXPECT_EQ(d.text, c.expected);
}

const std::string kMixedText = "Hello, World! 123.45 x@y\\z^_`|~\x7f\x01\x1b tab\there: ok. done";
const std::string kPunct = "A. B, C: D\r\nE\rF!\"#$%&'()*+,-./:;<=>?[]{}";
const std::string kShortBinary = "caf\xc3\xa9 \x80\x81\xfe\xff end";
// 40 + 4 + 300 = 344 characters, a much longer byte run than kShortBinary.
const std::string kLongBinary = std::string(40, '\xaa') + "TAIL" + std::string(300, '\x9c');

// Each case's name field becomes its test name, e.g. Modes/AztecTexts.DecodeToTheEncodedBytes/gs1.
INSTANTIATE_TEST_SUITE_P(
    Modes, AztecTexts,
    ::testing::Values(
        TextCase{"upper", Spec("UPPER CASE ONLY"), "UPPER CASE ONLY"},
        TextCase{"lower_digits", Spec("lower 0123456789 mixed CAPS 3.14,15"), "lower 0123456789 mixed CAPS 3.14,15"},
        TextCase{"mixed_controls", Spec(kMixedText), kMixedText},
        TextCase{"punct_pairs", Spec(kPunct), kPunct},
        TextCase{"binary_short", Spec(kShortBinary), kShortBinary},
        TextCase{"binary_long", Spec(kLongBinary), kLongBinary},
        TextCase{"all_bytes", Spec(AllBytes()), AllBytes()},
        // FLG(0) gives GS, also the one that opens GS1 data.
        TextCase{"gs1", Spec("[01]09501101530003[10]AB-123[17]140704", GS1_MODE),
                 "\x1d" "010950110153000310AB-123\x1d" "17140704"},
        TextCase{"eci_utf8", Spec("\xd0\x9f\xd1\x80\xd0\xb8", DATA_MODE, 26), "\xd0\x9f\xd1\x80\xd0\xb8"},
        TextCase{"eci_six_digits", Spec("ABC", DATA_MODE, 811799), "ABC"},
        TextCase{"ecc_50", Spec("ERROR CORRECTION 50", DATA_MODE, 0, 4), "ERROR CORRECTION 50"},
        TextCase{"ecc_10", Spec("error correction 10", DATA_MODE, 0, 1), "error correction 10"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace aztest

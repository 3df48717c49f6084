// Errors up to the capacity of every block shape are corrected, one more is
// rejected.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "qr/codeword_placement.h"
#include "qr/format_information.h"
#include "qr/function_patterns.h"
#include "qr/matrix_decoding.h"
#include "qr/test_encoder.h"
#include "qr/version_tables.h"

namespace {

using namespace symdec::qr;

struct Symbol {
    bool micro;
    int version;
    int level;
};

// Every QR version at all four levels, then each Micro QR version at levels 0 to 2 whose
// MicroBlockLayout reports Valid; shapes without a layout are skipped.
std::vector<Symbol> AllSymbols() {
    std::vector<Symbol> all;
    for (int version = 1; version <= kMaxVersion; ++version) {
        for (int level = 0; level < 4; ++level) all.push_back({false, version, level});
    }
    for (int version = 1; version <= kMaxMicroVersion; ++version) {
        for (int level = 0; level < 3; ++level) {
            if (MicroBlockLayout(version, level).Valid()) all.push_back({true, version, level});
        }
    }
    return all;
}

// Format, mask removal and correction, without the bit stream (the data
// words are random).
int Correct(QrWorkspace& ws, const Symbol& s, const qrtest::Matrix& m) {
    // Gives 3 when the micro matrix does not load or the QR format cannot be read, else the result
    // of ExtractAndCorrect; the data map needs the fixed patterns or format first, and unmasking
    // must come before extraction.
    if (s.micro) {
        if (qrtest::LoadMicroMatrix(ws, m, false) != 0) return 3;
        BuildFixedPatterns(ws);
    } else {
        qrtest::LoadQrMatrix(ws, m);
        if (ReadFormat(ws, 0) != 0) return 3;
    }
    BuildDataMap(ws);
    Unmask(ws);
    return ExtractAndCorrect(ws);
}

std::vector<uint8_t> DataWords(const QrWorkspace& ws) {
    return {ws.dataWords.begin(), ws.dataWords.begin() + ws.dataWordCount};
}

// Flips a random non-empty set of the bits of codeword `index`.
void Damage(qrtest::Matrix& m, const QrWorkspace& ws, int index, std::mt19937& random) {
    int first = 0;
    // bitOrigins holds module positions bit by bit in codeword order, so this word starts after
    // the widths of all earlier words.
    for (int i = 0; i < index; ++i) first += CodewordBits(ws, i);
    const int width = CodewordBits(ws, index);
    // Draws from 1 to 2^width - 1 so at least one bit flips: 1..255 for an 8-bit word, 1..15 for a
    // 4-bit one.
    const unsigned pattern = 1u + random() % ((1u << width) - 1u);
    for (int bit = 0; bit < width; ++bit) {
        if (pattern >> bit & 1u) {
            const ModulePosition p = ws.bitOrigins[static_cast<size_t>(first + bit)];
            m.at(p.row, p.column) ^= 1;
        }
    }
}

TEST(QrErrorCorrection, EveryBlockShapeCorrectsItsCapacityAndRejectsOneMore) {
    std::mt19937 random(18004);
    auto ws = qrtest::NewWorkspace();
    for (const Symbol& s : AllSymbols()) {
        SCOPED_TRACE(testing::Message() << (s.micro ? "M" : "version ") << s.version << " level " << s.level);
        const BlockLayout& layout = s.micro ? MicroBlockLayout(s.version, s.level) : QrBlockLayout(s.version, s.level);
        std::vector<uint8_t> data(static_cast<size_t>(layout.DataWords()));
        for (uint8_t& word : data) word = static_cast<uint8_t>(random());
        // Clearing the low nibble keeps the comparison with the decoded data words exact.
        if (s.micro && s.version % 2 == 1) data.back() &= 0xF0;  // M1 and M3 end on a 4-bit word
        // Spreads masks over the versions: version 10 uses mask 2, and M3 uses micro mask 3.
        const int mask = s.version % (s.micro ? 4 : 8);
        qrtest::Matrix m = s.micro ? qrtest::BuildMicroSymbol(s.version, s.level, mask, data)
                                   : qrtest::BuildQrSymbol(s.version, s.level, mask, data);
        // Besides checking the clean read, this fills codewordCount, codewordBlock and bitOrigins,
        // which the damage steps below use.
        ASSERT_EQ(Correct(*ws, s, m), 0) << "clean symbol";
        ASSERT_EQ(ws->correctedCount, 0);
        ASSERT_EQ(DataWords(*ws), data);

        // Codeword indices of every block, in reading order.
        std::vector<std::vector<int>> blocks(static_cast<size_t>(layout.Blocks()));
        // codewordBlock numbers blocks from 1.
        for (int i = 0; i < ws->codewordCount; ++i) blocks[ws->codewordBlock[static_cast<size_t>(i)] - 1u].push_back(i);
        int expected = 0;
        for (auto& words : blocks) {
            std::shuffle(words.begin(), words.end(), random);
            // Half the check words, rounded down: 7 give 3. After the shuffle the damaged words
            // are distinct, and each counts as one correction.
            const int capacity = layout.CheckWordsPerBlock() / 2;
            for (int k = 0; k < capacity; ++k) Damage(m, *ws, words[static_cast<size_t>(k)], random);
            expected += capacity;
        }
        ASSERT_EQ(Correct(*ws, s, m), 0);
        EXPECT_EQ(ws->correctedCount, expected);
        EXPECT_EQ(DataWords(*ws), data);

        auto& last = blocks.back();
        // The word at position capacity in the shuffled list is still intact, so the last block
        // now holds one error more than it can correct.
        Damage(m, *ws, last[static_cast<size_t>(layout.CheckWordsPerBlock() / 2)], random);
        EXPECT_EQ(Correct(*ws, s, m), 4);
        EXPECT_EQ(ws->correctedCount, -13);
    }
}

}  // namespace

/*
 * Turns the sampled module matrix into corrected data words. BuildDataMap has to run first,
 * because Unmask and the codeword reader only visit modules it marks. Unmask must then fill the
 * unmasked matrix that ExtractAndCorrect reads in placement order. While reading, the position of
 * each bit and the block number of each codeword are recorded. ExtractAndCorrect then regroups the
 * words into Reed-Solomon blocks, corrects each block and appends its data words in block order.
 */
#include "qr/codeword_placement.h"

#include <algorithm>

#include "common/reed_solomon.h"

namespace symdec::qr {
namespace {

const BlockLayout& LayoutOf(const QrWorkspace& ws) {
    return ws.micro ? MicroBlockLayout(ws.version, ws.levelIndex) : QrBlockLayout(ws.version, ws.levelIndex);
}

// Reading-order index of word `w` of block `b`: data words are interleaved
// round-robin over all blocks, the extra data word of the group-2 blocks
// comes last, then the check words round-robin.
int ReadingIndex(const BlockLayout& layout, int b, int w) {
    const int blocks = layout.Blocks();
    const int shortData = layout.group1Data;
    const int dataLength = shortData + (b >= layout.group1Blocks ? 1 : 0);
    // With 3 blocks in all, 2 of them in group 1 with 3 data words each, word 1 of block 2 sits at
    // index 1 * 3 + 2 = 5.
    if (w < shortData) return w * blocks + b;
    // Only group-2 blocks reach this case, e.g. word 3 of block 2 gives 3 * 3 + 0 = 9, after all 9
    // short data words.
    if (w < dataLength) return shortData * blocks + (b - layout.group1Blocks);
    // Check words start after all data words, because the offset is counted from the longer data
    // length.
    return layout.DataWords() + (w - dataLength) * blocks + b;
}

// Reads `count` codewords in placement order from the unmasked matrix.
void ReadCodewords(QrWorkspace& ws, int count) {
    int index = 0;
    int bit = 0;
    int value = 0;
    int placed = 0;
    int width = CodewordBits(ws, 0);
    ForEachDataModule(ws.dataMap, ws.size, ws.micro, [&](int row, int column) {
        // Records the module that supplied each bit, stored as bytes.
        ws.bitOrigins[static_cast<size_t>(placed++)] = {static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
        value = value << 1 | ws.unmasked.at(row, column);
        if (++bit < width) return true;
        // A 4-bit word is left-aligned, e.g. 1011 becomes 0xB0.
        ws.codewords[static_cast<size_t>(index)] = static_cast<uint8_t>(value << (8 - width));
        bit = value = 0;
        // If the data modules run out first, the count stays short, and the caller detects that.
        if (++index == count) return false;
        width = CodewordBits(ws, index);
        return true;
    });
    ws.codewordCount = index;
}

}  // namespace

// Here i is the row and j the column.
bool QrMaskCondition(int mask, int i, int j) {
    switch (mask) {
        case 0: return (i + j) % 2 == 0;
        case 1: return i % 2 == 0;
        case 2: return j % 3 == 0;
        case 3: return (i + j) % 3 == 0;
        case 4: return (i / 2 + j / 3) % 2 == 0;
        case 5: return (i * j) % 2 + (i * j) % 3 == 0;
        case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
}

// The four Micro QR masks are QR Code masks 1, 4, 6 and 7.
bool MicroMaskCondition(int mask, int i, int j) {
    static constexpr int kQrMask[4] = {1, 4, 6, 7};
    // The & 3 keeps any mask number inside the four-entry table.
    return QrMaskCondition(kQrMask[mask & 3], i, j);
}

void BuildDataMap(QrWorkspace& ws) {
    const int n = ws.size;
    for (int row = 0; row < n; ++row) std::fill_n(&ws.dataMap.at(row, 0), n, uint8_t{1});
    for (int i = 0; i < ws.fixedModuleCount; ++i) {
        const ModulePosition p = ws.fixedModules[static_cast<size_t>(i)];
        ws.dataMap.at(p.row, p.column) = 0;
    }
    // Row 8 and column 8 up to index 8 hold the format information around the top-left finder.
    for (int k = 0; k <= 8; ++k) ws.dataMap.at(8, k) = ws.dataMap.at(k, 8) = 0;
    if (!ws.micro) {
        // QR Code has a second format copy along the far ends of row 8 and column 8, which Micro
        // QR lacks.
        for (int k = n - 8; k < n; ++k) ws.dataMap.at(8, k) = ws.dataMap.at(k, 8) = 0;
    }
}

void Unmask(QrWorkspace& ws) {
    for (int row = 0; row < ws.size; ++row) {
        for (int column = 0; column < ws.size; ++column) {
            uint8_t value = ws.modules.at(row, column);
            if (ws.dataMap.at(row, column)) {
                const bool flip = ws.micro ? MicroMaskCondition(ws.mask, row, column)
                                           : QrMaskCondition(ws.mask, row, column);
                value = static_cast<uint8_t>(value ^ (flip ? 1 : 0));
            }
            ws.unmasked.at(row, column) = value;
        }
    }
}

int CodewordBits(const QrWorkspace& ws, int index) {
    // Only M1 and M3 have a half-width last data word.
    const bool halfWord = ws.micro && (ws.version == 1 || ws.version == 3);
    return halfWord && index == LayoutOf(ws).DataWords() - 1 ? 4 : 8;
}

int ExtractAndCorrect(QrWorkspace& ws) {
    const BlockLayout& layout = LayoutOf(ws);
    if (!layout.Valid()) return 4;
    ReadCodewords(ws, layout.TotalWords());
    // A count below the total means the matrix held too few data modules.
    if (ws.codewordCount < layout.TotalWords()) return 4;

    const int checkWords = layout.CheckWordsPerBlock();
    ws.blockCount = layout.Blocks();
    ws.dataWordCount = 0;
    ws.correctedCount = 0;
    for (int b = 0; b < layout.Blocks(); ++b) {
        const int dataLength = layout.group1Data + (b >= layout.group1Blocks ? 1 : 0);
        const int length = dataLength + checkWords;
        // The decoder takes the block reversed: index p = coefficient of x^p.
        uint8_t block[256];
        for (int w = 0; w < length; ++w) {
            const int index = ReadingIndex(layout, b, w);
            // The first word read lands at the highest index and so becomes the highest
            // coefficient.
            block[length - 1 - w] = ws.codewords[static_cast<size_t>(index)];
            // Block numbers are stored from 1.
            ws.codewordBlock[static_cast<size_t>(index)] = static_cast<uint8_t>(b + 1);
        }
        const int corrected = RsDecodeQr(dataLength, checkWords, block, nullptr);
        if (corrected < 0) {
            ws.correctedCount = kRsUncorrectable;
            return 4;
        }
        // checkWords / 2 is the most symbol errors that many check words can correct.
        ws.blocks[static_cast<size_t>(b)] = BlockCorrection{corrected, checkWords / 2};
        ws.correctedCount += corrected;
        // Reversing again restores reading order for the data words.
        for (int w = 0; w < dataLength; ++w) ws.dataWords[static_cast<size_t>(ws.dataWordCount++)] = block[length - 1 - w];
    }
    // Micro QR takes its bit count from a table because M1 and M3 end with a half word, while QR
    // Code uses 8 bits per word.
    ws.dataBits = ws.micro ? MicroDataBits(ws.version, ws.levelIndex) : 8 * ws.dataWordCount;
    return 0;
}

}  // namespace symdec::qr

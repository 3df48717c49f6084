/*
 * Builds complete symbols from data words for decoder tests. BitStream collects bits and cuts them
 * into padded words. BuildQrSymbol and BuildMicroSymbol fit those words to the layout's capacity,
 * and Interleave adds Reed-Solomon check words per block and orders them. Place copies the fixed
 * patterns from the workspace's reference, lays the codeword bits along the data-module walk under
 * the mask, and draws the format bits. Each builder sets the workspace's version, size, level and
 * mask before calling Place.
 */
#include "qr/test_encoder.h"

#include <algorithm>
#include <memory>

#include "qr/codeword_placement.h"
#include "qr/function_patterns.h"
#include "qr/version_tables.h"
#include "support/reed_solomon_encoder.h"

namespace qrtest {
namespace {

using symdec::qr::BlockLayout;
using symdec::qr::QrWorkspace;

// Format bit i (least significant first) of copy 1 and copy 2.
void PutQrFormat(Matrix& m, unsigned bits) {
    // First copy: bits 0 to 5 go down column 8, bit 6 steps over row 6 to row 7, bits 7 and 8 turn
    // the corner, and bits 9 to 14 run left along row 8 to column 0.
    const int n = m.size;
    for (int i = 0; i < 15; ++i) {
        const uint8_t bit = static_cast<uint8_t>(bits >> i & 1u);
        if (i <= 5) m.at(i, 8) = bit;
        else if (i == 6) m.at(7, 8) = bit;
        else if (i == 7) m.at(8, 8) = bit;
        else if (i == 8) m.at(8, 7) = bit;
        else m.at(8, 14 - i) = bit;
        // Second copy: bits 0 to 7 run leftwards along row 8 from the right edge, and bits 8 to 14
        // run down column 8 to the bottom edge, starting at row n - 7.
        if (i <= 7) m.at(8, n - 1 - i) = bit;
        else m.at(n - 15 + i, 8) = bit;
    }
    m.at(n - 8, 8) = 1;  // the dark module
}

void PutMicroFormat(Matrix& m, unsigned bits) {
    // A single copy: bits 0 to 7 go down column 8 from row 1, and bits 8 to 14 run left along row
    // 8 from column 7 to column 1.
    for (int i = 0; i < 15; ++i) {
        const uint8_t bit = static_cast<uint8_t>(bits >> i & 1u);
        if (i <= 7) m.at(1 + i, 8) = bit;
        else m.at(8, 15 - i) = bit;
    }
}

// Blocks with their check words, interleaved into reading order.
std::vector<uint8_t> Interleave(const BlockLayout& layout, const std::vector<uint8_t>& data) {
    const int blocks = layout.Blocks();
    const int check = layout.CheckWordsPerBlock();
    std::vector<std::vector<uint8_t>> coded;
    size_t offset = 0;
    for (int b = 0; b < blocks; ++b) {
        // Blocks from index group1Blocks on carry one more data word than group1Data.
        const size_t length = static_cast<size_t>(layout.group1Data + (b >= layout.group1Blocks ? 1 : 0));
        coded.push_back(symtest::RsEncodeQr({data.begin() + static_cast<long>(offset),
                                             data.begin() + static_cast<long>(offset + length)}, check));
        offset += length;
    }
    std::vector<uint8_t> order;
    // The loop runs to group1Data inclusive so that the extra word of the longer blocks is read.
    // Shorter blocks are skipped there, because their data length equals group1Data. With blocks
    // of 15, 15, 16 and 16 words, only the last two contribute at w = 15.
    for (int w = 0; w <= layout.group1Data; ++w) {
        for (int b = 0; b < blocks; ++b) {
            if (w < static_cast<int>(coded[static_cast<size_t>(b)].size()) - check) {
                order.push_back(coded[static_cast<size_t>(b)][static_cast<size_t>(w)]);
            }
        }
    }
    // Check words follow the data: the k-th check word of every block in turn.
    for (int k = 0; k < check; ++k) {
        for (const auto& block : coded) order.push_back(block[block.size() - static_cast<size_t>(check) + static_cast<size_t>(k)]);
    }
    return order;
}

Matrix Place(QrWorkspace& ws, const std::vector<uint8_t>& codewords, unsigned formatBits) {
    symdec::qr::BuildFixedPatterns(ws);
    symdec::qr::BuildDataMap(ws);
    Matrix m;
    m.size = ws.size;
    m.modules.assign(static_cast<size_t>(ws.size * ws.size), 0);
    for (int i = 0; i < ws.fixedModuleCount; ++i) {
        const auto p = ws.fixedModules[static_cast<size_t>(i)];
        m.at(p.row, p.column) = ws.reference.at(p.row, p.column);
    }
    size_t index = 0;
    int bit = 0;
    // CodewordBits gives each codeword's width, so a 4-bit word uses only its four high bits.
    // Modules past the last codeword are written as 0 before masking.
    symdec::qr::ForEachDataModule(ws.dataMap, ws.size, ws.micro, [&](int row, int column) {
        const int width = symdec::qr::CodewordBits(ws, static_cast<int>(index));
        const uint8_t value = index < codewords.size() ? static_cast<uint8_t>(codewords[index] >> (7 - bit) & 1u) : 0;
        const bool flip = ws.micro ? symdec::qr::MicroMaskCondition(ws.mask, row, column)
                                   : symdec::qr::QrMaskCondition(ws.mask, row, column);
        m.at(row, column) = static_cast<uint8_t>(value ^ (flip ? 1 : 0));
        if (++bit == width) {
            bit = 0;
            ++index;
        }
        return true;
    });
    // The format codeword is XORed with a fixed pattern for each kind of symbol before it is
    // drawn.
    if (ws.micro) {
        PutMicroFormat(m, formatBits ^ 0x4445u);
    } else {
        PutQrFormat(m, formatBits ^ 0x5412u);
    }
    return m;
}

void FitToCapacity(std::vector<uint8_t>& words, int capacity) {
    // Each pad word is chosen by its position's parity: even positions get 0xEC and odd ones 0x11.
    // The resize then cuts longer lists down to the capacity.
    for (size_t i = words.size(); i < static_cast<size_t>(capacity); ++i) words.push_back(i % 2 ? 0x11 : 0xEC);
    words.resize(static_cast<size_t>(capacity));
}

}  // namespace

BitStream& BitStream::Put(unsigned value, int width) {
    // Most significant bit first: Put(5, 4) appends 0101. Bits of value above width are ignored.
    for (int i = width - 1; i >= 0; --i) bits_.push_back(static_cast<uint8_t>(value >> i & 1u));
    return *this;
}

BitStream& BitStream::Numeric(const std::string& digits, int countBits) {
    Put(1, 4).Put(static_cast<unsigned>(digits.size()), countBits);
    for (size_t i = 0; i < digits.size(); i += 3) {
        const std::string group = digits.substr(i, 3);
        // Groups of three digits take 10 bits, and a trailing pair or single digit takes 7 or 4
        // bits. "007" is written as 7 in 10 bits.
        Put(static_cast<unsigned>(std::stoi(group)), group.size() == 3 ? 10 : group.size() == 2 ? 7 : 4);
    }
    return *this;
}

BitStream& BitStream::Alphanumeric(const std::string& text, int countBits) {
    static const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    Put(2, 4).Put(static_cast<unsigned>(text.size()), countBits);
    for (size_t i = 0; i < text.size(); i += 2) {
        const unsigned first = static_cast<unsigned>(alphabet.find(text[i]));
        if (i + 1 < text.size()) {
            // A pair is first * 45 + second: "AB" gives 10 * 45 + 11 = 461. A lone last character
            // takes 6 bits.
            Put(first * 45 + static_cast<unsigned>(alphabet.find(text[i + 1])), 11);
        } else {
            Put(first, 6);
        }
    }
    return *this;
}

BitStream& BitStream::Bytes(const std::vector<uint8_t>& bytes, int countBits) {
    Put(4, 4).Put(static_cast<unsigned>(bytes.size()), countBits);
    for (uint8_t b : bytes) Put(b, 8);
    return *this;
}

std::vector<uint8_t> BitStream::Words(int wordCount) const {
    std::vector<uint8_t> bits = bits_;
    // The terminator is up to four zero bits, never reaching past the capacity. For example, 150
    // bits in 19 words stop at 152. A stream longer than the capacity is cut here.
    bits.resize(std::min(bits.size() + 4, static_cast<size_t>(8 * wordCount)), 0);  // terminator
    std::vector<uint8_t> words;
    for (size_t i = 0; i < bits.size() && words.size() < static_cast<size_t>(wordCount); i += 8) {
        unsigned value = 0;
        // A last partial word is filled with zero bits on the right.
        for (size_t k = 0; k < 8; ++k) value = value << 1 | (i + k < bits.size() ? bits[i + k] : 0u);
        words.push_back(static_cast<uint8_t>(value));
    }
    FitToCapacity(words, wordCount);
    return words;
}

Matrix BuildQrSymbol(int version, int level, int mask, std::vector<uint8_t> dataWords) {
    auto ws = std::make_unique<QrWorkspace>();
    ws->version = version;
    ws->size = symdec::qr::QrSymbolSize(version);
    ws->levelIndex = level;
    ws->mask = mask;
    const BlockLayout& layout = symdec::qr::QrBlockLayout(version, level);
    FitToCapacity(dataWords, layout.DataWords());
    static constexpr unsigned kFormatLevelBits[4] = {1, 0, 3, 2};  // L, M, Q, H
    // Two level bits, then three mask bits: level Q (index 2) with mask 6 gives 3 << 3 | 6 = 30.
    const unsigned data = kFormatLevelBits[level] << 3 | static_cast<unsigned>(mask);
    return Place(*ws, Interleave(layout, dataWords), symdec::qr::FormatCodeword(data));
}

Matrix BuildMicroSymbol(int version, int level, int mask, std::vector<uint8_t> dataWords) {
    auto ws = std::make_unique<QrWorkspace>();
    ws->micro = true;
    ws->version = version;
    ws->size = symdec::qr::MicroSymbolSize(version);
    ws->levelIndex = level;
    ws->mask = mask;
    const BlockLayout& layout = symdec::qr::MicroBlockLayout(version, level);
    FitToCapacity(dataWords, layout.DataWords());
    // M1 and M3 keep their last data word in the high nibble, so pad bits in the low nibble are
    // cleared.
    if (version == 1 || version == 3) dataWords.back() &= 0xF0;  // a 4-bit word
    static constexpr int kFirstSymbolNumber[4] = {0, 1, 3, 5};
    const unsigned symbolNumber = static_cast<unsigned>(kFirstSymbolNumber[version - 1] + level);
    // Symbol number = first number for the version + level: M3-L is 3, and with mask 2 the data is
    // 3 << 2 | 2 = 14.
    return Place(*ws, Interleave(layout, dataWords), symdec::qr::FormatCodeword(symbolNumber << 2 | static_cast<unsigned>(mask)));
}

}  // namespace qrtest

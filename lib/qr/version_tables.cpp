#include "qr/version_tables.h"

#include <cstddef>

namespace symdec::qr {
namespace {

constexpr std::array<std::array<BlockLayout, 4>, kMaxVersion> kQrBlocks{{
#include "qr/block_table.inc"
}};

// M1 .. M4 by level L, M, Q; M1 is reported as level L.
constexpr BlockLayout kMicroBlocks[kMaxMicroVersion][3] = {
    {{2, 1, 5, 3, 0}, {}, {}},
    {{5, 1, 10, 5, 0}, {6, 1, 10, 4, 0}, {}},
    {{6, 1, 17, 11, 0}, {8, 1, 17, 9, 0}, {}},
    {{8, 1, 24, 16, 0}, {10, 1, 24, 14, 0}, {14, 1, 24, 10, 0}},
};
constexpr int kMicroDataBits[kMaxMicroVersion][3] = {{20, 0, 0}, {40, 32, 0}, {84, 68, 0}, {128, 112, 80}};
constexpr BlockLayout kNoLayout{};

// Remainder of value * x^(degree of generator) divided by the generator, all
// over GF(2): the check bits of a BCH code.
constexpr uint32_t BchCheckBits(uint32_t value, uint32_t generator, int generatorDegree) {
    uint32_t remainder = value << generatorDegree;
    for (int bit = 31; bit >= generatorDegree; --bit) {
        if (remainder & (1u << bit)) remainder ^= generator << (bit - generatorDegree);
    }
    return remainder;
}

constexpr uint32_t kFormatGenerator = 0x537;    // x^10 + x^8 + x^5 + x^4 + x^2 + x + 1
constexpr uint32_t kVersionGenerator = 0x1F25;  // x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1

constexpr std::array<uint16_t, 32> MakeFormatCodewords() {
    std::array<uint16_t, 32> codewords{};
    for (uint32_t data = 0; data < 32; ++data) {
        codewords[data] = static_cast<uint16_t>(data << 10 | BchCheckBits(data, kFormatGenerator, 10));
    }
    return codewords;
}
constexpr std::array<uint16_t, 32> kFormatCodewords = MakeFormatCodewords();

constexpr std::array<AlignmentCentres, kMaxVersion + 1> MakeAlignmentCentres() {
    std::array<AlignmentCentres, kMaxVersion + 1> table{};
    for (int version = 2; version <= kMaxVersion; ++version) {
        // Centres run from 6 to size - 7; the inner ones are evenly spaced by
        // an even step measured from the far end.
        const int count = version / 7 + 2;
        const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
        AlignmentCentres& centres = table[static_cast<std::size_t>(version)];
        centres.count = count;
        centres.position[0] = 6;
        for (int i = count - 1, at = QrSymbolSize(version) - 7; i >= 1; --i, at -= step) {
            centres.position[static_cast<std::size_t>(i)] = static_cast<uint8_t>(at);
        }
    }
    return table;
}
constexpr std::array<AlignmentCentres, kMaxVersion + 1> kAlignmentCentres = MakeAlignmentCentres();

static_assert(kFormatCodewords[1] == 0x0537);
static_assert(kAlignmentCentres[40].position[6] == 170 && kAlignmentCentres[40].count == 7);

}  // namespace

const BlockLayout& QrBlockLayout(int version, int level) {
    if (version < 1 || version > kMaxVersion || level < 0 || level > 3) return kNoLayout;
    return kQrBlocks[static_cast<std::size_t>(version - 1)][static_cast<std::size_t>(level)];
}

const BlockLayout& MicroBlockLayout(int version, int level) {
    if (version < 1 || version > kMaxMicroVersion || level < 0 || level > 2) return kNoLayout;
    return kMicroBlocks[version - 1][level];
}

int MicroDataBits(int version, int level) {
    if (version < 1 || version > kMaxMicroVersion || level < 0 || level > 2) return 0;
    return kMicroDataBits[version - 1][level];
}

int QrTotalCodewords(int version) { return QrBlockLayout(version, kLevelL).TotalWords(); }

AlignmentCentres AlignmentPatternCentres(int version) {
    if (version < 1 || version > kMaxVersion) return {};
    return kAlignmentCentres[static_cast<std::size_t>(version)];
}

uint16_t FormatCodeword(unsigned data) { return kFormatCodewords[data & 31u]; }

uint32_t VersionCodeword(int version) {
    const uint32_t data = static_cast<uint32_t>(version) & 63u;
    return data << 12 | BchCheckBits(data, kVersionGenerator, 12);
}

}  // namespace symdec::qr

// Constant data of QR Code versions 1..40 and Micro QR versions M1..M4:
// sizes, error-correction block structure, alignment-pattern centres and the
// BCH codewords of the format and version information. Everything that
// follows from an algorithm is computed here; only the block structure is a
// table (block_table.inc, derived from reference symbols).
#pragma once

#include <array>
#include <cstdint>

namespace symdec::qr {

inline constexpr int kMaxVersion = 40;
inline constexpr int kMaxMicroVersion = 4;
inline constexpr int kMaxSize = 177;
inline constexpr int kMaxCodewords = 3706;
inline constexpr int kMaxBlocks = 81;

constexpr int QrSymbolSize(int version) { return 17 + 4 * version; }
constexpr int MicroSymbolSize(int version) { return 9 + 2 * version; }

// Error-correction level indices as the decoder stores them.
enum Level : int { kLevelL = 0, kLevelM = 1, kLevelQ = 2, kLevelH = 3 };
inline constexpr char kLevelLetters[4] = {'L', 'M', 'Q', 'H'};

// Blocks of one version and level: group-2 blocks have one more data word
// (and one more word in all) than group-1 blocks.
struct BlockLayout {
    uint16_t checkWordsTotal = 0;
    uint8_t group1Blocks = 0;
    uint8_t group1Words = 0;
    uint8_t group1Data = 0;
    uint8_t group2Blocks = 0;

    constexpr int Blocks() const { return group1Blocks + group2Blocks; }
    constexpr int CheckWordsPerBlock() const { return Blocks() ? checkWordsTotal / Blocks() : 0; }
    constexpr int TotalWords() const { return Blocks() * group1Words + group2Blocks; }
    constexpr int DataWords() const { return TotalWords() - checkWordsTotal; }
    constexpr bool Valid() const { return Blocks() > 0; }
};

// QR Code, version 1..40 and level index 0..3.
const BlockLayout& QrBlockLayout(int version, int level);

// Micro QR, version 1..4 and level index 0..2; an invalid layout for pairs
// that do not exist (M1 has L only, M2 and M3 L and M, M4 L, M and Q).
const BlockLayout& MicroBlockLayout(int version, int level);

// Micro QR data capacity in bits (M1 and M3 end on a 4-bit data word).
int MicroDataBits(int version, int level);

// Total codewords of a QR Code version, the same for every level.
int QrTotalCodewords(int version);

// Alignment-pattern centre coordinates of a version (both axes use the same
// list); none for version 1.
struct AlignmentCentres {
    int count = 0;
    std::array<uint8_t, 7> position{};
};
AlignmentCentres AlignmentPatternCentres(int version);

// 15-bit format codeword (before masking) of the 5 data bits.
uint16_t FormatCodeword(unsigned data);

// 18-bit version-information codeword of a version 7..40.
uint32_t VersionCodeword(int version);

}  // namespace symdec::qr

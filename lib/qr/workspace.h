// The working store of one QR Code / Micro QR symbol attempt: the sampled
// module matrix and everything the matrix decoding derives from it.
#pragma once

#include <array>
#include <cstdint>

#include "qr/geometry.h"
#include "qr/module_grid.h"
#include "qr/perspective.h"
#include "qr/version_tables.h"

namespace symdec::qr {

// Text limit of one symbol in UTF-16 units, identifier and closing 0 included.
inline constexpr int kMaxTextUnits = 7088;
inline constexpr int kIdentifierUnits = 3;
// The fixed-pattern list of the largest version holds fewer modules.
inline constexpr int kMaxFixedModules = 2048;
inline constexpr int kNoCorrection = -1;

// Outcome of the error correction of one block, for grading.
struct BlockCorrection {
    int corrected = 0;   // words changed
    int capacity = 0;    // t: half the check words
};

struct QrWorkspace {
    // Symbol being read.
    int version = 0;  // 1..40, or 1..4 for M1..M4
    bool micro = false;
    int size = 0;
    int levelIndex = -1;  // 0 L, 1 M, 2 Q, 3 H
    int levelLetter = '?';
    int mask = -1;
    bool mirrored = false;
    int formatValue = 0;                    // corrected 15-bit codeword, unmasked
    std::array<int, 2> formatErrors{-1, -1};  // bits corrected per copy, -1 undecodable
    std::array<unsigned, 2> formatCopies{};   // the bits read of each copy, mask removed

    ModuleGrid modules;    // sampled: 1 dark, 0 light
    ModuleGrid unmasked;   // data modules with the mask removed
    ModuleGrid dataMap;    // 1 for modules that carry codeword bits
    ModuleGrid reference;  // expected values of the fixed patterns

    // Modules of the fixed patterns of the version (each once).
    std::array<ModulePosition, kMaxFixedModules> fixedModules{};
    int fixedModuleCount = 0;

    // Codewords in reading order, the module of every placed bit (8 per
    // codeword from its most significant bit; the 4-bit last data word of M1
    // and M3 fills 4) and the 1-based block of every codeword.
    std::array<uint8_t, kMaxCodewords> codewords{};
    int codewordCount = 0;
    std::array<ModulePosition, kMaxCodewords * 8> bitOrigins{};
    std::array<uint8_t, kMaxCodewords> codewordBlock{};

    // Data words of all blocks after correction, in block order.
    std::array<uint8_t, kMaxCodewords> dataWords{};
    int dataWordCount = 0;
    int dataBits = 0;  // Micro QR capacity; 8 x dataWordCount for QR Code

    std::array<BlockCorrection, kMaxBlocks> blocks{};
    int blockCount = 0;
    int correctedCount = kNoCorrection;  // sum over blocks, -13 on failure

    // Decoded text: "]Q" + modifier digit, then the data; closed by 0.
    std::array<uint16_t, kMaxTextUnits> text{};
    int textLength = 0;

    // Image path: the grid corners (P0 bottom-left, P1 top-left, P2
    // top-right, P3 bottom-right for an upright symbol), their projective
    // map, the grey value sampled for every module and its statistics.
    std::array<PointF, 4> corners{};
    Perspective transform;
    Grid<uint8_t> samples;
    int darkest = 255;
    int lightest = 0;
    int64_t sampleSum = 0;
    int fixedPatternErrors = 0;
    int versionBlock = 0;  // version-information block that gave the version, 0 none
};

}  // namespace symdec::qr

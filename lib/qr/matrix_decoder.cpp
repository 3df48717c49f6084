/*
 * Decodes a sampled module matrix along one shared data path: building the data map, unmasking,
 * correcting the blocks and reading the bit stream. DecodeQrModules repeats this for each reading
 * variant after reading its format information, and stops at the first success. Otherwise it
 * restores the workspace fields of the variant that failed with the highest code.
 * DecodeMicroModules builds the fixed patterns and runs the data path once.
 */
#include "qr/matrix_decoder.h"

#include "qr/bit_stream.h"
#include "qr/codeword_placement.h"
#include "qr/format_information.h"
#include "qr/function_patterns.h"

namespace symdec::qr {
namespace {

// What a failed variant established, kept for the failure record.
struct VariantOutcome {
    int levelIndex = -1;
    int levelLetter = '?';
    int mask = -1;
    bool mirrored = false;
    int formatValue = 0;
    std::array<int, 2> formatErrors{-1, -1};
    std::array<unsigned, 2> formatCopies{};
    int correctedCount = kNoCorrection;

    // Snapshot of the failure fields, taken while the failing variant's state is still in the
    // workspace.
    static VariantOutcome Of(const QrWorkspace& ws) {
        return {ws.levelIndex, ws.levelLetter, ws.mask, ws.mirrored, ws.formatValue, ws.formatErrors,
                ws.formatCopies, ws.correctedCount};
    }
    void RestoreInto(QrWorkspace& ws) const {
        ws.levelIndex = levelIndex;
        ws.levelLetter = levelLetter;
        ws.mask = mask;
        ws.mirrored = mirrored;
        ws.formatValue = formatValue;
        ws.formatErrors = formatErrors;
        ws.formatCopies = formatCopies;
        ws.correctedCount = correctedCount;
    }
};

int DecodeData(QrWorkspace& ws) {
    BuildDataMap(ws);
    Unmask(ws);
    // A nonzero correction code stops here, so uncorrected data never reaches bit-stream
    // interpretation.
    if (const int code = ExtractAndCorrect(ws); code != 0) return code;
    return DecodeBitStream(ws);
}

}  // namespace

int DecodeQrModules(QrWorkspace& ws, VariantRange variants) {
    int worst = 0;
    VariantOutcome kept;
    for (int variant = variants.first; variant <= variants.last; ++variant) {
        ws.correctedCount = kNoCorrection;
        ws.textLength = 0;
        int code = ReadFormat(ws, variant);
        if (code == 0) code = DecodeData(ws);
        if (code == 0) return 0;
        // Strict comparison keeps the earlier variant on a tie; e.g. codes 5 then 5 keep variant
        // 0.
        if (code > worst) {
            worst = code;
            kept = VariantOutcome::Of(ws);
        }
    }
    kept.RestoreInto(ws);
    // Cleared so that a failed decode reports no partial text.
    ws.textLength = 0;
    return worst;
}

int DecodeMicroModules(QrWorkspace& ws) {
    ws.correctedCount = kNoCorrection;
    ws.textLength = 0;
    BuildFixedPatterns(ws);
    const int code = DecodeData(ws);
    if (code != 0) ws.textLength = 0;
    return code;
}

}  // namespace symdec::qr

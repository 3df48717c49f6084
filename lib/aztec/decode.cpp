#include "aztec/decode.h"

#include <algorithm>
#include <cmath>

#include "aztec/binarisation.h"
#include "aztec/high_level_decoder.h"
#include "aztec/mode_message.h"
#include "aztec/symbol_frame.h"

namespace symdec::aztec {
namespace {

constexpr int kNotFound = -1;
constexpr int kModeMessageUncorrectable = -7;
constexpr int kCodewordsUncorrectable = -8;

struct Located {
    SymbolFrame frame;
    ModeMessage message;
};

int Fail(AzOptionSet& set, int status) {
    set.info.status = status;
    return status;
}

// Symbol frame and mode message of one candidate: compact first, then full
// range. Returns 1 when found, 0 when not, -7 when a mode message fails.
int LocateSymbol(Workspace& w, PointF centre, Located& located) {
    CastRays(w.grey, w.binary, centre, w.rays);
    MeasureRings(w.rays, w.rings);
    const bool lightOnDark =
        !IsDark(w.binary.At(static_cast<int>(std::lround(centre.y)), static_cast<int>(std::lround(centre.x))));
    for (bool compact : {true, false}) {
        const size_t inner = compact ? 2 : 4;
        if (!w.rings[inner].square || !w.rings[inner + 1].square) continue;
        if (!LocateSymbolFrame(w.binary, w.rings, compact, lightOnDark, located.frame)) continue;
        const ModeMessageBits bits =
            GatherModeMessageBits(compact, [&](int x, int y) { return ModuleAt(w.binary, located.frame, x, y); });
        if (DecodeModeMessage(compact, bits, w.rs, located.message) < 0) return kModeMessageUncorrectable;
        // A mode message claiming no check words is not a real one.
        if (located.message.dataCodewords >= TotalCodewords(located.message.kind)) continue;
        if (!PrepareSampling(w.binary, located.frame, located.message.kind, w.sampling)) continue;
        return 1;
    }
    return 0;
}

// Corners at grid positions (-h, -h), (-h, +h), (+h, +h), (+h, -h) as
// (row, column) pairs.
void StoreCorners(const SamplingTable& table, int h, AzResult& result) {
    static constexpr int kCorners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (size_t i = 0; i < 4; ++i) {
        const PointF p = table.At(kCorners[i][0] * h, kCorners[i][1] * h);
        result.corners[2 * i] = p.y;
        result.corners[2 * i + 1] = p.x;
    }
}

bool CornersInside(const AzResult& result, int height, int width) {
    bool allZero = true;
    for (size_t i = 0; i < 8; ++i) {
        const float v = result.corners[i];
        const float limit = static_cast<float>(i % 2 == 0 ? height : width);
        if (!(v >= 0 && v < limit)) return false;
        allZero = allZero && v == 0;
    }
    return !allZero;
}

}  // namespace

int DecodeImage(AzOptionSet& set, int height, int width, const unsigned char* const* rows) {
    set.info = {0, kNotFound};
    set.result = AzResult{};
    if (height <= 0 || width <= 0 || rows == nullptr) return kNotFound;
    Workspace& w = set.work;
    w.binary.height = std::min(set.maxHeight, height);
    w.binary.width = std::min(set.maxWidth, width);
    for (int r = 0; r < w.binary.height; ++r) {
        if (rows[r] == nullptr) return kNotFound;
    }
    w.sampling.Clear();

    w.grey.rows = rows;
    if (BinariseImage(w.grey, w.rowBuffer, w.binary) < 0) return kNotFound;
    const int deepest = ComputeNestingDepth(w.binary, w.depthScratch, w.depth);
    CollectCandidates(w.binary, w.depthScratch, deepest, w.depth, w.pending, w.candidates);

    Located located;
    int found = 0;
    for (int i = 0; i < w.candidates.count && found == 0; ++i) {
        found = LocateSymbol(w, w.candidates.centres[static_cast<size_t>(i)], located);
    }
    if (found < 0) return Fail(set, found);
    if (found == 0) return kNotFound;

    const SymbolKind kind = located.message.kind;
    const SamplingTable& table = w.sampling;
    const bool lightOnDark = located.frame.lightOnDark;
    ReadLayers(kind, [&](int x, int y) { return ModuleValue(w.binary, lightOnDark, table.At(x, y)); }, w.codewords);
    const int corrected = CorrectCodewords(w.codewords, located.message.dataCodewords, w.rs);
    if (corrected < 0) return Fail(set, kCodewordsUncorrectable);

    AzResult& result = set.result;
    const int h = HalfSize(kind);
    result.correctedCount = corrected;
    result.size = 2 * h + 1;
    result.compact = kind.compact ? 1 : 0;
    result.layers = kind.layers;
    result.dataCodewords = located.message.dataCodewords;
    result.codewordBits = w.codewords.wordBits;
    result.totalCodewords = w.codewords.count;
    StoreCorners(table, h, result);

    const int dataBits = std::min(located.message.dataCodewords * w.codewords.wordBits, w.codewords.bitsWritten);
    w.reader.Reset(w.codewords.words.data(), w.codewords.wordBits, dataBits);
    if (!DecodeHighLevel(w.reader, set.text)) return kNotFound;
    if (set.text.size() == 0 || !CornersInside(result, height, width)) return 0;
    result.text = set.text.data();
    result.length = static_cast<int32_t>(set.text.size());
    set.info = {1, 0};
    return 1;
}

}  // namespace symdec::aztec

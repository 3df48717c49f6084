#include "aztec/decode.h"

#include <algorithm>

#include "aztec/binarisation.h"
#include "aztec/correction_evidence.h"
#include "aztec/high_level_decoder.h"
#include "aztec/mode_message.h"
#include "aztec/symbol_edges.h"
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
// range. A blurred centre module can vanish in thresholding, merging with
// the ring around it; the rings are then read once more one transition
// further in, with the opposite module sense. Returns 1 when found, 0 when
// not, -7 when a mode message fails.
int LocateSymbol(Workspace& w, PointF centre, Located& located) {
    CastRays(w.grey, w.binary, centre, w.rays);
    w.rings.Clear();
    const bool centreLight = !IsDark(w.binary.At(RoundToInt(centre.y), RoundToInt(centre.x)));
    for (int lostRings : {0, 1}) {
        for (bool compact : {true, false}) {
            const int inner = (compact ? 2 : 4) - lostRings;
            const Ring& innerRing = w.rings.Get(w.rays, inner);
            if (!innerRing.square) continue;
            const Ring& outerRing = w.rings.Get(w.rays, inner + 1);
            if (!outerRing.square) continue;
            const bool lightOnDark = centreLight != (lostRings == 1);
            if (!LocateSymbolFrame(w.grey, innerRing, outerRing, compact, lightOnDark, located.frame))
                continue;
            const ModeMessageBits bits =
                GatherModeMessageBits(compact, [&](int x, int y) { return ModuleAt(w.grey, located.frame, x, y); });
            if (DecodeModeMessage(compact, bits, w.rs, located.message) < 0) return kModeMessageUncorrectable;
            // A mode message claiming no check words is not a real one.
            if (located.message.dataCodewords >= TotalCodewords(located.message.kind)) continue;
            if (!PrepareSampling(w.grey, located.frame, located.message.kind, w.sampling)) continue;
            return 1;
        }
    }
    return 0;
}

// Reads and corrects the data layers. The mode message of a compact symbol
// has 6 bits for the data codeword count, too few for the 4-layer symbol's
// 65 to 75; some encoders write the count modulo 64, so such a symbol is
// tried once more with 64 words more. A correction that the readings do not
// bear out counts as a failure. Returns the corrected count or -1.
int ReadCodewords(Workspace& w, bool lightOnDark, ModeMessage& message) {
    constexpr int kCountModulus = 64;
    const int total = TotalCodewords(message.kind);
    for (int dataCodewords = message.dataCodewords; dataCodewords < total; dataCodewords += kCountModulus) {
        ReadLayers(message.kind, [&](int x, int y) { return ModuleValue(w.grey, lightOnDark, w.sampling.At(x, y)); },
                   w.codewords);
        const int corrected = CorrectCodewords(w.codewords, dataCodewords, w.rs);
        if (corrected >= 0 &&
            CorrectionBorneOut(w.grey, w.sampling, message.kind, lightOnDark, w.codewords, dataCodewords, corrected)) {
            message.dataCodewords = dataCodewords;
            return corrected;
        }
        if (!message.kind.compact) break;
    }
    return -1;
}

// A compact symbol is mapped from its bullseye alone, which leaves the
// outer layers of a symbol seen at an angle a module or two off. When its
// codewords do not correct, they are read once more through the mapping
// from the symbol's outer edges. Returns the corrected count or -1.
int ReadFromOuterEdges(Workspace& w, Located& located) {
    SymbolFrame refined = located.frame;
    const SymbolKind kind = located.message.kind;
    if (!MapFromOuterEdges(w.grey, located.frame, HalfSize(kind), refined.toImage) ||
        !PrepareSampling(w.grey, refined, kind, w.sampling))
        return -1;
    return ReadCodewords(w, refined.lightOnDark, located.message);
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
    w.grey.height = std::min(set.maxHeight, height);
    w.grey.width = std::min(set.maxWidth, width);
    for (int r = 0; r < w.grey.height; ++r) {
        if (rows[r] == nullptr) return kNotFound;
    }
    w.grey.rows = rows;
    w.sampling.Clear();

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
    int corrected = ReadCodewords(w, located.frame.lightOnDark, located.message);
    if (corrected < 0 && kind.compact) corrected = ReadFromOuterEdges(w, located);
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
    StoreCorners(w.sampling, h, result);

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

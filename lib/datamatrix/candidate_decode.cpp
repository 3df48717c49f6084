#include "datamatrix/candidate_decode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "datamatrix/decoder_context.h"
#include "datamatrix/grid_fit.h"
#include "datamatrix/image_access.h"
#include "datamatrix/module_sampling.h"
#include "datamatrix/refinement.h"
#include "datamatrix/search_bookkeeping.h"

namespace symdec::dm {
namespace {

constexpr int kNotDecoded = -1;
constexpr int kRefinementFailed = -2;
constexpr int kEdgeTolerance = 14;
// Outcomes of a fit's edge-traced sampling besides a decode status.
constexpr int kEdgeTracedNotRun = INT_MIN;
constexpr int kEdgeTracedUnsampled = INT_MIN + 1;

size_t At(int i) { return static_cast<size_t>((i % 4 + 4) % 4); }

// A side whose neighbourhood toward the opposite side holds the symbol's
// colour at half of eight points along it shows that the quadrilateral
// lies on something; sides too close to their opposite end the check.
bool PreCheck(const DmDecoder& d) {
    const auto& c = d.candidate.located;
    const WorkingImage& image = d.image;
    for (const Point& p : c) {
        // Corners are continuous positions: the pixel rows 5 .. H - 6 end at H - 5.
        if (p.row < 5 || p.column < 5 || p.row > image.height - 5 || p.column > image.width - 5) return false;
    }
    const ColourRange colour = SymbolColour(d, kEdgeTolerance);
    for (int i = 0; i < 4; ++i) {
        const Point a = c[At(i)];
        const Point b = c[At(i + 1)];
        const Point toOpposite = Midpoint(c[At(i + 2)], c[At(i + 3)]) - Midpoint(a, b);
        const float extent = MaxExtent(toOpposite);
        if (extent < 8.0f) return false;
        const Point step = toOpposite * (1.0f / extent);
        int hits = 0;
        for (int j = 0; j < 8; ++j) {
            const Point p = a + (b - a) * (static_cast<float>(2 * j + 1) / 16.0f);
            for (int s = 0; s < 6; ++s) {
                if (colour.Contains(PixelAt(image, p + step * static_cast<float>(s)))) {
                    ++hits;
                    break;
                }
            }
        }
        if (hits >= 4) return true;
    }
    return false;
}

int LFailure(DmDecoder& d) {
    const int reason = d.search.best.reason;
    if (reason == kReasonNone || reason == kReasonLocation) {
        d.candidate.stage = kStageNone;
        RecordOutcome(d, kReasonLocation);
        return kRefinementFailed;
    }
    return kNotDecoded;
}

bool AcceptableFit(const DmDecoder& d) {
    const Candidate& c = d.candidate;
    return c.gridCost < FitThreshold(c.moduleRows, c.moduleColumns, d.search.secondFit);
}

int DecodeSampled(DmDecoder& d) {
    const Candidate& c = d.candidate;
    const int status = DecodeSymbol(d.symbol, c.moduleRows, c.moduleColumns, d.options.mirror);
    if (status < 0) RecordOutcome(d, d.symbol.failureReason);
    return status;
}

// Fits the grid and runs the sampling attempts, with a second (tolerant)
// fit when the edge-traced attempt failed. True when the symbol decoded.
bool FitAndDecode(DmDecoder& d, int& status) {
    Candidate& c = d.candidate;
    const int level = d.options.searchLevel;
    const int attempts = level == 2 || level >= 4 ? 2 : 1;
    while (true) {
        c.fit = c.located;
        FitGrid(d);
        ForgetTimingEstimate(d);
        if (!AcceptableFit(d)) {
            status = kNotDecoded;
            RecordOutcome(d, kReasonSize);
            d.search.secondFit = 0;
            return false;
        }
        bool thirdFailed = false;
        // The edge-traced sampling depends on the fit alone: it is sampled
        // and decoded once, and a later attempt takes its outcome (the same
        // failure recorded again would change nothing).
        int edgeTraced = kEdgeTracedNotRun;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            thirdFailed = false;
            if (!SampleModules(d, attempt)) {
                status = kNotDecoded;
                RecordOutcome(d, kReasonLocation);
                continue;
            }
            status = DecodeSampled(d);
            if (status < 0 && level >= 5) {
                if (edgeTraced == kEdgeTracedNotRun) {
                    edgeTraced = SampleModules(d, kEdgeTracedSampling) ? DecodeSampled(d) : kEdgeTracedUnsampled;
                }
                if (edgeTraced != kEdgeTracedUnsampled) status = edgeTraced;
                thirdFailed = status < 0;
            }
            if (status < 0) continue;
            if (!PlausibleDecode(d.symbol.size->rows, d.symbol.size->columns, c.gridCost, d.search.secondFit, status)) {
                status = kNotDecoded;
                continue;
            }
            c.mirrored = d.symbol.mirrored;
            return true;
        }
        // Heavily blurred or low-contrast symbols lose modules to the
        // binarisation: at the higher search levels the module greys of the
        // caller's image get the last word.
        if (level >= 4 && SampleGreyModules(d)) {
            status = DecodeSampled(d);
            if (status >= 0 && PlausibleDecode(d.symbol.size->rows, d.symbol.size->columns, c.gridCost, d.search.secondFit, status)) {
                c.mirrored = d.symbol.mirrored;
                return true;
            }
            status = std::min(status, kNotDecoded);
        }
        if (!thirdFailed) return false;
        if (d.search.secondFit == 1) {
            d.search.secondFit = 0;
            return false;
        }
        d.search.secondFit = 1;
    }
}

float Moved(const std::array<Point, 4>& a, const std::array<Point, 4>& b) {
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) sum += SquaredLength(a[static_cast<size_t>(i)] - b[static_cast<size_t>(i)]);
    return sum;
}

}  // namespace

float FitThreshold(int rows, int columns, int secondFit) {
    const int modules = rows * columns;
    return static_cast<float>(((rows == 10 ? 4 : 6) - secondFit) * 6 - (modules == 256 ? 1 : 0) -
                              (modules == 144 ? 4 : 0) - (rows == 14 ? 3 : 0));
}

bool PlausibleDecode(int rows, int columns, float gridCost, int secondFit, int corrected) {
    if (rows == 10 && gridCost > static_cast<float>((7 - secondFit) * 2) && corrected > 1) return false;
    return !(rows * columns == 144 && gridCost > static_cast<float>(28 - 8 * secondFit) && corrected >= 3);
}

int DecodeCandidate(DmDecoder& d) {
    Candidate& c = d.candidate;
    if (!PreCheck(d)) {
        // Corner 3 is the least certain of a region's corners: once more
        // with the search's other choice for it.
        std::swap(c.located[3], c.otherCorner3);
        if (!PreCheck(d)) {
            std::swap(c.located[3], c.otherCorner3);
            return kNotDecoded;
        }
    }
    const float s = std::max(MaxExtent(c.located[0] - c.located[1]), MaxExtent(c.located[2] - c.located[1]));
    float v = std::max(0.2f, s / 864.0f);
    c.gridCost = 10000.0f;
    const float share = d.image.darkShare;
    const float wide = 1.1f * share;

    const bool refined = RefineEdges(d, 1.5f, s / 8, wide, 0) > 0 && RefineEdges(d, 8 * v, s / 4, wide, 0) > 0 &&
                         RefineEdges(d, 5 * v, 20.0f, wide, 0) > 0 && RefineEdges(d, 3 * v, 10.0f, wide, 0) > 0;
    if (!refined) {
        c.stage = kStageNone;
        return kRefinementFailed;
    }
    RefineEdges(d, v, 0.7f, share, 0);
    if (!IdentifyL(d)) return LFailure(d);

    int status = kNotDecoded;
    if (FitAndDecode(d, status)) return status;

    const int retries = d.options.refineTwice == 1 ? 2 : 1;
    for (int retry = 0; retry < retries; ++retry) {
        const std::array<Point, 4> saved = c.located;
        const int savedStage = c.stage;
        auto restore = [&] {
            c.located = saved;
            c.stage = savedStage;
            return savedStage == kStageNone ? kRefinementFailed : status;
        };
        ExtendL(d);
        bool ok = RefineEdges(d, 0.6f, s / 8, wide, 0) > 0;
        if (ok && v < 4.0f) ok = RefineEdges(d, 6 * v, s / 4, wide, 2) > 0 && RefineEdges(d, 3 * v, 10.0f, wide, 2) > 0;
        if (!ok) return restore();
        RefineEdges(d, v, 0.7f, share, 0);
        v = 4.0f;
        if (Moved(saved, c.located) <= 8.0f && c.gridCost > 41.0f - 6.0f * d.search.secondFit) return restore();
        if (!IdentifyL(d)) return LFailure(d);
        if (FitAndDecode(d, status)) return status;
    }
    return status;
}

}  // namespace symdec::dm

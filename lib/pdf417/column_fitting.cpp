/*
 * Fits the two ends of a column onto the outer edge of a start or stop pattern. FitColumn runs up
 * to three rounds of RefineColumn steps: extend steps walk each end outwards while the strip just
 * inside the edge stays dark, and shift steps move each end across the edge to the offset with the
 * largest grey step. Rounds stop early once no end coordinate moves more than 0.1. Every grey
 * measurement goes through SegmentMean, which treats a segment leaving the image as white.
 */
#include "pdf417/column_fitting.h"

#include <algorithm>
#include <cmath>

namespace symdec::pdf417 {
namespace {

constexpr int kMaxMeanSamples = 32;

// The end moved outwards along the bar as far as the bar stays dark.
Point ExtendEnd(const PassView& view, Point end, Point step, Point n, float across, int light, int dark,
                int swing, int maxSteps) {
    const int start = SegmentMean(view, end + n, end + across * n);
    // The strictest of four thresholds wins: a step counts as dark only when it is at least 20
    // below light, below the light/dark midpoint, within 30 of dark, and within min(swing, 128) of
    // the starting grey. With light 200, dark 40, start 50 and swing 200, the limit is min(180,
    // 120, 70, 178) = 70.
    const int limit = std::min({light - 20, (dark + light) / 2, dark + 30, start + std::min(swing, 128)});
    // The allowance tolerates short light gaps. With across 10 it starts at 2, and the fourth
    // light step in a row breaks (1, 0, -1, then -2). A dark step resets it, and the end moves
    // only onto dark steps, so the light steps walked at the tail never move the result.
    int allowance = static_cast<int>(std::floor(across / 4));
    Point walker = end;
    for (int i = 0; i < maxSteps; ++i) {
        walker = walker + step;
        if (SegmentMean(view, walker + n, walker + across * n) <= limit) {
            end = walker;
            allowance = static_cast<int>(std::floor(across / 4));
        } else if (--allowance < -1) {
            break;
        }
    }
    return end;
}

// The offset k * 0.3 n (k = 0, 1, -1, ..., reach, -reach) of `moving` with the
// largest grey step across the line (moving, fixed).
Point ShiftEnd(const PassView& view, Point moving, Point fixed, bool movingIsFirst, Point n, Point d, int reach) {
    Point best = moving;
    int bestContrast = 0;
    bool any = false;
    for (int i = 0; i <= 2 * reach; ++i) {
        // k runs 0, 1, -1, 2, -2, and so on. Only a strictly larger contrast replaces the best, so
        // on a tie the smaller offset is kept.
        const int k = (i % 2 == 1) ? (i + 1) / 2 : -(i / 2);
        const Point trial = moving + (0.3f * static_cast<float>(k)) * n;
        const Point a = movingIsFirst ? trial : fixed;
        const Point b = movingIsFirst ? fixed : trial;
        // The mean on the -d side minus the mean on the +d side. Since n points into the pattern,
        // this is large when the outside is light and the inside is dark.
        const int contrast = SegmentMean(view, a - d, b - d) - SegmentMean(view, a + d, b + d);
        if (!any || contrast > bestContrast) {
            best = trial;
            bestContrast = contrast;
            any = true;
        }
    }
    return best;
}

}  // namespace

int SegmentMean(const PassView& view, Point a, Point b) {
    if (!view.InImage(a) || !view.InImage(b)) return kWhite;
    const float length = Distance(a, b);
    if (length < 2) return view.PixelAt(a);
    // For |ab| = 10.7 there are 10 samples, at fractions 0, 0.1, ..., 0.9 of the way from a.
    const int count = std::min(static_cast<int>(length), kMaxMeanSamples);
    int sum = 0;
    for (int k = 0; k < count; ++k) {
        const Point p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(count));
        // Positions in 1/32 sample, truncated to whole samples.
        const int line = static_cast<int>(RoundHalfAway(p.row * 32)) >> 5;
        const int position = static_cast<int>(RoundHalfAway(p.col * 32)) >> 5;
        sum += view.Pixel(line, position);
    }
    // Integer division truncates the mean.
    return sum / count;
}

void RefineColumn(const PassView& view, Column& column, float s, float w, RefineMode mode, int swing) {
    if (RoundHalfAway(w) < 7) return;
    const Point e1 = column.first, e2 = column.last;
    const Point u = Unit(e2 - e1);
    // Both ends coincide, so there is no direction to work in.
    if (u.row == 0 && u.col == 0) return;
    const Point n{-u.col, u.row};  // along the scan direction, into the pattern
    const float across = w * u.row;
    // Light is measured s outside the column and dark w inside it. Both are taken once, before
    // either end moves.
    const int light = SegmentMean(view, e1 - s * n, e2 - s * n);
    const int dark = SegmentMean(view, e1 + w * n, e2 + w * n);
    if (mode == RefineMode::kExtend) {
        // An extend walk takes at most half the smaller image dimension in steps.
        const int maxSteps = std::min(view.LineCount(), view.LineLength()) / 2;
        // The first end walks against the column direction and the last end walks along it, so
        // both move outwards.
        column.first = ExtendEnd(view, e1, Point{} - u, n, across, light, dark, swing, maxSteps);
        column.last = ExtendEnd(view, e2, u, n, across, light, dark, swing, maxSteps);
    } else {
        const Point d = (0.4f * across / 6) * n;
        // The first end tries 15 offsets (reach 7). The last end tries 13 offsets (reach 6)
        // against the already shifted first end, so the order of these two calls matters.
        column.first = ShiftEnd(view, e1, e2, true, n, d, 7);
        column.last = ShiftEnd(view, e2, column.first, false, n, d, 6);
    }
}

bool FitColumn(const PassView& view, Column& column, PatternKind kind, int swing, DecodeTimer& timer) {
    // A column whose ends share a row is left unchanged and counts as fitted.
    if (column.first.row == column.last.row) return true;
    // A start pattern scales the mean width by 7/17 and a stop pattern by 6/17. A mean width of 34
    // gives w = 14 or 12.
    const float w = column.MeanWidth() * (kind == PatternKind::kStart ? 7.0f : 6.0f) / 17.0f;
    for (int round = 0; round < 3; ++round) {
        if (timer.Expired()) return false;
        const Column before = column;
        RefineColumn(view, column, 2, w, RefineMode::kExtend, swing);
        RefineColumn(view, column, 2, w, RefineMode::kShift, swing);
        RefineColumn(view, column, 2, w, RefineMode::kShift, swing);
        RefineColumn(view, column, 1, w, RefineMode::kExtend, swing);
        RefineColumn(view, column, 1, w, RefineMode::kShift, swing);
        // The largest move of any end coordinate in this round.
        const float change = std::max({std::fabs(column.first.row - before.first.row),
                                       std::fabs(column.first.col - before.first.col),
                                       std::fabs(column.last.row - before.last.row),
                                       std::fabs(column.last.col - before.last.col)});
        if (change <= 0.1f) break;
    }
    return true;
}

}  // namespace symdec::pdf417

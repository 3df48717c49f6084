// Scan lines: finding bar-like activity on coarse image lines, estimating
// the direction of the bars, laying a scan line across them, sampling its
// grey-level profile and extracting sub-pixel edges.
#pragma once

#include "linear/scan/linear_state.h"

namespace symdec::linear {

// Cuts the coarse line stretch from..to into windows of `windowLength`
// pixels (at most four) and fills `s.windows` with each window's activity
// (sum of swings; 0 when not bar-like) and contrast c. Returns the number of
// windows.
int scanWindows(LinearDecoderState& s, int position, int from, int to, int windowLength,
                bool horizontal);

// Hysteresis segmentation of from..to on line `position` with threshold h.
// Returns the number of runs written to `runs`.
int segmentRuns(LinearDecoderState& s, RunList& runs, int from, int to, int position,
                int hysteresis, bool horizontal);

struct BarDirection {
    bool found = false;
    Point point;        // a point on the bars
    double vx = 0;      // direction across the bars, not normalised
    double vy = 0;
};

// Direction across the bars from the shift between the runs `main` of line
// `position` and the runs `other` of the line `side` pixels away (elements
// at least 4 pixels wide): the largest group of same-coloured runs of
// similar length whose starts shift alike.
BarDirection matchRunShift(const LinearDecoderState& s, const RunList& main, const RunList& other, int position,
                           bool horizontal, int side);

// Estimates the direction across the bars on the stretch from..to of line
// `position`, whose window contrast is c.
BarDirection estimateBarDirection(LinearDecoderState& s, int from, int to, int position,
                                  bool horizontal, int contrast);

// Lays the scan line through `point` along (vx, vy) across the whole image
// into s.scanStart/s.scanEnd. False when the line misses the image.
bool layScanLine(LinearDecoderState& s, Point point, double vx, double vy);

// Samples the profile along s.scanStart -> s.scanEnd. Returns the number of
// samples (0 on failure).
int sampleProfile(LinearDecoderState& s);

// Samples the segment p0 -> p1 extended backward by up to 2 x `before` and
// forward by up to 2 x `after` pixels of its dominant axis (a `before` with
// bit 30 set adds nothing). Returns the number of samples; the profile's
// length L is set.
int sampleBetween(LinearDecoderState& s, Point p0, Point p1, int before, int after);

// Extracts the edges of the current profile with strong threshold T_s.
// True when the strong list holds at least 4 entries.
bool extractEdges(LinearDecoderState& s, int strongThreshold);

// Coverage map: a cell per 4 x 4 pixels, nonzero where a symbol was reported.
inline bool coverageMarked(const LinearDecoderState& s, int x, int y) {
    return s.anyCoverage && s.coverage[(y >> 2) * kCoverageStride + (x >> 2)] != 0;
}

// Image point of the profile sample nearest to `position`.
inline Point profilePoint(const LinearDecoderState& s, float position) {
    int k = static_cast<int>(position + 0.5f);
    k = k < 0 ? 0 : (k >= s.profile.count ? s.profile.count - 1 : k);
    return {s.profile.x[k], s.profile.y[k]};
}

// Contrast c of a grey histogram of n values: 3/10 of the spread between the
// 12.5 % and 87.5 % levels. `darkest` and `lightest` bound the values present.
int histogramContrast(const int* histogram, int n, int darkest = 0, int lightest = 255);

}  // namespace symdec::linear

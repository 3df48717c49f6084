/*
 * Measures print quality along lines through a located symbol whose corners are p[kP0] .. p[kP3],
 * with P0-P1 on the start side and P3-P2 on the stop side. Profiles are sampled from the raster
 * into state.profile with the entry's smoothing; MeasureProfile splits one into light and dark
 * elements at a reflectance threshold and derives defects, an edge contrast and decodability.
 * MeasureStartPatternEdges samples short lines across the symbol's top and bottom near the start
 * side, and MeasureRowProfiles measures each row and merges the worst row into state.grading.
 */
#include "pdf417/grading_profiles.h"

#include <algorithm>
#include <cmath>

namespace symdec::pdf417 {
namespace {

// Profiles shorter than 18 samples are not measured; an element counts at most 100 samples, and a
// profile gives at most 300 elements.
constexpr int kMinimumProfile = 18;
constexpr int kMaxElementSamples = 100;
constexpr int kMaxElements = 300;

float Reflectance(int grey) { return static_cast<float>(grey) / 2.55f; }

// Samples the line a -> b, one per pixel of the longer coordinate
// difference, smoothed like the scan lines; white outside the image.
int SampleProfile(const Raster& raster, Point a, Point b, int smoothing, int* out, int capacity) {
    const Point d = b - a;
    // Example: a line from (10, 10) to (13, 50) gives 40 samples, one column and 0.075 rows apart.
    const int count = std::min(static_cast<int>(std::max(std::fabs(d.row), std::fabs(d.col))), capacity);
    if (count <= 0) return 0;
    const Point step = d / static_cast<float>(count);
    for (int k = 0; k < count; ++k) {
        const Point p = a + step * static_cast<float>(k);
        const int r = Raster::Floor(p.row), c = Raster::Floor(p.col);
        auto at = [&](int dr, int dc) { return raster.InImage({p.row + dr, p.col + dc}) ? raster.At(r + dr, c + dc) : kWhite; };
        if (smoothing <= 1) {
            out[k] = at(0, 0);
        } else if (smoothing == 2) {
            const Point next = p + step;
            out[k] = (at(0, 0) + (raster.InImage(next) ? raster.At(next) : kWhite)) / 2;
        } else {
            // Above 2, a sample weights its pixel 4 and its four neighbours 1 each over 8; with 2
            // it averages with the next sample along the line.
            out[k] = (4 * at(0, 0) + at(-1, 0) + at(1, 0) + at(0, -1) + at(0, 1)) / 8;
        }
    }
    return count;
}

struct Element {
    int first;  // sample index
    int count;
    bool light;
};

// The non-uniformity of one element: its largest minus its smallest sample
// once the runs of its edges are skipped.
float NonUniformity(const int* s, const Element& e) {
    // Skipping the monotonic ramps at both ends keeps the transitions from the neighbouring
    // elements out of the measured variation.
    int begin = e.first, end = e.first + e.count - 1;
    // A dark element starts falling and ends rising; a light one the reverse.
    while (begin < end && (e.light ? s[begin + 1] >= s[begin] : s[begin + 1] <= s[begin])) ++begin;
    while (end > begin && (e.light ? s[end - 1] >= s[end] : s[end - 1] <= s[end])) --end;
    // Fewer than 3 samples left between the ramps count as no variation.
    if (end - begin + 1 < 3) return 0;
    const auto [low, high] = std::minmax_element(s + begin, s + end + 1);
    return Reflectance(*high - *low);
}

}  // namespace

ProfileMeasures MeasureProfile(const int* s, int count, float threshold, int columns) {
    ProfileMeasures m;
    auto light = [&](int i) { return Reflectance(s[i]) > threshold; };
    // Light samples at either end are cut off as ground; an all-light profile returns the default
    // measures.
    int begin = 0, end = count - 1;
    while (begin <= end && light(begin)) ++begin;
    while (end >= begin && light(end)) --end;
    if (begin > end) return m;
    Element elements[kMaxElements];
    int n = 0;
    for (int i = begin; i <= end && n < kMaxElements;) {
        Element e{i, 0, light(i)};
        while (i <= end && light(i) == e.light) ++i, ++e.count;
        // Only the count is capped; the loop index runs on, so the next element still starts at
        // its true first sample.
        e.count = std::min(e.count, kMaxElementSamples);
        elements[n++] = e;
    }
    for (int i = 0; i < n; ++i) {
        const Element& e = elements[i];
        // Elements under 5 samples are skipped for both measures; edge contrast comes only from
        // the first adjacent pair where both reach 5.
        if (e.count < 5) continue;
        m.defect = std::max(m.defect, NonUniformity(s, e));
        if (m.edgeContrast < 0 && i > 0 && elements[i - 1].count >= 5) {
            const Element& lightOne = e.light ? e : elements[i - 1];
            const Element& darkOne = e.light ? elements[i - 1] : e;
            const int lightest = *std::max_element(s + lightOne.first, s + lightOne.first + lightOne.count);
            const int darkest = *std::min_element(s + darkOne.first, s + darkOne.first + darkOne.count);
            m.edgeContrast = Reflectance(lightest - darkest);
        }
    }
    if (n >= 8 && columns > 0) {
        // The profile runs from the start pattern's outer edge to the stop
        // pattern's first bar: 17 (columns + 3) modules.
        const float module = static_cast<float>(count) / (17.0f * static_cast<float>(columns + 3));
        float worst = -1;
        for (int i = 1; i + 2 < n; ++i) {
            // Element edges lie half a sample before each element's first sample, so width is
            // element i's run in modules.
            const float left = (static_cast<float>(elements[i].first) + static_cast<float>(elements[i].first - 1)) / 2;
            const Element& next = elements[i + 1];
            const float right = (static_cast<float>(next.first) + static_cast<float>(next.first - 1)) / 2;
            const float width = (right - left) / module;
            float nearest = 1e9f;
            for (int k = 0; k <= 15; ++k) nearest = std::min(nearest, std::fabs(static_cast<float>(k) + 0.5f - width));
            // nearest is the distance to the closest half-module point: a width of exactly 3
            // modules gives 0.5 and value 1, a width of 3.5 gives 0. The smallest value over
            // elements 1 .. n - 3 becomes the decodability.
            const float value = 2 * nearest;  // 200 x distance, as a fraction
            if (worst < 0 || value < worst) worst = value;
        }
        m.decodability = worst;
    }
    return m;
}

bool MeasureStartPatternEdges(DecoderState& state, const Point p[4], int columns) {
    const float units = 17.0f * static_cast<float>(columns + 3);
    const Raster& raster = state.raster;
    int* samples = state.profile.get();
    for (int k = 1; k <= 4; ++k) {
        if (state.timer.Expired()) return false;
        // Line k runs parallel to the P0-P1 side, k of the 17 (columns + 3) modules in toward
        // P3-P2.
        Point top = p[kP0] + (p[kP3] - p[kP0]) * (static_cast<float>(k) / units);
        Point bottom = p[kP1] + (p[kP2] - p[kP1]) * (static_cast<float>(k) / units);
        const Point along = Unit(bottom - top);
        // Up to 4 pixels beyond each edge, as far as the image reaches.
        int before = 0, after = 0;
        while (before < 4 && raster.InImage(top - along * static_cast<float>(before + 1))) ++before;
        while (after < 4 && raster.InImage(bottom + along * static_cast<float>(after + 1))) ++after;
        top = top - along * static_cast<float>(before);
        bottom = bottom + along * static_cast<float>(after);
        if (Distance(top, bottom) < 8) continue;
        const int count = SampleProfile(raster, top, bottom, state.entry.smoothing, samples, state.lineBufferLength);
        const auto [low, high] = std::minmax_element(samples, samples + count);
        const int threshold = (*low + *high) / 2;
        // From each end that lies outside the symbol: the light ground, then
        // the dark bar.
        for (const int dir : {1, -1}) {
            // Only an end extended beyond the symbol starts on light ground; an end cut off by the
            // image border is skipped.
            if ((dir > 0 ? before : after) == 0) continue;
            int i = dir > 0 ? 0 : count - 1;
            int ground = -1;
            for (; i >= 0 && i < count && samples[i] >= threshold; i += dir) ground = std::max(ground, samples[i]);
            int bar = kWhite;
            for (; i >= 0 && i < count && samples[i] < threshold; i += dir) bar = std::min(bar, samples[i]);
            // Example: ground 230 and bar 40 give 190 / 2.55, about 74.5 percent; NoteEdgeContrast
            // keeps the smallest.
            if (ground >= 0 && bar < kWhite) state.grading.NoteEdgeContrast(Reflectance(ground - bar));
        }
    }
    return true;
}

void MeasureRowProfiles(DecoderState& state, const Point p[4], int rows, int columns) {
    GradingState& g = state.grading;
    int darkest = 0, lightest = 0;
    if (rows > 90 || !g.Extremes(darkest, lightest)) return;
    // With fewer than 3 rows the area is divided into 10 strips.
    const int R = rows < 3 ? 10 : rows;
    const float threshold = (Reflectance(darkest) + std::min(Reflectance(lightest), 100.0f)) / 2;
    const Point startStep = (p[kP1] - p[kP0]) / static_cast<float>(R), stopStep = (p[kP2] - p[kP3]) / static_cast<float>(R);
    // h is the largest axis component of one row step in pixels; up to 8 the ends shift by whole
    // pixels, beyond it by fractions of a row.
    const float h = std::max({std::fabs(startStep.row), std::fabs(startStep.col), std::fabs(stopStep.row),
                              std::fabs(stopStep.col)});
    int* samples = state.profile.get();
    auto measure = [&](float startT, float stopT, bool halfUp) {
        auto round = [&](Point q) {
            return halfUp ? Point{std::floor(q.row + 0.5f), std::floor(q.col + 0.5f)}
                          : Point{static_cast<float>(RoundHalfAway(q.row)), static_cast<float>(RoundHalfAway(q.col))};
        };
        const Point a = round(p[kP0] + startStep * startT), b = round(p[kP3] + stopStep * stopT);
        const int count = SampleProfile(state.raster, a, b, state.entry.smoothing, samples, state.lineBufferLength);
        if (count < kMinimumProfile) return ProfileMeasures{};
        const ProfileMeasures m = MeasureProfile(samples, count, threshold, columns);
        if (g.edgeContrast < 0 && m.edgeContrast >= 0) g.edgeContrast = m.edgeContrast;
        return m;
    };
    for (int r = 0; r < R; ++r) {
        const float centre = static_cast<float>(r) + 0.5f;
        // In the short-row branch d and v start from the running values and keep the smallest
        // defect and largest decodability of the nine profiles.
        float d = g.defect, v = g.decodability;
        if (h <= 8) {
            for (const int a : {0, 1, -1}) {
                for (const int b : {0, 1, -1}) {
                    // Each end moves by -1, 0 or +1 pixel along its side (1/h of a row), rounded
                    // half up; h = 3 moves a third of a row.
                    const ProfileMeasures m = measure(centre + static_cast<float>(a) / h, centre + static_cast<float>(b) / h, true);
                    if (m.defect >= 0 && (d < 0 || m.defect < d)) d = m.defect;
                    if (m.decodability > v) v = m.decodability;
                }
            }
        } else {
            // Taller rows average 11 profiles at -0.2 .. 0.2 row, with a known running value
            // counted as one more sample.
            float defects = g.defect >= 0 ? g.defect : 0, decodability = g.decodability >= 0 ? g.decodability : 0;
            int knownDefects = g.defect >= 0 ? 1 : 0, knownDecodability = g.decodability >= 0 ? 1 : 0;
            for (int k = -5; k <= 5; ++k) {
                const float t = centre + 0.04f * static_cast<float>(k);
                const ProfileMeasures m = measure(t, t, false);
                if (m.defect >= 0) defects += m.defect, ++knownDefects;
                if (m.decodability >= 0) decodability += m.decodability, ++knownDecodability;
            }
            d = knownDefects > 0 ? defects / static_cast<float>(knownDefects) : -1;
            v = knownDecodability > 0 ? decodability / static_cast<float>(knownDecodability) : -1;
        }
        // The worst row wins: the largest defect and the smallest known decodability over all
        // rows.
        g.defect = std::max(g.defect, d);
        if (g.decodability < 0 || (v >= 0 && v < g.decodability)) g.decodability = v;
    }
}

}  // namespace symdec::pdf417

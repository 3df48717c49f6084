#include "linear/scan/single_line_edges.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace symdec::linear {

namespace {

// ---------------------------------------------------------------------------
// Tuning table.
//
// Bands of the white level (upper bounds, exclusive) and, within each, four
// bands of the black level as fractions of the band's white level. Each
// entry is derived from the band's representative levels W and B (the band
// middles) with the rule below, chosen on rendered symbols (module 1.5 to
// 8 pixels, blur up to 1.2 pixels, noise up to 6 grey levels, paper from 20
// to 255 and ink from 0 to 70 % of it):
// - minimum swing: 25 % of the contrast W - B, at least 10 and at most 28
//   grey levels: above the range noise spans over a long stretch of flat
//   paper (about five deviations), below the swing a one-module element
//   keeps under blur;
// - multipliers: the crossing levels W x fall and B x rise sit at the middle
//   of the band, (W + B) / 2, where a blurred edge is placed without bias
//   between bars and spaces (the detector keeps every crossing level between
//   40 % and 50 % of the way across the two extremes it joins, so narrow
//   elements whose extremes fall short of W and B are cut near their own
//   middle);
// The rows the detector's design fixes override the rule: dark lines (white
// below 25) use swing 10 and multipliers 1.11 and 0.92; bright lines with a
// deep black (white 251 or more, black below 10) ignore small swings from
// above 180 and accept large ones from below 130; blown-out paper (white
// above 254 with more than 0.75 of the pixels in the six brightest grey
// values) uses swing 15, multipliers 1.11 and 0.94 and the saturation mode.
// White levels of 220 or more remove shallow light gaps between bars.

constexpr int kWhiteBands[] = {25, 30, 40, 60, 90, 100, 120, 132, 150, 160, 170, 180, 190, 210, 251, 256};
constexpr int kWhiteBandCount = sizeof kWhiteBands / sizeof kWhiteBands[0];
// Black bands as fractions of the white band's representative level.
constexpr float kBlackBands[] = {0.15f, 0.35f, 0.6f, 1.01f};
constexpr int kBlackBandCount = 4;

struct TuningEntry {
    int minimumSwing;
    float riseMultiplier;
    float fallMultiplier;
};

constexpr int bandLow(const int* bounds, int band) { return band == 0 ? 0 : bounds[band - 1]; }

constexpr TuningEntry ruleEntry(int whiteBand, int blackBand) {
    const float white = (bandLow(kWhiteBands, whiteBand) + kWhiteBands[whiteBand] - 1) / 2.0f;
    const float blackLow = blackBand == 0 ? 0.0f : kBlackBands[blackBand - 1] * white;
    const float blackHigh = std::min(kBlackBands[blackBand], 1.0f) * white;
    const float black = std::max((blackLow + blackHigh) / 2.0f, 1.0f);
    const float contrast = white - black;
    const int swing = std::clamp(static_cast<int>(0.25f * contrast + 0.5f), 10, 28);
    const float middle = (white + black) / 2.0f;
    return {swing, middle / black, middle / white};
}

using TuningTable = std::array<std::array<TuningEntry, kBlackBandCount>, kWhiteBandCount>;

constexpr TuningTable makeTuningTable() {
    TuningTable table{};
    for (int w = 0; w < kWhiteBandCount; ++w)
        for (int b = 0; b < kBlackBandCount; ++b) table[w][b] = ruleEntry(w, b);
    for (int b = 0; b < kBlackBandCount; ++b) table[0][b] = {10, 1.11f, 0.92f};
    return table;
}

constexpr TuningTable kTuningTable = makeTuningTable();

constexpr int kSaturatedSwing = 15;
constexpr float kSaturatedRise = 1.11f;
constexpr float kSaturatedFall = 0.94f;
// Grey levels of the rules near the white level.
constexpr int kDeepBlack = 10;
constexpr int kDarkFloor = 130;
constexpr int kBrightCeiling = 180;
constexpr int kCleanUpWhite = 220;

int whiteBandOf(int white) {
    int band = 0;
    while (band + 1 < kWhiteBandCount && white >= kWhiteBands[band]) ++band;
    return band;
}

int blackBandOf(int black, int whiteBand) {
    const float white = (bandLow(kWhiteBands, whiteBand) + kWhiteBands[whiteBand] - 1) / 2.0f;
    int band = 0;
    while (band + 1 < kBlackBandCount && black >= kBlackBands[band] * white) ++band;
    return band;
}

// ---------------------------------------------------------------------------
// The walk.

struct Extremum {
    int index;
    int value;
};

class Walker {
public:
    Walker(const unsigned char* line, int n, const ThresholdParameters& p, ThresholdEdges& edges)
        : line_(line), n_(n), p_(p), edges_(edges) {}

    void run();

private:
    bool accepted(int extremum, int swing, bool falling) const;
    void addExtremum(Extremum e, bool isMaximum);
    Extremum extremum(int k) const { return {edges_.extremumIndex[k], edges_.extremumValue[k]}; }
    void setExtremum(int k, Extremum e) {
        edges_.extremumIndex[k] = e.index;
        edges_.extremumValue[k] = e.value;
    }
    float crossing(const Extremum& from, const Extremum& to, bool falling) const;
    void removeShallowGaps();

    const unsigned char* line_;
    int n_;
    const ThresholdParameters& p_;
    // Receives the extrema of the elements, alternating, then the edges.
    ThresholdEdges& edges_;
    bool firstIsMaximum_ = true;
};

bool Walker::accepted(int extremum, int swing, bool falling) const {
    if (falling && extremum >= 255 && swing >= 51) return true;
    if (extremum > p_.level[1] && swing < 45) return false;
    if (!falling && extremum < p_.level[0] && swing >= 45) return true;
    int minimum = p_.minimumSwing;
    if (p_.raiseLowSwing && extremum > 110 && minimum < 20) minimum = 24;
    return swing > minimum;
}

void Walker::addExtremum(Extremum e, bool isMaximum) {
    if (edges_.extremumCount == 0) firstIsMaximum_ = isMaximum;
    if (edges_.extremumCount < kMaxRawLine) setExtremum(edges_.extremumCount++, e);
}

void Walker::run() {
    edges_.extremumCount = 0;
    enum { kUnknown, kLight, kDark } state = kUnknown;
    Extremum high{0, line_[0]}, low{0, line_[0]};
    for (int i = 1; i < n_; ++i) {
        const int v = line_[i];
        if (state != kDark && v > high.value) high = {i, v};
        if (state != kLight && v < low.value) low = {i, v};
        if (state != kDark && accepted(high.value, high.value - v, true)) {
            addExtremum(high, true);
            state = kDark;
            low = {i, v};
        } else if (state != kLight && accepted(low.value, v - low.value, false)) {
            addExtremum(low, false);
            state = kLight;
            high = {i, v};
        }
    }
    if (state == kLight) addExtremum(high, true);
    if (state == kDark) addExtremum(low, false);
    if (p_.cleanUpGaps) removeShallowGaps();

    edges_.count = 0;
    edges_.firstFalling = firstIsMaximum_;
    for (int k = 0; k + 1 < edges_.extremumCount; ++k) {
        const bool falling = (k % 2 == 0) == firstIsMaximum_;
        edges_.position[edges_.count++] = crossing(extremum(k), extremum(k + 1), falling);
    }
}

// Where the line crosses the level of the edge between two extrema: the
// extreme the transition leaves times its multiplier, kept between 40 % and
// 50 % of the way to the other extreme (a multiplier tuned for the line's
// levels lands there; near-black minima and the narrow elements whose
// extremes fall short of the line's levels are held to their own middle).
float Walker::crossing(const Extremum& from, const Extremum& to, bool falling) const {
    const float swing = static_cast<float>(to.value - from.value);  // negative for a fall
    const float nearest = from.value + 0.4f * swing;
    const float middle = from.value + 0.5f * swing;
    const float level = falling ? std::clamp(from.value * p_.fallMultiplier, middle, nearest)
                                : std::clamp(from.value * p_.riseMultiplier, nearest, middle);
    for (int k = from.index; k < to.index; ++k) {
        const float a = line_[k], b = line_[k + 1];
        if (falling ? (a >= level && b < level) : (a <= level && b > level))
            return static_cast<float>(k) + (a - level) / (a - b);
    }
    return static_cast<float>(to.index);
}

// A light gap between two bars (minima darker than the middle grey level)
// whose peak rises less than level[2] above the paler of the two (and stays
// below level[3]) is a void in one bar: the gap goes together with its two
// edges.
void Walker::removeShallowGaps() {
    int out = 0;
    const int count = edges_.extremumCount;
    const int middle = (p_.white + p_.black) / 2;
    for (int k = 0; k < count; ++k) {
        const bool isMaximum = (k % 2 == 0) == firstIsMaximum_;
        if (isMaximum && out > 0 && k + 1 < count) {
            const Extremum before = extremum(out - 1), after = extremum(k + 1);
            const int peak = edges_.extremumValue[k];
            const int paler = std::max(before.value, after.value);
            if (paler < middle && peak - paler < p_.level[2] && peak < p_.level[3]) {
                // Merge the two bars, keeping the darker minimum.
                if (after.value < before.value) setExtremum(out - 1, after);
                ++k;
                continue;
            }
        }
        setExtremum(out++, extremum(k));
    }
    edges_.extremumCount = out;
}

}  // namespace

ThresholdParameters tuneThresholdParameters(const unsigned char* line, int n, bool lightBars) {
    ThresholdParameters p;
    int histogram[256] = {};
    const int from = n / 20, to = std::max(from + 1, n - n / 20);
    for (int i = from; i < to && i < n; ++i) ++histogram[line[i]];
    const int total = std::max(1, std::min(to, n) - from);
    const float whiteShare = lightBars ? 0.03f : 0.10f;
    const float blackShare = lightBars ? 0.10f : 0.03f;

    // White: down from 255 until the brightest share is counted, or 60 empty
    // grey values in a row once more than 16 pixels are counted.
    int counted = 0, empty = 0, largestBin = 0;
    int white = 255;
    for (int g = 255; g >= 0; --g) {
        counted += histogram[g];
        largestBin = std::max(largestBin, histogram[g]);
        empty = histogram[g] == 0 ? empty + 1 : 0;
        white = g;
        if (counted >= whiteShare * total || (counted > 16 && empty >= 60)) break;
    }
    int black = 0;
    for (int g = 0, below = 0; g < 256; ++g) {
        below += histogram[g];
        black = g;
        if (below >= blackShare * total) break;
    }
    black = std::min(black, white);
    p.white = white;
    p.black = black;

    // A second paper level: a grey level between the middle and 50 below white
    // (and below 211) holding more than 0.6 of the bright values' fullest bin.
    if (largestBin >= 5) {
        const int middle = (white + black) / 2;
        for (int g = std::min(white - 50, 210); g >= middle; --g)
            if (histogram[g] > 0.6f * largestBin) {
                p.secondaryLight = g;
                break;
            }
    }

    const int whiteBand = whiteBandOf(white);
    const TuningEntry& entry = kTuningTable[whiteBand][blackBandOf(black, whiteBand)];
    p.minimumSwing = entry.minimumSwing;
    p.riseMultiplier = entry.riseMultiplier;
    p.fallMultiplier = entry.fallMultiplier;
    if (white >= 251 && black < kDeepBlack) {
        p.level[0] = kDarkFloor;
        p.level[1] = kBrightCeiling;
    }
    int brightest = 0;
    for (int g = 250; g < 256; ++g) brightest += histogram[g];
    if (white > 254 && brightest > 0.75f * total) {
        p.minimumSwing = kSaturatedSwing;
        p.riseMultiplier = kSaturatedRise;
        p.fallMultiplier = kSaturatedFall;
        p.saturation = true;
    }
    p.cleanUpGaps = white >= kCleanUpWhite;
    p.level[2] = (white - black) * 15 / 100;
    p.level[3] = p.secondaryLight >= 0 ? p.secondaryLight : 256;
    return p;
}

void detectThresholdEdges(const unsigned char* line, int n, const ThresholdParameters& parameters,
                          ThresholdEdges& edges) {
    edges.count = 0;
    edges.firstFalling = true;
    if (n < 2) return;
    Walker walker(line, n, parameters, edges);
    walker.run();
}

int listCandidateWindows(const ThresholdEdges& edges, int n, int windowLength, int* windowEdges, int maxWindows) {
    if (windowLength < 1) return 0;
    const int windows = std::min(maxWindows, (n + windowLength - 1) / windowLength);
    std::fill(windowEdges, windowEdges + windows, 0);
    for (int k = 0; k < edges.count; ++k) {
        const int w = static_cast<int>(edges.position[k]) / windowLength;
        if (w >= 0 && w < windows) ++windowEdges[w];
    }
    const int largest = windows > 0 ? *std::max_element(windowEdges, windowEdges + windows) : 0;
    if (largest < 5) return 0;
    for (int w = 0; w < windows; ++w)
        if (2 * windowEdges[w] <= largest) windowEdges[w] = 0;
    return windows;
}

}  // namespace symdec::linear

// Code 128 (ISO/IEC 15417): characters recognised from edge-to-similar-edge
// measurements, checked by their bar module sum, interpreted through code
// sets A, B and C with Shift, FNC1, FNC4 and the modulo-103 check character.
#include <algorithm>
#include <array>
#include <cmath>

#include "linear/scan/symbology_decoder.h"
#include "linear/symbologies/code128_patterns.h"

namespace symdec::linear {
namespace {

constexpr int kStartA = 103, kStartB = 104, kStartC = 105, kStop = 106;
constexpr int kShift = 98, kCodeC = 99, kCodeB = 100, kCodeA = 101, kFnc1 = 102;
constexpr int kMaxValues = kMaxDecodedLength;

constexpr int edgeIndex(int e1, int e2, int e3, int e4) {
    return (((e1 - 2) * 6 + (e2 - 2)) * 6 + (e3 - 2)) * 6 + (e4 - 2);
}

// Character value by its four edge-to-similar-edge values (2..7 modules).
constexpr std::array<int8_t, 6 * 6 * 6 * 6> kValueByEdges = [] {
    std::array<int8_t, 6 * 6 * 6 * 6> table{};
    for (auto& entry : table) entry = -1;
    for (int v = 0; v <= kCode128ReverseStop; ++v) {
        const uint8_t* w = kCode128Widths[v];
        table[edgeIndex(w[0] + w[1], w[1] + w[2], w[2] + w[3], w[3] + w[4])] = static_cast<int8_t>(v);
    }
    return table;
}();

constexpr int barModules(int value) {
    const uint8_t* w = kCode128Widths[value];
    return w[0] + w[2] + w[4];
}

// Interval bounds (in modules) of the classes 2..7.
constexpr double kBounds[7] = {1.4, 2.5, 3.5, 4.5, 5.5, 6.5, 7.6};

// The six elements of a character starting at `first` in reading direction
// `step` (+1 forward, -1 backward), with its measurements.
struct Measured {
    double p = 0;     // character width
    double e[4] = {}; // edge-to-similar-edge sums
    double bars = 0;  // sum of the three bars
};

Measured measure(const float* w, int first, int step) {
    Measured m;
    double x[6];
    for (int k = 0; k < 6; ++k) {
        x[k] = w[first + step * k];
        m.p += x[k];
    }
    for (int k = 0; k < 4; ++k) m.e[k] = x[k] + x[k + 1];
    m.bars = x[0] + x[2] + x[4];
    return m;
}

// Module class 2..7 of 11 x e against p, intervals closed below
// (`closedBelow`) or above; -1 outside.
int classify(double e, double p, bool closedBelow) {
    const double x = 11.0 * e;
    for (int k = 0; k < 6; ++k) {
        const double lo = kBounds[k] * p, hi = kBounds[k + 1] * p;
        if (closedBelow ? (x >= lo && x < hi) : (x > lo && x <= hi)) return k + 2;
    }
    return -1;
}

bool barSumFits(const Measured& m, int value) {
    const double v = barModules(value);
    return (v - 1.75) * m.p < 11.0 * m.bars && 11.0 * m.bars < (v + 1.75) * m.p;
}

// Value of an ordinary character, or -1.
int recognise(const Measured& m) {
    if (!(m.p > 0)) return -1;
    for (bool closedBelow : {true, false}) {
        int classes[4];
        bool valid = true;
        for (int k = 0; k < 4 && valid; ++k) {
            classes[k] = classify(m.e[k], m.p, closedBelow);
            valid = classes[k] > 0;
        }
        if (!valid) continue;
        const int value = kValueByEdges[edgeIndex(classes[0], classes[1], classes[2], classes[3])];
        if (value >= 0 && value <= kStop && barSumFits(m, value)) return value;
    }
    return -1;
}

// Start/stop test: each measurement must lie in one of its allowed closed
// intervals; measurements exactly on bounds must all sit on the same side.
class BoundTest {
public:
    explicit BoundTest(double p) : p_(p) {}

    // Tests 11 x e against the closed interval [lo, hi] (in modules).
    bool in(double e, double lo, double hi) {
        const double x = 11.0 * e;
        if (x < lo * p_ || x > hi * p_) return false;
        const int side = x == lo * p_ ? -1 : (x == hi * p_ ? 1 : 0);
        if (side != 0) {
            if (side_ != 0 && side_ != side) mixed_ = true;
            side_ = side;
        }
        return true;
    }

    bool consistent() const { return !mixed_; }

private:
    double p_;
    int side_ = 0;
    bool mixed_ = false;
};

// Start value (103..105) of the character at `first` in direction `step`,
// or -1.
int testStart(const float* w, int first, int step) {
    const Measured m = measure(w, first, step);
    if (!(m.p > 0)) return -1;
    BoundTest t(m.p);
    if (!t.in(m.e[0], 2.5, 3.5) || !t.in(m.e[1], 1.4, 2.5)) return -1;
    int classes[2];
    for (int k = 0; k < 2; ++k) {
        if (t.in(m.e[2 + k], 2.5, 3.5)) classes[k] = 3;
        else if (t.in(m.e[2 + k], 4.5, 5.5)) classes[k] = 5;
        else return -1;
    }
    int value = -1;
    if (classes[0] == 5 && classes[1] == 5) value = kStartA;
    else if (classes[0] == 3 && classes[1] == 3) value = kStartB;
    else if (classes[0] == 3 && classes[1] == 5) value = kStartC;
    if (value < 0 || !t.consistent() || !barSumFits(m, value)) return -1;
    return value;
}

// True when the six elements from `first` in direction `step` are the stop
// character read from its final bar.
bool testStop(const float* w, int first, int step) {
    const Measured m = measure(w, first, step);
    if (!(m.p > 0)) return false;
    BoundTest t(m.p);
    return t.in(m.e[0], 2.5, 3.5) && t.in(m.e[1], 1.4, 2.5) && t.in(m.e[2], 1.4, 2.5) &&
           t.in(m.e[3], 3.5, 4.5) && t.consistent() && barSumFits(m, kCode128ReverseStop);
}

// Decodability margin of one character: distances of its measurements to
// the reference thresholds in half modules, and its bar-sum margin.
double characterMargin(const Measured& m, int value) {
    double margin = 1e9;
    for (double e : m.e) {
        const double modules = 11.0 * e / m.p;
        double nearest = 1e9;
        for (double t = 1.5; t <= 7.5; t += 1.0) nearest = std::min(nearest, std::fabs(modules - t));
        margin = std::min(margin, nearest / 0.5);
    }
    const double barOffset = std::fabs(11.0 * m.bars / m.p - barModules(value));
    return std::min(margin, (1.75 - barOffset) / 1.75);
}

// Writes the data characters of values[0..count-1] (the check character
// excluded) through the code sets. False when the output does not fit.
bool interpret(SegmentContext& c, const int* values, int count, int startValue) {
    enum Set { kSetA, kSetB, kSetC } set = startValue == kStartA ? kSetA
                                          : (startValue == kStartB ? kSetB : kSetC);
    bool shifted = false;       // the next character comes from the other of A and B
    bool extendedNext = false;  // one FNC4: the next character gains 128
    bool extendedLatch = false; // two FNC4 in a row: all characters gain 128
    for (int k = 0; k < count; ++k) {
        const int v = values[k];
        const bool last = k + 1 == count;
        if (set == kSetC && !shifted) {
            if (v < 100) {
                if (!c.appendOutput(static_cast<char>('0' + v / 10)) ||
                    !c.appendOutput(static_cast<char>('0' + v % 10)))
                    return false;
            } else if (v == kCodeB) set = kSetB;
            else if (v == kCodeA) set = kSetA;
            else if (v == kFnc1 && k > 0 && !c.appendOutput(29)) return false;
            continue;
        }
        const Set current = shifted ? (set == kSetA ? kSetB : kSetA) : set;
        shifted = false;
        const int fnc4 = current == kSetA ? kCodeA : kCodeB;
        int character = -1;
        if (v < 64) character = 32 + v;
        else if (v < 96) character = current == kSetA ? v - 64 : 32 + v;  // controls / lower case
        if (character >= 0) {
            if (extendedNext != extendedLatch) character += 128;
            extendedNext = false;
            if (!c.appendOutput(static_cast<char>(character))) return false;
            continue;
        }
        if (last) break;  // a function or switch in the last position does nothing
        if (v == kShift && set != kSetC) shifted = true;
        else if (v == kCodeC) set = kSetC;
        else if (v == fnc4) {
            if (values[k + 1] == fnc4) {
                extendedLatch = !extendedLatch;
                ++k;
            } else {
                extendedNext = true;
            }
        } else if (v == kCodeA) set = kSetA;
        else if (v == kCodeB) set = kSetB;
        else if (v == kFnc1 && k > 0 && !c.appendOutput(29)) return false;
    }
    return true;
}

}  // namespace

int decodeCode128(SegmentContext& c, float* decodability, uint8_t* checkOk) {
    *decodability = -1.0f;
    *checkOk = 1;
    const float* w = c.elementWidths;
    int n = c.elementCount;
    if (n < 25) return kNotThisSymbology;
    if (!c.exactSegment) {
        n = (n - 1) / 6 * 6 + 1;
        c.elementCount = n;
    } else if (c.maxStartOffset == 0 && (n - 1) % 6 != 0) {
        return kNotThisSymbology;
    }
    // The start may lie at most `limit` elements in, the stop as far from the end.
    const int limit = c.maxStartOffset >= 0 ? c.maxStartOffset : n - 25;

    int first = -1, startValue = -1;
    bool reversed = false;
    for (int i = 0; i <= std::min(limit, n - 25); ++i) {
        if ((startValue = testStart(w, i, 1)) > 0) {
            first = i;
            break;
        }
        if (testStop(w, i, 1)) {
            first = i;
            reversed = true;
            break;
        }
    }
    if (first < 0) return kNotThisSymbology;
    int last = -1;  // the symbol's last element
    for (int j = n - 1; j >= std::max(first + 24, n - limit - 1); --j) {
        if ((j - first) % 6 != 0) continue;
        if (reversed ? (startValue = testStart(w, j, -1)) > 0 : testStop(w, j, -1)) {
            last = j;
            break;
        }
    }
    if (last < 0) return kNotThisSymbology;

    // Characters between start and stop, in reading order.
    const int characters = (last - first - 12) / 6;
    if (characters < 2 || characters > kMaxValues) return kNotThisSymbology;
    const int step = reversed ? -1 : 1;
    const int origin = reversed ? last - 6 : first + 6;
    int values[kMaxValues];
    double margin = 10000;
    for (int k = 0; k <= characters; ++k) {
        const Measured m = measure(w, origin + step * 6 * k, step);
        const int value = recognise(m);
        if (k == characters) {
            if (value != kStop) return kNotThisSymbology;
            break;
        }
        if (value < 0 || value >= kStartA) return kNotThisSymbology;
        values[k] = value;
        if (c.options->gradingEnabled) margin = std::min(margin, characterMargin(m, value));
    }
    int sum = startValue;
    for (int k = 0; k + 1 < characters; ++k) sum += (k + 1) * values[k];
    if (sum % 103 != values[characters - 1]) *checkOk = 0;

    c.clearOutput();
    if (!interpret(c, values, characters - 1, startValue)) return kNotThisSymbology;
    c.symbolFirstElement = first;
    c.symbolLastElement = last + 1;
    c.readReversed = reversed;
    if (c.options->gradingEnabled) *decodability = static_cast<float>(margin);
    return decoderSuccess(kCode128, values[0] == kFnc1 ? 1 : 0);
}

}  // namespace symdec::linear

/*
 * Reads a codeword's 15 inner modules from its 17 samples using local thresholds. TurningPoints
 * lists alternating minima and maxima. ModulePattern then drops the weakest neighbouring pair
 * until at most eight points remain and takes the smallest remaining swing as the contrast. Each
 * inner sample is compared with the midpoint of the two turning points around it.
 */
#include "pdf417/module_pattern.h"

#include <cstdlib>

namespace symdec::pdf417 {
namespace {

struct TurningPoint {
    int index;
    int value;
};

// The alternating minima and maxima of the samples, the first sample taken
// as a minimum (a bar) and the last as a maximum (a space).
int TurningPoints(const int* s, TurningPoint* points) {
    int count = 0;
    points[count++] = {0, s[0]};
    bool wantMax = true;
    for (int i = 1; i < kModulesPerCodeword - 1; ++i) {
        // A plateau counts once, because one side of each test allows equality and the other does
        // not.
        const bool isMax = s[i] >= s[i - 1] && s[i] > s[i + 1];
        const bool isMin = s[i] <= s[i - 1] && s[i] < s[i + 1];
        if (!isMax && !isMin) continue;
        if (isMax == wantMax) {
            points[count++] = {i, s[i]};
            wantMax = !wantMax;
        } else if (isMax ? s[i] > points[count - 1].value : s[i] < points[count - 1].value) {
            points[count - 1] = {i, s[i]};  // a more extreme point of the same kind
        }
    }
    const TurningPoint end{kModulesPerCodeword - 1, s[kModulesPerCodeword - 1]};
    // The last sample always ends as a maximum: it is appended after a minimum, or it replaces a
    // lower maximum.
    if (wantMax) {
        points[count++] = end;
    } else if (end.value > points[count - 1].value) {
        points[count - 1] = end;
    }
    return count;
}

}  // namespace

int ModulePattern(const int samples[kModulesPerCodeword], float& contrast) {
    TurningPoint points[kModulesPerCodeword + 1];
    int count = TurningPoints(samples, points);
    while (count > 8) {
        int weakest = 0;
        for (int i = 1; i + 1 < count; ++i) {
            if (std::abs(points[i + 1].value - points[i].value) <
                std::abs(points[weakest + 1].value - points[weakest].value)) {
                weakest = i;
            }
        }
        // Removing two neighbours together keeps minima and maxima alternating.
        for (int i = weakest; i + 2 < count; ++i) points[i] = points[i + 2];
        count -= 2;
    }
    int smallest = 255;
    for (int i = 0; i + 1 < count; ++i) {
        const int difference = std::abs(points[i + 1].value - points[i].value);
        if (difference < smallest) smallest = difference;
    }
    // A smallest difference of 51 gives 20 percent.
    contrast = static_cast<float>(smallest) / 2.55f;
    int pattern = 0;
    int pair = 0;  // points[pair] .. points[pair + 1] surround the module
    for (int m = 1; m <= 15; ++m) {
        while (pair + 2 < count && points[pair + 1].index <= m) ++pair;
        const int threshold = (points[pair].value + points[pair + 1].value) / 2;
        // Low samples are dark, so a module is 1 at or below the midpoint. Module 2 ends in bit 14
        // after fourteen more shifts.
        pattern = (pattern << 1) | (samples[m] <= threshold ? 1 : 0);
    }
    return pattern;
}

}  // namespace symdec::pdf417

/*
 * Picks a global grey threshold by Otsu's method. It counts each level, builds cumulative
 * probability and first-moment tables, then scans the levels where both classes are non-empty for
 * the largest between-class variance.
 */
#include "otsu_threshold.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace qorvix {
namespace {

using Histogram = std::array<uint64_t, 256>;

Histogram CountLevels(const unsigned char* const* rows, int width, int height) {
    Histogram histogram{};
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rows[y];
        for (int x = 0; x < width; ++x) ++histogram[row[x]];
    }
    return histogram;
}

}  // namespace

int OtsuThreshold(const unsigned char* const* rows, int width, int height) {
    if (!rows || width < 1 || height < 1) return 0;
    const Histogram histogram = CountLevels(rows, width, height);
    // The product is formed in 64 bits so a large image cannot overflow int.
    const double pixelCount = static_cast<double>(static_cast<uint64_t>(width) * static_cast<uint64_t>(height));

    // Cumulative class probability ω(k) and first moment μ(k).
    std::array<double, 256> omega;
    std::array<double, 256> mu;
    double probabilitySum = 0;
    double momentSum = 0;
    for (int level = 0; level < 256; ++level) {
        const double p = static_cast<double>(histogram[level]) / pixelCount;
        probabilitySum += p;
        momentSum += level * p;
        omega[level] = probabilitySum;
        mu[level] = momentSum;
    }
    const double muTotal = mu[255];

    // first is the lowest level holding pixels, and last is the highest level before the upper
    // class empties. For an image all at level 50, first is 50 and last 49, so the loop never runs
    // and 0 is returned.
    int first = 0;
    while (first < 256 && omega[first] < DBL_EPSILON) ++first;
    if (first == 256) first = 0;
    int last = 255;
    while (last >= 0 && std::fabs(1.0 - omega[last]) < DBL_EPSILON) --last;
    if (last < 0) last = 255;

    double bestVariance = 0;
    int threshold = 0;
    for (int k = first; k <= last; ++k) {
        const double denominator = omega[k] * (1.0 - omega[k]);
        if (denominator <= 0) continue;  // undefined or negative: never the best
        const double spread = muTotal * omega[k] - mu[k];
        const double variance = spread * spread / denominator;
        // A strict comparison keeps the earliest level on ties. Half level 10 and half level 200
        // gives 9025 at every k from 10 to 199, so 10 wins.
        if (variance > bestVariance) {
            bestVariance = variance;
            threshold = k;
        }
    }
    return threshold;
}

}  // namespace qorvix

#include "linear/symbologies/ean_upc_characters.h"

#include <algorithm>
#include <cmath>

#include "linear/symbologies/ean_upc_patterns.h"

namespace symdec::linear {

namespace {

constexpr int kModules = 7;

// Edge-to-similar-edge values (in modules) of a left-half digit with widths
// w0..w3: E1 = w2 + w3, E2 = w1 + w2.
struct EdgeValues {
    int e1;
    int e2;
};

// The 20 digits of number sets A (0..9) and B (10..19) as left-half digits,
// space first. Set B is set A mirrored.
struct DigitWidths {
    std::uint8_t w[20][4];
};

constexpr DigitWidths makeDigitWidths() {
    DigitWidths t{};
    for (int d = 0; d < 10; ++d)
        for (int k = 0; k < 4; ++k) {
            t.w[d][k] = kEanSetAWidths[d][k];
            t.w[10 + d][k] = kEanSetAWidths[d][3 - k];
        }
    return t;
}
constexpr DigitWidths kDigitWidths = makeDigitWidths();

constexpr EdgeValues edgeValues(int entry) {
    return {kDigitWidths.w[entry][2] + kDigitWidths.w[entry][3], kDigitWidths.w[entry][1] + kDigitWidths.w[entry][2]};
}

// 1 and 7, and 2 and 8, share their edge values within a number set; the
// bar-width sum in modules (7 b / p) tells them apart. Set A 1 and 2 have
// bar sums of 3, 7 and 8 of 5; set B 1 and 2 have 4, 7 and 8 have 2.
constexpr float kSetABarThreshold = 4.0f;
constexpr float kSetBBarThreshold = 3.0f;

// Table entry (0..19) with the given edge values, the lower-valued digit of
// an ambiguous pair, or -1.
int entryByEdges(int e1, int e2) {
    for (int entry = 0; entry < 20; ++entry) {
        const EdgeValues e = edgeValues(entry);
        if (e.e1 == e1 && e.e2 == e2) return entry;
    }
    return -1;
}

int entryByWidths(const int (&modules)[4]) {
    for (int entry = 0; entry < 20; ++entry)
        if (std::equal(modules, modules + 4, kDigitWidths.w[entry])) return entry;
    return -1;
}

bool ambiguousDigit(int value) { return value == 1 || value == 2 || value == 7 || value == 8; }

// Modules (2..5) of an edge-to-similar-edge sum against the reference points
// r_j = (j + 0.5) p / 7, or 0 outside [r_1, r_5).
int edgeModules(float e, float p) {
    const float m = e * kModules / p;  // in modules
    if (m < 1.5f || m >= 5.5f) return 0;
    return static_cast<int>(m + 0.5f);
}

// Modules (1..4) of a single element against r_0..r_4, or 0 outside.
int elementModules(float w, float p) {
    const float m = w * kModules / p;
    if (m < 0.5f || m >= 4.5f) return 0;
    return static_cast<int>(m + 0.5f);
}

// Least distance of an edge sum to the reference points r_1..r_5, in half
// modules (units of p / 14).
float edgeMargin(float e, float p) {
    float least = 1e30f;
    for (int j = 1; j <= 5; ++j) least = std::min(least, std::fabs(e - (j + 0.5f) * p / kModules));
    return least / (p / 14.0f);
}

}  // namespace

float digitWidth(const float* widths, int position) {
    return widths[position] + widths[position + 1] + widths[position + 2] + widths[position + 3];
}

bool recogniseDigit(const float* widths, int position, DigitHalf half, EanDigit& digit) {
    float w[4];
    for (int k = 0; k < 4; ++k) w[k] = widths[position + (half == DigitHalf::kLeft ? k : 3 - k)];
    const float p = w[0] + w[1] + w[2] + w[3];
    if (!(p > 0.0f)) return false;
    const float e1 = w[2] + w[3];
    const float e2 = w[1] + w[2];
    const float barModules = (w[1] + w[3]) * kModules / p;

    int entry = -1;
    const int m1 = edgeModules(e1, p);
    const int m2 = edgeModules(e2, p);
    if (m1 != 0 && m2 != 0) entry = entryByEdges(m1, m2);
    if (entry >= 0) {
        if (entry == 1 || entry == 2) {
            if (barModules > kSetABarThreshold) entry += 6;
        } else if (entry == 11 || entry == 12) {
            if (barModules <= kSetBBarThreshold) entry += 6;
        }
    } else {
        int modules[4];
        for (int k = 0; k < 4; ++k)
            if ((modules[k] = elementModules(w[k], p)) == 0) return false;
        entry = entryByWidths(modules);
        if (entry < 0) return false;
    }

    digit.value = entry % 10;
    digit.parity = entry / 10;
    digit.width = p;
    digit.margin = std::min(edgeMargin(e1, p), edgeMargin(e2, p));
    if (ambiguousDigit(digit.value)) {
        const float threshold = digit.parity == 0 ? kSetABarThreshold : kSetBBarThreshold;
        digit.margin = std::min(digit.margin, std::fabs(barModules - threshold) * 13.0f / 15.0f);
    }
    return true;
}

bool guardFits(const float* widths, int first, int count, float digitWidth, float& margin) {
    const float low = 1.5f * digitWidth / kModules;
    const float high = 2.5f * digitWidth / kModules;
    const float halfModule = digitWidth / 14.0f;
    for (int k = 0; k + 1 < count; ++k) {
        const float pair = widths[first + k] + widths[first + k + 1];
        if (pair < low || pair >= high) return false;
        margin = std::min(margin, std::min(pair - low, high - pair) / halfModule);
    }
    return true;
}

bool gtinCheckPasses(const int* digits, int count) {
    int sum = 0;
    for (int i = 0; i + 1 < count; ++i) sum += digits[i] * ((count - 1 - i) % 2 == 1 ? 3 : 1);
    return (10 - sum % 10) % 10 == digits[count - 1];
}

int parityIndex(const std::uint8_t* table, int size, unsigned pattern, int bits, bool bitReversed) {
    for (int index = 0; index < size; ++index) {
        unsigned entry = table[index];
        if (bitReversed) {
            unsigned reversed = 0;
            for (int k = 0; k < bits; ++k) reversed |= ((entry >> k) & 1u) << (bits - 1 - k);
            entry = reversed;
        }
        if (entry == pattern) return index;
    }
    return -1;
}

}  // namespace symdec::linear

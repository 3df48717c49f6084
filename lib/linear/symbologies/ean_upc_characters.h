// EAN/UPC symbol characters: four-element, seven-module digits recognised
// from edge-to-similar-edge measurements, and the guard patterns measured
// against their neighbouring digits.
#pragma once

#include <cstdint>

namespace symdec::linear {

// Which way a digit's four elements start in scan order: with a space (left
// half of a symbol read forward, UPC-E and add-on digits) or with a bar.
enum class DigitHalf { kLeft, kRight };

struct EanDigit {
    int value = 0;       // 0..9
    int parity = 0;      // 1 = number set B (as a left-half digit read forward)
    float width = 0.0f;  // sum of the four widths
    float margin = 0.0f; // decodability margin, in half modules
};

// Recognises the digit whose four elements start at `position`. A right-half
// digit is measured as the mirror image of a left-half one, so a set-C digit
// reads as set B and a left-half digit scanned from the symbol's end keeps
// its own parity.
bool recogniseDigit(const float* widths, int position, DigitHalf half, EanDigit& digit);

// Width of the four-element digit at `position`.
float digitWidth(const float* widths, int position);

// Whether every pair of adjacent elements of the `count`-element guard at
// `first` measures two modules against a digit of width `digitWidth`
// (7 x pair in [1.5, 2.5) x digitWidth). `margin` is lowered to the
// pairs' least distance from those bounds, in half modules.
bool guardFits(const float* widths, int first, int count, float digitWidth, float& margin);

// Check digit test of a GTIN-style number (EAN-13, EAN-8, UPC-A): weight 3
// on every digit an odd number of places before the check digit, the last.
bool gtinCheckPasses(const int* digits, int count);

// Index of `pattern` in a parity table, or -1. With `bitReversed` the table's
// patterns are compared with their `bits` bits in reverse order.
int parityIndex(const std::uint8_t* table, int size, unsigned pattern, int bits, bool bitReversed);

// Whether a segment of `elementCount` elements holds more than a symbol of
// `symbolElements` and `maxStartOffset` (not negative) elements on each side.
inline bool segmentTooLong(int elementCount, int symbolElements, int maxStartOffset) {
    return maxStartOffset >= 0 && elementCount - symbolElements > 2LL * maxStartOffset;
}

// The offsets of the centred placement search over a segment with `slack`
// spare elements: from slack / 2 downward while at most `maxStartOffset`
// elements would trail the symbol, then, when there is room, upward while
// the symbol starts at most `maxStartOffset` elements in (any offset when
// it is negative). Returns the first offset for which `fits` holds, or -1.
template <class Fits>
int searchCentred(int slack, int maxStartOffset, Fits fits) {
    const int limit = maxStartOffset < 0 ? slack : maxStartOffset;
    for (int o = slack / 2; o >= 0 && slack - o <= limit; --o)
        if (fits(o)) return o;
    if (slack < 2LL * limit)
        for (int o = slack / 2 + 1; o <= limit && o <= slack; ++o)
            if (fits(o)) return o;
    return -1;
}

}  // namespace symdec::linear

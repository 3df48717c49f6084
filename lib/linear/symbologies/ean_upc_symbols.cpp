/*
 * Reads EAN-13, EAN-8 and UPC-E symbols at a fixed element offset of a width array. For EAN,
 * callers fit the guards with eanGuardsFit, then readEanDigits decodes every digit and infers the
 * reading direction and the EAN-13 leading digit from the halves' parity bits. UPC-E takes two
 * calls: readUpcEDigits fits both guards and collects the digits and their parity pattern, then
 * resolveUpcECheck turns that pattern into the check digit and verifies it over the UPC-A
 * expansion. Each step lowers a running margin to the least decodability margin seen.
 */
#include "linear/symbologies/ean_upc_symbols.h"

#include <algorithm>

#include "linear/symbologies/ean_upc_characters.h"
#include "linear/symbologies/ean_upc_patterns.h"

namespace symdec::linear {

namespace {

constexpr int kSideGuard = 3;
constexpr int kCentreGuard = 5;
constexpr int kUpcEEndGuard = 6;
constexpr unsigned allOnes(int bits) { return (1u << bits) - 1; }

// The twelve UPC-A digits that six UPC-E digits d1..d6 and check digit c
// stand for (number system 0).
void expandUpcE(const int (&d)[6], int check, int (&upcA)[12]) {
    // Every branch writes 1 + 10 + 1 digits; e.g. d = 1 2 3 4 5 6 gives 0 1 2 3 4 5 0 0 0 0 6,
    // then the check digit.
    int k = 0;
    auto put = [&](int v) { upcA[k++] = v; };
    auto zeros = [&](int n) {
        while (n-- > 0) put(0);
    };
    put(0);
    if (d[5] <= 2) {
        put(d[0]), put(d[1]), put(d[5]), zeros(4), put(d[2]), put(d[3]), put(d[4]);
    } else if (d[5] == 3) {
        put(d[0]), put(d[1]), put(d[2]), zeros(5), put(d[3]), put(d[4]);
    } else if (d[5] == 4) {
        put(d[0]), put(d[1]), put(d[2]), put(d[3]), zeros(5), put(d[4]);
    } else {
        put(d[0]), put(d[1]), put(d[2]), put(d[3]), put(d[4]), zeros(4), put(d[5]);
    }
    put(check);
}

}  // namespace

bool eanGuardsFit(const float* widths, int offset, int digitsPerHalf, float& margin) {
    const int firstDigit = offset + kSideGuard;
    const int centre = firstDigit + 4 * digitsPerHalf;
    // For EAN-13 at offset 0, digits start at element 3, the centre guard at 27 and the last digit
    // at 52, with the end guard at 56..58, filling 59 elements.
    const int lastDigit = centre + kCentreGuard + 4 * (digitsPerHalf - 1);
    return guardFits(widths, offset, kSideGuard, digitWidth(widths, firstDigit), margin) &&
           guardFits(widths, centre, kCentreGuard, digitWidth(widths, centre - 4), margin) &&
           guardFits(widths, centre, kCentreGuard, digitWidth(widths, centre + kCentreGuard), margin) &&
           guardFits(widths, lastDigit + 4, kSideGuard, digitWidth(widths, lastDigit), margin);
}

bool readEanDigits(const float* widths, int offset, int digitsPerHalf, EanSymbolRead& read) {
    int scanned[12];
    unsigned parities[2] = {0, 0};  // left half, right half (scan order)
    for (int k = 0; k < 2 * digitsPerHalf; ++k) {
        const bool right = k >= digitsPerHalf;
        const int position = offset + kSideGuard + 4 * k + (right ? kCentreGuard : 0);
        EanDigit digit;
        if (!recogniseDigit(widths, position, right ? DigitHalf::kRight : DigitHalf::kLeft, digit)) return false;
        scanned[k] = digit.value;
        // Bits shift in from the right, so the first digit scanned in each half ends up most
        // significant.
        parities[right] = (parities[right] << 1) | static_cast<unsigned>(digit.parity);
        read.margin = std::min(read.margin, digit.margin);
    }

    // Read forward, the right half is all set C (measured as B). Read from the
    // end, the left half shows the right half's set-C digits (also B).
    const unsigned ones = allOnes(digitsPerHalf);
    // The reversed test comes first, so a scan whose left half reads all B is taken as reversed.
    const bool reversed = parities[0] == ones;
    if (!reversed && parities[1] != ones) return false;
    const unsigned leftPattern = reversed ? parities[1] : parities[0];
    int lead = -1;
    if (digitsPerHalf == 6) {
        // Read in reverse, the symbol's left half arrived last digit first, so its pattern's bits
        // are in the opposite order to the table's.
        lead = parityIndex(kEan13LeadingParities.data(), 10, leftPattern, 6, reversed);
        if (lead < 0) return false;
    } else if (leftPattern != 0) {
        return false;  // EAN-8 halves are all A on the left, all C on the right
    }

    read.reversed = reversed;
    read.digitCount = 0;
    if (lead >= 0) read.digits[read.digitCount++] = lead;
    for (int k = 0; k < 2 * digitsPerHalf; ++k)
        read.digits[read.digitCount++] = scanned[reversed ? 2 * digitsPerHalf - 1 - k : k];
    return true;
}

bool readUpcEDigits(const float* widths, int offset, bool reversed, UpcERead& read) {
    // Scan order: start guard, six digits, end guard; or mirrored.
    const int startGuard = reversed ? offset + kUpcEEndGuard + 24 : offset;
    const int endGuard = reversed ? offset : offset + kSideGuard + 24;
    const int firstDigit = reversed ? startGuard - 4 : offset + kSideGuard;
    const int lastDigit = reversed ? offset + kUpcEEndGuard : endGuard - 4;
    float margin = 1e30f;
    if (!guardFits(widths, startGuard, kSideGuard, digitWidth(widths, firstDigit), margin) ||
        !guardFits(widths, endGuard, kUpcEEndGuard, digitWidth(widths, lastDigit), margin))
        return false;

    unsigned parities = 0;
    for (int k = 0; k < 6; ++k) {
        const int position = firstDigit + (reversed ? -4 * k : 4 * k);
        EanDigit digit;
        if (!recogniseDigit(widths, position, reversed ? DigitHalf::kRight : DigitHalf::kLeft, digit)) return false;
        read.digits[k] = digit.value;
        parities = (parities << 1) | static_cast<unsigned>(digit.parity);
        margin = std::min(margin, digit.margin);
    }
    read.parities = parities;
    read.reversed = reversed;
    read.margin = margin;
    return true;
}

bool resolveUpcECheck(UpcERead& read) {
    // The check digit is the index of the six parity bits in the UPC-E table; compact and upcA are
    // filled even when the check test then fails.
    const int check = parityIndex(kUpcEParities.data(), 10, read.parities, 6, false);
    if (check < 0) return false;
    read.compact[0] = 0;
    std::copy(read.digits, read.digits + 6, read.compact + 1);
    read.compact[7] = check;
    expandUpcE(read.digits, check, read.upcA);
    return gtinCheckPasses(read.upcA, 12);
}

}  // namespace symdec::linear

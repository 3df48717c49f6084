// EAN-13 and UPC-E read together with a two- or five-digit add-on as one
// symbol. The add-on follows the main symbol after a gap element; a segment
// scanned from the add-on's side holds it first, mirrored.
#include <algorithm>

#include "linear/scan/symbology_decoder.h"
#include "linear/symbologies/ean_upc_characters.h"
#include "linear/symbologies/ean_upc_patterns.h"
#include "linear/symbologies/ean_upc_symbols.h"

namespace symdec::linear {

namespace {

// Elements of an add-on: start guard (3), digits of 4 with separators of 2.
constexpr int addOnElements(int digits) { return 3 + 4 * digits + 2 * (digits - 1); }
constexpr int kShortAddOn = 2;
constexpr int kLongAddOn = 5;

struct AddOnRead {
    int digits[kLongAddOn] = {};
    unsigned parities = 0;  // first digit most significant, 1 = number set B
    float margin = 1e30f;
};

// Whether a pair of elements measures [low, high) modules against a digit of
// width `digitWidth`; lowers `margin` (in half modules) when it does.
bool pairFits(float pair, float digitWidth, float low, float high, float& margin) {
    const float modules = 7.0f * pair / digitWidth;
    if (modules < low || modules >= high) return false;
    margin = std::min(margin, 2.0f * std::min(modules - low, high - modules));
    return true;
}

// Reads an add-on of `count` digits whose start guard begins at element
// `guard`: forward (guard, then digits to the right) or backward (the add-on
// mirrored, guard read from `guard` down).
bool readAddOn(const float* widths, int guard, int count, bool backward, AddOnRead& read) {
    const int step = backward ? -1 : 1;
    auto digitAt = [&](int k) { return backward ? guard - 6 - 6 * k : guard + 3 + 6 * k; };
    // A backward digit starts with its bar: measure it as a right-half digit.
    const DigitHalf half = backward ? DigitHalf::kRight : DigitHalf::kLeft;

    const float firstWidth = digitWidth(widths, digitAt(0));
    if (!pairFits(widths[guard] + widths[guard + step], firstWidth, 1.5f, 2.5f, read.margin) ||
        !pairFits(widths[guard + step] + widths[guard + 2 * step], firstWidth, 2.5f, 3.5f, read.margin))
        return false;
    read.parities = 0;
    for (int k = 0; k < count; ++k) {
        const int position = digitAt(k);
        if (k > 0) {
            // The separator (space, bar) between the previous digit and this one.
            const int separator = backward ? position + 4 : position - 2;
            float unused = 0.0f;
            if (!pairFits(widths[separator] + widths[separator + 1], digitWidth(widths, position), 1.5f, 2.5f, unused))
                return false;
        }
        EanDigit digit;
        if (!recogniseDigit(widths, position, half, digit)) return false;
        read.digits[k] = digit.value;
        read.parities = (read.parities << 1) | static_cast<unsigned>(digit.parity);
        read.margin = std::min(read.margin, digit.margin);
    }
    return true;
}

// The add-on's parity pattern encodes a check over its digits.
bool addOnCheckPasses(const AddOnRead& read, int count) {
    const int* d = read.digits;
    if (count == kShortAddOn) return read.parities == static_cast<unsigned>((10 * d[0] + d[1]) % 4);
    const int sum = (3 * (d[0] + d[2] + d[4]) + 9 * (d[1] + d[3])) % 10;
    return read.parities == kAddOn5Parities[sum];
}

// The element where the add-on's start guard begins in reading order: right
// after the main symbol and its gap, or, with the add-on scanned first, at
// the add-on's last element.
int addOnGuard(bool addOnFirst, int mainElements, int digits) {
    return addOnFirst ? addOnElements(digits) - 1 : mainElements + 1;
}

// Whether the element after a two-digit add-on that follows its EAN-13
// symbol (in a segment of `available` elements) is as narrow as the
// separator between add-on digits: the add-on then goes on as a five-digit
// one that the segment holds only in part, and its first two digits pass
// the two-digit parity check by chance one time in four. A two-digit add-on
// ends in a quiet zone of at least five modules.
bool continuesAsLongAddOn(const float* widths, int available) {
    const int after = kEan13Elements + 1 + addOnElements(kShortAddOn);
    if (available <= after) return false;
    const float lastDigit = digitWidth(widths, after - 4);
    return 7.0f * widths[after] < 2.5f * lastDigit;
}

void writeDigits(SegmentContext& segment, const int* digits, int count) {
    for (int k = 0; k < count; ++k) segment.appendOutput(static_cast<char>('0' + digits[k]));
}

}  // namespace

int decodeEan13AddOn(SegmentContext& segment, float* decodability, uint8_t* checkOk) {
    *decodability = -1.0f;
    *checkOk = 1;
    segment.readReversed = false;
    if (segment.maxStartOffset > 0 || segment.elementCount < kEan13Elements + 1 + addOnElements(kShortAddOn))
        return kNotThisSymbology;
    const int available = segment.elementCount;
    const int digits = available >= kEan13Elements + 1 + addOnElements(kLongAddOn) ? kLongAddOn : kShortAddOn;
    segment.elementCount = kEan13Elements + 1 + addOnElements(digits);
    const float* widths = segment.elementWidths;

    // The main symbol first, or the add-on first.
    float mainMargin = 1e30f;
    int mainOffset = 0;
    if (!eanGuardsFit(widths, mainOffset, 6, mainMargin)) {
        mainMargin = 1e30f;
        mainOffset = addOnElements(digits) + 1;
        if (!eanGuardsFit(widths, mainOffset, 6, mainMargin)) return kNotThisSymbology;
    }
    EanSymbolRead main;
    main.margin = mainMargin;
    if (!readEanDigits(widths, mainOffset, 6, main)) return kNotThisSymbology;
    const bool addOnFirst = mainOffset != 0;
    if (main.reversed != addOnFirst) return kNotThisSymbology;
    if (!gtinCheckPasses(main.digits, main.digitCount)) *checkOk = 0;

    AddOnRead addOn;
    if (!readAddOn(widths, addOnGuard(addOnFirst, kEan13Elements, digits), digits, addOnFirst, addOn) ||
        !addOnCheckPasses(addOn, digits))
        return kNotThisSymbology;
    if (!addOnFirst && digits == kShortAddOn && continuesAsLongAddOn(widths, available)) return kNotThisSymbology;

    if (segment.options->gradingEnabled) *decodability = std::min(main.margin, addOn.margin);
    segment.clearOutput();
    writeDigits(segment, main.digits, main.digitCount);
    writeDigits(segment, addOn.digits, digits);
    segment.symbolFirstElement = 0;
    segment.symbolLastElement = segment.elementCount;
    segment.readReversed = addOnFirst;
    return decoderSuccess(kEan13AddOn);
}

int decodeUpcEAddOn(SegmentContext& segment, float* decodability, uint8_t* checkOk) {
    *decodability = -1.0f;
    *checkOk = 1;
    segment.readReversed = false;
    if (segment.maxStartOffset > 0) return kNotThisSymbology;
    int digits = 0;
    if (segment.elementCount == kUpcEElements + 1 + addOnElements(kShortAddOn))
        digits = kShortAddOn;
    else if (segment.elementCount == kUpcEElements + 1 + addOnElements(kLongAddOn))
        digits = kLongAddOn;
    else
        return kNotThisSymbology;
    const float* widths = segment.elementWidths;

    UpcERead main;
    bool addOnFirst = false;
    if (!readUpcEDigits(widths, 0, false, main) || !resolveUpcECheck(main)) {
        addOnFirst = true;
        if (!readUpcEDigits(widths, segment.elementCount - kUpcEElements, true, main) || !resolveUpcECheck(main))
            return kNotThisSymbology;
    }
    // The add-on's parity check holds here as for EAN-13: without it a line
    // that cuts a five-digit add-on after two digits gives a wrong text.
    AddOnRead addOn;
    if (!readAddOn(widths, addOnGuard(addOnFirst, kUpcEElements, digits), digits, addOnFirst, addOn) ||
        !addOnCheckPasses(addOn, digits))
        return kNotThisSymbology;

    if (segment.options->gradingEnabled) *decodability = std::min(main.margin, addOn.margin);
    segment.clearOutput();
    writeDigits(segment, main.upcA, 12);
    writeDigits(segment, addOn.digits, digits);
    segment.symbolFirstElement = 0;
    segment.symbolLastElement = segment.elementCount;
    segment.readReversed = addOnFirst;
    return decoderSuccess(kUpcEAddOn);
}

}  // namespace symdec::linear

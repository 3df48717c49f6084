// Symbol-level reading of EAN-13, EAN-8 and UPC-E at a given offset of a
// segment, shared by the plain decoders and the add-on decoders.
#pragma once

namespace symdec::linear {

inline constexpr int kEan13Elements = 59;
inline constexpr int kEan8Elements = 43;
inline constexpr int kUpcEElements = 33;

struct EanSymbolRead {
    int digits[13] = {};  // in symbol order, leading (or number-system) digit first
    int digitCount = 0;
    bool reversed = false;   // scanned from the symbol's end
    float margin = 1e30f;    // least decodability margin of digits and guards
};

// Whether the start, centre and end guards of an EAN-13 (6 digits per half)
// or EAN-8 (4) symbol starting at `offset` fit their neighbouring digits;
// `margin` is lowered to the guards' margins.
bool eanGuardsFit(const float* widths, int offset, int digitsPerHalf, float& margin);

// Reads the digits of an EAN-13 or EAN-8 symbol starting at `offset` (guards
// already fitted) and derives the reading direction and, for EAN-13, the
// leading digit from the halves' parities. The check digit is not tested.
bool readEanDigits(const float* widths, int offset, int digitsPerHalf, EanSymbolRead& read);

struct UpcERead {
    int digits[6] = {};
    unsigned parities = 0;  // first digit most significant, 1 = number set B
    int compact[8] = {};    // 0, the six digits, the check digit
    int upcA[12] = {};      // the UPC-A expansion, check digit last
    bool reversed = false;
    float margin = 1e30f;
};

// Reads the guards and six digits of a UPC-E symbol starting at `offset`,
// scanned forward or from its end.
bool readUpcEDigits(const float* widths, int offset, bool reversed, UpcERead& read);

// Takes the check digit from the digits' parity pattern (number system 0),
// forms both output forms and verifies the check digit over the expansion.
bool resolveUpcECheck(UpcERead& read);

}  // namespace symdec::linear

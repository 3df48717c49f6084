/*
 * Maps full ASCII shift-letter pairs to ASCII codes and writes decoded characters into a segment,
 * applying a pending shift only to the next character.
 */
#include "linear/symbologies/full_ascii.h"

namespace symdec::linear {

char fullAsciiCharacter(FullAsciiShift shift, char letter) {
    const int k = letter - 'A';  // 0..25
    switch (shift) {
        case FullAsciiShift::kDollar:  // control characters 1 to 26
            return static_cast<char>(1 + k);
        case FullAsciiShift::kPercent: {
            // Five letters each for 27-31, 59-63, 91-95 and 123-127, then U..Z.
            if (k < 20) {
                static constexpr int kBlockStart[4] = {27, 59, 91, 123};
                // Each block holds five codes; e.g. F (k = 5) gives 59 and J gives 63.
                return static_cast<char>(kBlockStart[k / 5] + k % 5);
            }
            static constexpr char kTail[6] = {0, 64, 96, 127, 127, 127};
            return kTail[k - 20];
        }
        case FullAsciiShift::kSlash:  // punctuation 33-47, digits, then ':'
            // A..O give 33..47; P..Z give '0'..'9' and then ':'.
            return static_cast<char>(k < 15 ? 33 + k : 48 + (k - 15));
        case FullAsciiShift::kPlus:  // lower case
            return static_cast<char>('a' + k);
    }
    return letter;
}

void FullAsciiWriter::character(char c) {
    if (hasPending_ && c >= 'A' && c <= 'Z') c = fullAsciiCharacter(pending_, c);
    hasPending_ = false;
    segment_.appendOutput(c);
}

}  // namespace symdec::linear

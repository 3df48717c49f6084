// Full ASCII interpretation shared by Code 39 and Code 93: a shift
// character followed by a letter A..Z stands for another ASCII character.
#pragma once

#include "linear/scan/symbology_decoder.h"

namespace symdec::linear {

// The four shifts, named after the Code 39 characters that carry them.
enum class FullAsciiShift { kDollar, kPercent, kSlash, kPlus };

// The ASCII code that `shift` followed by `letter` (A..Z) stands for.
char fullAsciiCharacter(FullAsciiShift shift, char letter);

// Writes a full ASCII text into a segment's output one symbol character at a
// time: a shift waits for the next character; a letter after a shift is
// translated; anything else after a shift is written as itself and the shift
// is dropped, as is a shift at the end.
class FullAsciiWriter {
public:
    explicit FullAsciiWriter(SegmentContext& segment) : segment_(segment) {}
    void shift(FullAsciiShift shift) {
        pending_ = shift;
        hasPending_ = true;
    }
    void character(char c);

private:
    SegmentContext& segment_;
    FullAsciiShift pending_ = FullAsciiShift::kDollar;
    bool hasPending_ = false;
};

}  // namespace symdec::linear

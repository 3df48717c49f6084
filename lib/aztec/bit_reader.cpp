/*
 * Reads codeword data bits one at a time, most significant first: Reset must come first, then each
 * ReadBits clears the short flag and gathers n bits through ReadBit, which skips stuffed bits and
 * yields 1 past the data.
 */
#include "aztec/bit_reader.h"

namespace symdec::aztec {

void AztecBitReader::Reset(const uint16_t* words, int wordBits, int dataBits) {
    words_ = words;
    wordBits_ = wordBits;
    dataBits_ = dataBits;
    consumed_ = 0;
    wordIndex_ = 0;
    bitIndex_ = 0;
    lastReadShort_ = false;
}

int AztecBitReader::ReadBit() {
    // Before a word's last bit, a word whose top wordBits - 1 bits are all 0 or all 1 ends in a
    // stuffed bit, counted as consumed and skipped; with wordBits 6, word 0b000001 has leading 0.
    if (consumed_ < dataBits_ && bitIndex_ == wordBits_ - 1) {
        // The encoder appends a complementary bit to a word whose other bits
        // are all equal; it carries no data.
        const unsigned leading = words_[wordIndex_] >> 1;
        const unsigned allOnes = (1u << (wordBits_ - 1)) - 1;
        if (leading == 0 || leading == allOnes) {
            ++consumed_;
            ++wordIndex_;
            bitIndex_ = 0;
        }
    }
    if (consumed_ >= dataBits_) {
        lastReadShort_ = true;
        return 1;
    }
    const int bit = (words_[wordIndex_] >> (wordBits_ - 1 - bitIndex_)) & 1;
    ++consumed_;
    if (++bitIndex_ == wordBits_) {
        ++wordIndex_;
        bitIndex_ = 0;
    }
    return bit;
}

unsigned AztecBitReader::ReadBits(int n) {
    unsigned value = 0;
    // Cleared per call, so the flag reports only this read.
    lastReadShort_ = false;
    for (int i = 0; i < n; ++i) value = (value << 1) | static_cast<unsigned>(ReadBit());
    return value;
}

}  // namespace symdec::aztec

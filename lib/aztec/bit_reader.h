// Reads the data bits of corrected Aztec codewords, most significant bit of
// each codeword first, removing the stuffed bits.
#pragma once

#include <cstdint>

namespace symdec::aztec {

class AztecBitReader {
public:
    // `words` in reading order (index 0 = first data word), each `wordBits`
    // wide; `dataBits` = data words x wordBits.
    void Reset(const uint16_t* words, int wordBits, int dataBits);

    // The next n (<= 16) bits as an unsigned value, most significant first.
    // Past the data bits every bit reads as 1.
    unsigned ReadBits(int n);

    bool AtEnd() const { return consumed_ >= dataBits_; }
    // The last ReadBits ran past the data bits (some of its bits are fill).
    bool LastReadShort() const { return lastReadShort_; }
    int Consumed() const { return consumed_; }

private:
    int ReadBit();

    const uint16_t* words_ = nullptr;
    int wordBits_ = 4;
    int dataBits_ = 0;
    int consumed_ = 0;
    int wordIndex_ = 0;
    int bitIndex_ = 0;  // 0 = most significant bit of the word
    bool lastReadShort_ = false;
};

}  // namespace symdec::aztec

// A small encoder for tests: hand-built bit streams placed into complete
// QR Code and Micro QR module matrices (error correction, interleaving,
// mask and format information included).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qr/reference_symbols.h"

namespace qrtest {

class BitStream {
public:
    BitStream& Put(unsigned value, int width);
    // Numeric / alphanumeric / byte segments with mode indicator and count.
    BitStream& Numeric(const std::string& digits, int countBits);
    BitStream& Alphanumeric(const std::string& text, int countBits);
    BitStream& Bytes(const std::vector<uint8_t>& bytes, int countBits);
    int size() const { return static_cast<int>(bits_.size()); }

    // The stream cut into `wordCount` words: a terminator of up to four zero
    // bits, zero bits up to a word boundary, then the pad words 0xEC, 0x11
    // alternately. Bits beyond are dropped.
    std::vector<uint8_t> Words(int wordCount) const;

private:
    std::vector<uint8_t> bits_;
};

// Complete symbol from its data words (padded or cut to the capacity).
// level is the decoder's level index (0 L, 1 M, 2 Q, 3 H).
Matrix BuildQrSymbol(int version, int level, int mask, std::vector<uint8_t> dataWords);
// Micro QR: M1 and M3 end on a 4-bit data word, given in the high nibble.
Matrix BuildMicroSymbol(int version, int level, int mask, std::vector<uint8_t> dataWords);

}  // namespace qrtest

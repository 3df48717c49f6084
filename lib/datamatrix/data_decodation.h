// ECC 200 data decodation: data codewords -> symbology identifier and text.
#pragma once

#include <array>
#include <cstdint>

namespace symdec::dm {

// Bytes of decoded text, symbology identifier and terminating NUL included.
inline constexpr int kSymbolTextCapacity = 3200;
inline constexpr int kIdentifierLength = 3;

struct DecodedData {
    // "]d" + modifier digit, the data, then a NUL.
    std::array<char, kSymbolTextCapacity> text;
    int length;  // bytes before the NUL, identifier included
    int readerProgramming;
    // Structured append; all -1 unless the symbol starts with codeword 233.
    int saCount;
    int saPosition;
    int saFileId1;
    int saFileId2;
};

// Decodes data codewords d[0] .. d[count - 1] in symbol order. Never fails:
// an invalid codeword, or a full text buffer, ends decoding and keeps the
// text decoded so far.
void DecodeDataCodewords(const uint8_t* codewords, int count, DecodedData& out);

}  // namespace symdec::dm

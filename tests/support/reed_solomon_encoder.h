// Systematic Reed-Solomon encoders for building test blocks: data words in,
// data words followed by r check words out, all in reading order.
#pragma once

#include <cstdint>
#include <vector>

namespace symtest {

// Narrow-sense codes (generator roots alpha^1 .. alpha^r).
std::vector<uint16_t> RsEncodeAztec(int bits, const std::vector<uint16_t>& data, int checkCount);
std::vector<uint8_t> RsEncodeDataMatrix(const std::vector<uint8_t>& data, int checkCount);
std::vector<uint8_t> RsEncodeFourState(const std::vector<uint8_t>& data, int checkCount);
// QR Code (generator roots alpha^0 .. alpha^(r-1)).
std::vector<uint8_t> RsEncodeQr(const std::vector<uint8_t>& data, int checkCount);

// Reading order <-> the decoders' reversed layout (index p = coefficient of x^p).
template <class Word>
std::vector<Word> Reversed(std::vector<Word> words) {
    return {words.rbegin(), words.rend()};
}

}  // namespace symtest

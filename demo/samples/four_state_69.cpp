#include "four_state_69.h"

#include <vector>

#include "support/reed_solomon_encoder.h"

namespace symdemo {
namespace {

constexpr int kTriples = 23;
constexpr uint8_t kStartTriple = 0b00'01'11;  // F A T
constexpr uint8_t kStopTriple = 0b11'01'00;   // T A F
// Triples that carry the fields' bits, in bit order.
constexpr std::array<int, 13> kFieldTriples = {1, 2, 3, 4, 18, 19, 20, 21, 5, 6, 7, 8, 9};
// Triples in Reed-Solomon order, highest coefficient first: the data
// symbols, then the 8 check symbols (triples 10 to 17).
constexpr std::array<int, 15> kDataTriples = {0, 1, 2, 3, 4, 18, 19, 20, 21, 22, 5, 6, 7, 8, 9};
constexpr int kFirstCheckTriple = 10;
constexpr int kCheckSymbols = 8;
// Letters by 2-bit value.
constexpr char kLetters[] = "FADT";

}  // namespace

std::string FourState69Letters(const std::array<uint32_t, 9>& fields) {
    std::vector<bool> bits;
    for (size_t i = 0; i < fields.size(); ++i)
        for (int bit = kFourState69FieldBits[i] - 1; bit >= 0; --bit) bits.push_back((fields[i] >> bit) & 1);

    std::array<uint8_t, kTriples> triples{};
    triples[0] = kStartTriple;
    triples[kTriples - 1] = kStopTriple;
    for (size_t symbol = 0; symbol < kFieldTriples.size(); ++symbol) {
        uint8_t value = 0;
        for (size_t bit = 0; bit < 6; ++bit) value = static_cast<uint8_t>(value << 1 | bits[symbol * 6 + bit]);
        triples[static_cast<size_t>(kFieldTriples[symbol])] = value;
    }

    std::vector<uint8_t> data;
    for (int triple : kDataTriples) data.push_back(triples[static_cast<size_t>(triple)]);
    const std::vector<uint8_t> word = symtest::RsEncodeFourState(data, kCheckSymbols);
    for (int i = 0; i < kCheckSymbols; ++i)
        triples[static_cast<size_t>(kFirstCheckTriple + i)] = word[data.size() + static_cast<size_t>(i)];

    std::string letters;
    for (uint8_t value : triples)
        for (int shift = 4; shift >= 0; shift -= 2) letters += kLetters[(value >> shift) & 3];
    return letters;
}

}  // namespace symdemo

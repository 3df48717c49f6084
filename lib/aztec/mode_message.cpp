/*
 * Turns the mode-message bits into a layer count and a data-codeword count by packing them into
 * 4-bit words, correcting those with Reed-Solomon and splitting out the fields.
 */
#include "aztec/mode_message.h"


#include "aztec/block_correction.h"
#include "common/galois_field.h"

namespace symdec::aztec {

int DecodeModeMessage(bool compact, const ModeMessageBits& bits, RsWorkspace& work, ModeMessage& message) {
    const int wordCount = compact ? 7 : 10;
    const int dataWords = compact ? 2 : 4;
    std::array<uint16_t, 10> words{};
    for (int i = 0; i < wordCount; ++i) {
        unsigned w = 0;
        // Bits are taken most significant first, so the bits 1, 0, 1, 1 make the word 11.
        for (int b = 0; b < 4; ++b) w = (w << 1) | bits[static_cast<size_t>(4 * i + b)];
        words[static_cast<size_t>(wordCount - 1 - i)] = static_cast<uint16_t>(w);  // reversed for RsDecode
    }
    if (CorrectBlock(AztecField(4), dataWords, wordCount - dataWords, words.data(), work) < 0) return -7;
    // Undoes the reversal, so w(0) is the first word in reading order.
    auto w = [&](int i) { return static_cast<unsigned>(words[static_cast<size_t>(wordCount - 1 - i)]); };
    message.kind.compact = compact;
    if (compact) {
        message.kind.layers = static_cast<int>((w(0) >> 2 & 3) + 1);
        // Six bits give 1 to 64 codewords; for example w(0)=0110 and w(1)=0011 give 2 layers and
        // 36 codewords.
        message.dataCodewords = static_cast<int>(((w(0) & 3) << 4 | w(1)) + 1);
    } else {
        message.kind.layers = static_cast<int>(((w(0) & 15) << 1 | w(1) >> 3) + 1);
        message.dataCodewords = static_cast<int>(((w(1) & 7) << 8 | w(2) << 4 | w(3)) + 1);
    }
    return 0;
}

}  // namespace symdec::aztec

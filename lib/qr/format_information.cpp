#include "qr/format_information.h"

#include <bit>

#include "qr/version_tables.h"

namespace symdec::qr {
namespace {

constexpr int kMaxFormatErrors = 3;

// Level index by the two high data bits 00, 01, 10, 11: M, L, H, Q.
constexpr int kLevelOfFormatBits[4] = {kLevelM, kLevelL, kLevelH, kLevelQ};

unsigned Bit(const ModuleGrid& m, int row, int column, int bit) {
    return static_cast<unsigned>(m.at(row, column) & 1u) << bit;
}

// Copy 1 around the top-left finder pattern: bits 0..5 down column 8, bits 6
// and 7 at rows 7 and 8 (skipping the timing row), bit 8 at row 8 column 7,
// bits 9..14 along row 8 from column 5 to 0.
unsigned ReadCopy1(const ModuleGrid& m) {
    unsigned bits = Bit(m, 7, 8, 6) | Bit(m, 8, 8, 7) | Bit(m, 8, 7, 8);
    for (int i = 0; i <= 5; ++i) bits |= Bit(m, i, 8, i);
    for (int i = 9; i <= 14; ++i) bits |= Bit(m, 8, 14 - i, i);
    return bits;
}

// Copy 2: bits 0..7 along row 8 from the right edge leftwards, bits 8..14
// down column 8 towards the bottom edge.
unsigned ReadCopy2(const ModuleGrid& m, int size) {
    unsigned bits = 0;
    for (int i = 0; i <= 7; ++i) bits |= Bit(m, 8, size - 1 - i, i);
    for (int i = 8; i <= 14; ++i) bits |= Bit(m, size - 15 + i, 8, i);
    return bits;
}

}  // namespace

// The code has minimum distance 7, so the nearest of the 32 codewords is
// unique within three errors; comparing with all of them is both the
// simplest and the fastest decoder for 15-bit words.
FormatWord DecodeFormatBits(unsigned bits) {
    FormatWord best;
    best.read = bits;
    for (unsigned data = 0; data < 32; ++data) {
        const unsigned codeword = FormatCodeword(data);
        const int distance = std::popcount((bits ^ codeword) & 0x7FFFu);
        if (distance <= kMaxFormatErrors && (best.errors < 0 || distance < best.errors)) {
            best = FormatWord{static_cast<int>(data), distance, codeword, bits};
        }
    }
    return best;
}

int ReadFormat(QrWorkspace& ws, int variant) {
    if (variant == 1) Transpose(ws.modules, ws.size);
    ws.mirrored = variant == 1;
    ws.levelIndex = -1;
    ws.levelLetter = '?';
    ws.mask = -1;
    const FormatWord copy1 = DecodeFormatBits(ReadCopy1(ws.modules) ^ kQrFormatMask);
    const FormatWord copy2 = DecodeFormatBits(ReadCopy2(ws.modules, ws.size) ^ kQrFormatMask);
    ws.formatErrors = {copy1.errors, copy2.errors};
    ws.formatCopies = {copy1.read, copy2.read};
    if (copy1.errors < 0 && copy2.errors < 0) return 3;
    const FormatWord& used = copy2.errors < 0 || (copy1.errors >= 0 && copy1.errors <= copy2.errors) ? copy1 : copy2;
    ws.formatValue = static_cast<int>(used.codeword);
    ws.levelIndex = kLevelOfFormatBits[used.data >> 3];
    ws.levelLetter = kLevelLetters[ws.levelIndex];
    ws.mask = used.data & 7;
    return 0;
}

unsigned ReadMicroFormatBits(const ModuleGrid& m) {
    unsigned bits = 0;
    for (int i = 0; i <= 7; ++i) bits |= Bit(m, 1 + i, 8, i);
    for (int i = 8; i <= 14; ++i) bits |= Bit(m, 8, 15 - i, i);
    return bits;
}

int ApplyMicroFormat(QrWorkspace& ws, const FormatWord& word) {
    ws.formatErrors = {word.errors, -1};
    ws.formatCopies = {word.read, 0};
    if (word.errors < 0) return 3;
    // Symbol numbers 0..7: M1, M2-L, M2-M, M3-L, M3-M, M4-L, M4-M, M4-Q.
    static constexpr int kVersion[8] = {1, 2, 2, 3, 3, 4, 4, 4};
    static constexpr int kLevel[8] = {kLevelL, kLevelL, kLevelM, kLevelL, kLevelM, kLevelL, kLevelM, kLevelQ};
    const int symbol = word.data >> 2;
    ws.micro = true;
    ws.version = kVersion[symbol];
    ws.size = MicroSymbolSize(ws.version);
    ws.levelIndex = kLevel[symbol];
    ws.levelLetter = kLevelLetters[ws.levelIndex];
    ws.mask = word.data & 3;
    ws.formatValue = static_cast<int>(word.codeword);
    return 0;
}

}  // namespace symdec::qr

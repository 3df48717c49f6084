// The composite component's codeword interpretation: base-928 bit compaction
// (CC-A) or the PDF417 compaction modes (CC-B, CC-C).
#include "linear/pdf417family/codeword_services.h"

namespace symdec::pdf417family {
namespace {

// Text is the starting mode; kSixByte is latched by 924.
enum class Mode { kText, kByte, kSixByte, kNumeric };

constexpr int kBitGroup = 7;        // codewords per base-928 group
// Nine bytes give 72 bits, which holds seven base-928 digits.
constexpr int kGroupBytes = 9;      // 72 bits hold 928^7

// Base-928 bit compaction: a group of k codewords is written as 10k - 1 bits.
void BitCompaction(DataArea& area, int count) {
    int bitLength = 0;
    for (int group = 1; group < count; group += kBitGroup) {
        const int size = (count - group < kBitGroup) ? count - group : kBitGroup;
        uint8_t value[kGroupBytes] = {};  // big-endian
        for (int i = 0; i < size; ++i) {
            int carry = area.codewords[group + i] % 929;
            // The group value is multiplied by 928 and the codeword added, byte by byte from the
            // low end, carrying the excess.
            for (int b = kGroupBytes - 1; b >= 0; --b) {
                const int product = value[b] * 928 + carry;
                value[b] = static_cast<uint8_t>(product & 0xFF);
                carry = product >> 8;
            }
        }
        for (int bit = 10 * size - 2; bit >= 0; --bit) {
            // Writing stops at capacity, which leaves bytes[kByteCapacity] for the terminator.
            if (bitLength / 8 >= kByteCapacity) {
                area.overflow = true;
                break;
            }
            const int set = (value[kGroupBytes - 1 - bit / 8] >> (bit % 8)) & 1;
            uint8_t& target = area.bytes[bitLength / 8];
            // Each byte is cleared when its first bit is written, so earlier buffer content never
            // shows in a partial byte.
            if (bitLength % 8 == 0) target = 0;
            if (set) target = static_cast<uint8_t>(target | (0x80 >> (bitLength % 8)));
            ++bitLength;
        }
    }
    area.bitLength = bitLength;
    area.byteLength = (bitLength + 7) / 8;
    area.bytes[area.byteLength] = 0;
}

// Macro control block after 928: the segment index as five digits, then up to
// 302 digits of file identifier, three per codeword.
void MacroControlBlock(DataArea& area, int position, int count) {
    // Two codewords form the segment index, and only its low five digits are written; for example
    // {0, 5} gives "00005".
    int segment = 0;
    for (int i = 0; i < 2 && position < count; ++i, ++position) segment = segment * 900 + area.codewords[position] % 900;
    char digits[6];
    for (int i = 4; i >= 0; --i, segment /= 10) digits[i] = static_cast<char>('0' + segment % 10);
    digits[5] = '\0';
    area.AppendText(digits);
    constexpr int kMaxFileIdDigits = 302;
    // Each codeword gives three digits, so 7 becomes "007". At most 100 codewords are taken, which
    // is 300 digits. The block ends at a mode codeword.
    for (int written = 0; position < count && area.codewords[position] < 900 && written + 3 <= kMaxFileIdDigits;
         ++position, written += 3) {
        const int value = area.codewords[position];
        area.AppendByte('0' + value / 100);
        area.AppendByte('0' + value / 10 % 10);
        area.AppendByte('0' + value % 10);
    }
}

}  // namespace

bool InterpretComposite(DataArea& area, int count) {
    area.ClearBytes();
    // Longer counts are cut to the array size.
    if (count > kMaxCodewords) count = kMaxCodewords;
    if (area.bitMode) {
        BitCompaction(area, count);
        return !area.overflow;
    }
    bool success = true;
    Mode mode = Mode::kText;
    // Index 0 holds the length descriptor and is never interpreted.
    int position = 1;
    while (position < count) {
        const int codeword = area.codewords[position];
        if (codeword >= 900) {
            ++position;
            switch (codeword) {
                case 900: mode = Mode::kText; break;
                case 901: mode = Mode::kByte; break;
                case 902: mode = Mode::kNumeric; break;
                case 924: mode = Mode::kSixByte; break;
                case 918: break;
                // linkageFlag is never cleared here, so it persists from earlier calls. It later
                // makes DecodeDataField read the bytes as a composite data field.
                case 920: area.linkageFlag = true; break;
                case 913:  // one byte, then the current mode continues
                    if (position < count && area.codewords[position] < 900) area.AppendByte(area.codewords[position++]);
                    break;
                case 928:
                    // A macro control block ends interpretation, and any codewords after it are
                    // ignored.
                    MacroControlBlock(area, position, count);
                    // Keeps bitLength equal to the bytes written, so ReadBits can read all of
                    // them.
                    area.bitLength = 8 * area.byteLength;
                    return success && !area.overflow;
                // Any other mode codeword fails at once, but the bytes already written stay in the
                // buffer.
                default: return false;
            }
            continue;
        }
        switch (mode) {
            // Each run returns with position on the next mode codeword or at the end, so the loop
            // picks up from there.
            case Mode::kText: TextCompaction(area, position, count); break;
            case Mode::kByte: ByteCompaction(area, position, count, false); break;
            case Mode::kSixByte: ByteCompaction(area, position, count, true); break;
            case Mode::kNumeric:
                if (!NumericCompaction(area, position, count)) {
                    // A failed numeric run leaves "?" in the output, and interpretation continues
                    // but reports failure.
                    area.AppendByte('?');
                    success = false;
                }
                break;
        }
    }
    // In mode interpretation every byte is full, so the bit length is simply eight per byte.
    area.bitLength = 8 * area.byteLength;
    return success && !area.overflow;
}

}  // namespace symdec::pdf417family

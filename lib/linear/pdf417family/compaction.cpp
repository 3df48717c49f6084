// Base-900 conversion and the Text, Numeric and Byte compaction runs.
#include <cstring>

#include "linear/pdf417family/codeword_services.h"

namespace symdec::pdf417family {
namespace {

// The byte-shift codeword; it applies in Text compaction and after short Numeric groups.
constexpr int kByteShift = 913;

// Text sub-modes and the control codes of the text tables.
enum SubMode { kAlpha = 0, kLower = 1, kMixed = 2, kPunctuation = 3 };
// Latch values equal the sub-mode numbers, so a latch can be stored straight into subMode. A shift
// minus kFirstShift gives its target sub-mode.
constexpr uint8_t kLatchAlpha = 0, kLatchLower = 1, kLatchMixed = 2, kLatchPunctuation = 3;
constexpr uint8_t kShiftAlpha = 4, kShiftPunctuation = 7;
// Every character in the tables, even '\t' and '\n', is at least 8, so one comparison with
// kFirstCharacter tells characters from control codes.
constexpr uint8_t kFirstShift = 4, kFirstCharacter = 8;

// The four text compaction tables, 30 values each: characters, or a
// control code below kFirstCharacter (a latch 0..3 or a shift 4..7 to the
// sub-mode of the same number modulo 4).
constexpr uint8_t kTextTables[4][30] = {
    {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
     'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', ' ', kLatchLower, kLatchMixed, kShiftPunctuation},
    {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
     'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', ' ', kShiftAlpha, kLatchMixed, kShiftPunctuation},
    {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '&', '\r', '\t', ',', ':',
     '#', '-', '.', '$', '/', '+', '%', '*', '=', '^', kLatchPunctuation, ' ', kLatchLower, kLatchAlpha,
     kShiftPunctuation},
    {';', '<', '>', '@', '[', '\\', ']', '_', '`', '~', '!', '\r', '\t', ',', ':',
     '\n', '-', '.', '$', '/', '"', '|', '*', '(', ')', '?', '{', '}', '\'', kLatchAlpha},
};

}  // namespace

// Resets only the byte buffer and read position. The codewords, bitMode and linkageFlag survive.
void DataArea::ClearBytes() {
    byteLength = 0;
    bitLength = 0;
    bitPosition = 0;
    exhausted = false;
    overflow = false;
    bytes[0] = 0;
}

// Keeps the low 8 bits and rewrites the terminator after each byte. The array has one spare slot,
// so bytes[kByteCapacity] can hold the final 0. A full buffer sets overflow and drops the byte.
void DataArea::AppendByte(int value) {
    if (byteLength >= kByteCapacity) {
        overflow = true;
        return;
    }
    bytes[byteLength++] = static_cast<uint8_t>(value & 0xFF);
    bytes[byteLength] = 0;
}

void DataArea::AppendText(const char* text) {
    for (; *text != '\0'; ++text) AppendByte(static_cast<unsigned char>(*text));
}

// Works schoolbook style in decimal: each codeword multiplies the whole number by 900 and is added
// as the carry. For example, codewords {1, 0} make 900, giving digits 0, 0, 9 and returning 3. A
// lone codeword 5 returns -1.
int Base900ToDecimal(const int32_t* codewords, int count, uint8_t digits[kBase900Digits]) {
    // digits[0] is the most significant position while multiplying.
    uint8_t number[kBase900Digits] = {};
    for (int i = 0; i < count && i < kMaxBase900Group; ++i) {
        int carry = codewords[i];
        for (int d = kBase900Digits - 1; d >= 0; --d) {
            const int value = number[d] * 900 + carry;
            number[d] = static_cast<uint8_t>(value % 10);
            carry = value / 10;
        }
    }
    int first = 0;
    while (first < kBase900Digits - 1 && number[first] == 0) ++first;
    // Stopping one short of the end leaves the units digit unchecked, so values 0..9 all return
    // -1.
    if (first == kBase900Digits - 1) return -1;
    const int length = kBase900Digits - first;
    for (int i = 0; i < length; ++i) digits[i] = number[kBase900Digits - 1 - i];
    return length;
}

void ByteCompaction(DataArea& area, int& position, int end, bool sixByteMode) {
    int runEnd = position;
    while (runEnd < end && area.codewords[runEnd] < 900) ++runEnd;
    while (position < runEnd) {
        const int remaining = runEnd - position;
        // Under 901 a group that closes the run holds single bytes. A short
        // group under 924 is malformed; its bytes are kept the same way.
        if (remaining >= 5 && (sixByteMode || remaining > 5)) {
            uint64_t value = 0;
            // Accumulated in 64 bits; bits 47..0 are emitted, most significant byte first.
            for (int i = 0; i < 5; ++i) value = value * 900 + static_cast<uint64_t>(area.codewords[position + i]);
            for (int shift = 40; shift >= 0; shift -= 8) area.AppendByte(static_cast<int>((value >> shift) & 0xFF));
            position += 5;
        } else {
            area.AppendByte(area.codewords[position] % 256);
            ++position;
        }
    }
}

void TextCompaction(DataArea& area, int& position, int end) {
    int subMode = kAlpha;
    int shift = -1;
    for (; position < end; ++position) {
        const int codeword = area.codewords[position];
        if (codeword >= 900) {
            // Any other mode codeword ends the run with position on it, so the caller's loop reads
            // it next.
            if (codeword != kByteShift) return;
            // A byte shift with no codeword after it carries nothing.
            if (position + 1 < end) area.AppendByte(area.codewords[position + 1]);
            // Skips the shifted codeword; the loop's increment then moves past it. This clears any
            // pending shift.
            ++position;
            shift = -1;
            continue;
        }
        // The high value comes first; for example, codeword 1 gives 0 then 1, which is "AB" in
        // Alpha, and 810 latches to Lower and then gives 'a'.
        for (const int value : {codeword / 30, codeword % 30}) {
            // A shift covers exactly one value, and the sub-mode restarts at Alpha on every call.
            const int table = shift >= 0 ? shift : subMode;
            shift = -1;
            const uint8_t code = kTextTables[table][value];
            if (code >= kFirstCharacter) {
                area.AppendByte(code);
            } else if (code >= kFirstShift) {
                shift = code - kFirstShift;
            } else {
                subMode = code;
            }
        }
    }
}

bool NumericCompaction(DataArea& area, int& position, int end) {
    bool converted = true;
    while (position < end && area.codewords[position] < 900) {
        // Groups take up to 15 codewords. A failed group is skipped but the run goes on, so later
        // groups still give output.
        const int group = position;
        while (position < end && area.codewords[position] < 900 && position - group < kMaxBase900Group) ++position;
        uint8_t digits[kBase900Digits];
        const int count = Base900ToDecimal(&area.codewords[group], position - group, digits);
        // The converted value must start with digit 1, and that 1 is not output. For example,
        // codeword 10 gives digits 0, 1 and appends "0", while a lone codeword 900 fails because
        // it starts with 9.
        if (count > 0 && digits[count - 1] == 1) {
            for (int i = count - 2; i >= 0; --i) area.AppendByte('0' + digits[i]);
        } else {
            converted = false;
        }
        // Only a group cut short by a mode codeword or the end is followed by byte shifts. After a
        // full group of 15, the next group starts immediately.
        if (position - group < kMaxBase900Group) {
            // A 913 that is the last codeword is not consumed and ends the run.
            while (position + 1 < end && area.codewords[position] == kByteShift) {
                area.AppendByte(area.codewords[position + 1]);
                position += 2;
            }
        }
    }
    return converted;
}

}  // namespace symdec::pdf417family

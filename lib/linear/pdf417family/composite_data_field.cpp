// Decoding of a composite data field (the encodation methods of the
// composite component and general-purpose compaction) into GS1 element
// strings, and the bit reader it runs on.
#include <cstdio>
#include <cstring>

#include "linear/pdf417family/codeword_services.h"

namespace symdec::pdf417family {
namespace {

enum class GeneralMode { kNumeric, kAlphanumeric, kIso646 };

// The decoded element string. An application identifier that the encodation
// method announced for after the first field (method "11") is written right
// after the first FNC1, where that field ends.
struct FieldWriter {
    TextOutput& output;
    const char* pendingAi = nullptr;

    void Char(char c) { output.Append(c); }
    void Text(const char* text) { output.Append(text); }
    void Fnc1() {
        output.Append(kFnc1Marker);
        if (pendingAi != nullptr) output.Append(pendingAi);
        pendingAi = nullptr;
    }
};

GeneralMode NumericStep(DataArea& area, FieldWriter& out) {
    const uint32_t head = ReadBits(area, 0, 4);
    if (area.exhausted) return GeneralMode::kNumeric;
    if (head == 0) return GeneralMode::kAlphanumeric;
    const int value = static_cast<int>(ReadBits(area, head, 3));
    if (area.exhausted) return GeneralMode::kNumeric;
    // Two characters, each a digit or (10) FNC1. A final odd digit is
    // encoded with FNC1 as its partner; the trailing FNC1 is dropped later.
    for (const int character : {(value - 8) / 11, (value - 8) % 11}) {
        if (character == 10) out.Fnc1();
        else out.Char(static_cast<char>('0' + character));
    }
    return GeneralMode::kNumeric;
}

GeneralMode AlphanumericStep(DataArea& area, FieldWriter& out) {
    const uint32_t head = ReadBits(area, 0, 3);
    if (area.exhausted) return GeneralMode::kAlphanumeric;
    if (head == 0) return GeneralMode::kNumeric;
    const int value = static_cast<int>(ReadBits(area, head, 2));
    if (area.exhausted) return GeneralMode::kAlphanumeric;
    if (value == 4) return GeneralMode::kIso646;
    if (value == 15) {
        out.Fnc1();
        return GeneralMode::kNumeric;
    }
    if (value < 15) {
        out.Char(static_cast<char>('0' + value - 5));
        return GeneralMode::kAlphanumeric;
    }
    const int wide = static_cast<int>(ReadBits(area, static_cast<uint32_t>(value), 1));
    if (area.exhausted) return GeneralMode::kAlphanumeric;
    if (wide <= 57) out.Char(static_cast<char>('A' + wide - 32));
    else if (wide <= 62) out.Char("*,-./"[wide - 58]);
    return GeneralMode::kAlphanumeric;
}

GeneralMode Iso646Step(DataArea& area, FieldWriter& out) {
    const uint32_t head = ReadBits(area, 0, 3);
    if (area.exhausted) return GeneralMode::kIso646;
    if (head == 0) return GeneralMode::kNumeric;
    const int value = static_cast<int>(ReadBits(area, head, 2));
    if (area.exhausted) return GeneralMode::kIso646;
    if (value == 4) return GeneralMode::kAlphanumeric;
    if (value == 15) {
        out.Fnc1();
        return GeneralMode::kIso646;
    }
    if (value < 15) {
        out.Char(static_cast<char>('0' + value - 5));
        return GeneralMode::kIso646;
    }
    const int seven = static_cast<int>(ReadBits(area, static_cast<uint32_t>(value), 2));
    if (area.exhausted) return GeneralMode::kIso646;
    if (seven < 90) {
        out.Char(static_cast<char>(seven + 1));
        return GeneralMode::kIso646;
    }
    if (seven < 116) {
        out.Char(static_cast<char>(seven + 7));
        return GeneralMode::kIso646;
    }
    const int eight = static_cast<int>(ReadBits(area, static_cast<uint32_t>(seven), 1));
    if (area.exhausted) return GeneralMode::kIso646;
    static constexpr char kPunctuation[] = "!\"%&'()*+,-./:;<=>?_ ";
    if (eight >= 232 && eight <= 252) out.Char(kPunctuation[eight - 232]);
    else if (eight == 253) return GeneralMode::kNumeric;
    return GeneralMode::kIso646;
}

// General-purpose compaction until the bits are exhausted.
void GeneralPurpose(DataArea& area, FieldWriter& out, GeneralMode mode) {
    while (!area.exhausted && !out.output.overflow) {
        switch (mode) {
            case GeneralMode::kNumeric: mode = NumericStep(area, out); break;
            case GeneralMode::kAlphanumeric: mode = AlphanumericStep(area, out); break;
            case GeneralMode::kIso646: mode = Iso646Step(area, out); break;
        }
    }
}

// Method "10": AI 11 or 17 with a packed date, or AI 10 alone. After a date
// the lot number (AI 10) follows unless the field goes on with FNC1; the
// nine bits of value 15 mark a date with nothing after it.
void DateMethod(DataArea& area, FieldWriter& out) {
    const uint32_t head = ReadBits(area, 0, 2);
    if (head == 3) {
        out.Text("10");
        GeneralPurpose(area, out, GeneralMode::kNumeric);
        return;
    }
    const int date = static_cast<int>(ReadBits(area, head, 14));
    out.Text(ReadBits(area, 0, 1) ? "17" : "11");
    FormatDate(out.output, date);
    const int position = area.bitPosition;
    const bool exhausted = area.exhausted;
    if (ReadBits(area, 0, 9) != 15) {
        area.bitPosition = position;
        area.exhausted = exhausted;
    }
    const int lotStart = out.output.length;
    GeneralPurpose(area, out, GeneralMode::kNumeric);
    if (out.output.length > lotStart && out.output.data[lotStart] != kFnc1Marker) out.output.Insert(lotStart, "10");
}

// Method "11": AI 90 with its compacted leading digits and letter; the
// announced AI 21 or 8004 follows the AI 90 data.
void Ai90Method(DataArea& area, FieldWriter& out) {
    out.Text("90");
    enum { kAlphanumericStart, kNumericStart, kLetters } start = kAlphanumericStart;
    if (ReadBits(area, 0, 1)) start = ReadBits(area, 0, 1) ? kLetters : kNumericStart;
    if (ReadBits(area, 0, 1)) out.pendingAi = ReadBits(area, 0, 1) ? "8004" : "21";
    const int value = static_cast<int>(ReadBits(area, 0, 5));
    if (value < 31) {
        if (value > 0) out.output.AppendNumber(value);
        out.Char("BDHIJKLNPQRSTVWZ"[ReadBits(area, 0, 4)]);
    } else {
        const int number = static_cast<int>(ReadBits(area, 0, 10));
        if (number > 0) out.output.AppendNumber(number);
        const int letter = static_cast<int>(ReadBits(area, 0, 5));
        if (letter < 26) out.Char(static_cast<char>('A' + letter));
    }
    if (start == kLetters) {
        // Letters and digits in five or six bits, up to the end of the field.
        while (!area.exhausted && !out.output.overflow) {
            const int letter = static_cast<int>(ReadBits(area, 0, 5));
            if (area.exhausted || letter == 31) break;
            if (letter < 26) {
                out.Char(static_cast<char>('A' + letter));
                continue;
            }
            const int wide = static_cast<int>(ReadBits(area, static_cast<uint32_t>(letter), 1));
            if (area.exhausted || wide > 61) break;
            out.Char(static_cast<char>('0' + wide - 52));
        }
        if (!area.exhausted) out.Fnc1();
    }
    GeneralPurpose(area, out, start == kAlphanumericStart ? GeneralMode::kAlphanumeric : GeneralMode::kNumeric);
}

}  // namespace

void TextOutput::Append(char c) {
    if (length + 1 >= capacity) {
        overflow = true;
        return;
    }
    data[length++] = c;
}

void TextOutput::Append(const char* text) {
    for (; *text != '\0'; ++text) Append(*text);
}

void TextOutput::AppendNumber(int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    Append(digits);
}

void TextOutput::Insert(int position, const char* text) {
    const int count = static_cast<int>(std::strlen(text));
    if (length + count + 1 > capacity) {
        overflow = true;
        return;
    }
    std::memmove(data + position + count, data + position, static_cast<size_t>(length - position));
    std::memcpy(data + position, text, static_cast<size_t>(count));
    length += count;
}

void TextOutput::Close() {
    if (capacity > 0) data[length < capacity ? length : capacity - 1] = '\0';
}

uint32_t ReadBits(DataArea& area, uint32_t value, int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t bit = 0;
        if (area.bitPosition < area.bitLength) {
            bit = (area.bytes[area.bitPosition / 8] >> (7 - area.bitPosition % 8)) & 1u;
            ++area.bitPosition;
        } else {
            area.exhausted = true;
        }
        value = (value << 1) | bit;
    }
    return value;
}

void FormatDate(TextOutput& output, int value) {
    const int parts[3] = {value / 384, (value % 384) / 32 + 1, value % 32};
    for (const int part : parts) {
        output.Append(static_cast<char>('0' + part / 10 % 10));
        output.Append(static_cast<char>('0' + part % 10));
    }
}

bool DecodeDataField(DataArea& area, TextOutput& output) {
    if (!area.linkageFlag && !area.bitMode) {
        for (int i = 0; i < area.byteLength; ++i) output.Append(static_cast<char>(area.bytes[i]));
    } else {
        area.bitPosition = 0;
        area.exhausted = false;
        FieldWriter out{output};
        if (ReadBits(area, 0, 1) == 0) GeneralPurpose(area, out, GeneralMode::kNumeric);
        else if (ReadBits(area, 0, 1) == 0) DateMethod(area, out);
        else Ai90Method(area, out);
        // An FNC1 that separates nothing is an artefact of the compaction.
        if (output.length > 0 && output.data[output.length - 1] == kFnc1Marker) --output.length;
    }
    output.Close();
    return !output.overflow;
}

}  // namespace symdec::pdf417family

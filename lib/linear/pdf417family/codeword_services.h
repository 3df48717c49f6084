// Codeword services of the PDF417 family, shared by the PDF417 decoder and
// the composite component decoder of the linear family: base-900 conversion,
// the Text, Numeric and Byte compaction runs, the composite's codeword
// interpretation, and the decoding of a composite data field into GS1
// element strings.
//
// Every service works on a caller-supplied DataArea; nothing is kept between
// calls outside it, so areas of different decoders are independent.
#pragma once

#include <array>
#include <cstdint>

namespace symdec::pdf417family {

// A PDF417 symbol has fewer than 928 codewords (rows x columns <= 927).
inline constexpr int kMaxCodewords = 928;
inline constexpr int kByteCapacity = 6000;
// Decimal digits of a base-900 number of up to 15 codewords, with room to spare.
inline constexpr int kBase900Digits = 46;
inline constexpr int kMaxBase900Group = 15;
// The function character of a GS1 element string in decoded output.
inline constexpr char kFnc1Marker = 0x0F;

struct DataArea {
    // codewords[0] is the length descriptor, data from index 1.
    std::array<int32_t, kMaxCodewords> codewords{};
    // Interpreted bytes, closed by a 0 byte.
    std::array<uint8_t, kByteCapacity + 1> bytes{};
    int byteLength = 0;
    int bitLength = 0;
    int bitPosition = 0;
    bool exhausted = false;  // a read went past bitLength
    bool overflow = false;   // an append found the byte buffer full
    bool bitMode = false;    // the composite uses base-928 bit compaction
    bool linkageFlag = false;  // codeword 920 was seen

    void ClearBytes();
    void AppendByte(int value);
    void AppendText(const char* text);
};

// Characters written by the data field decoder, never beyond `capacity`
// (room for the closing 0 byte included).
struct TextOutput {
    char* data = nullptr;
    int capacity = 0;
    int length = 0;
    bool overflow = false;

    void Append(char c);
    void Append(const char* text);
    void AppendNumber(int value);  // decimal, without leading zeros
    void Insert(int position, const char* text);
    void Close();                  // writes the closing 0 byte
};

// Converts `count` (at most 15) base-900 codewords, most significant first,
// into decimal digits, least significant first. Returns the digit count from
// the most significant non-zero digit, or -1 when no digit above the units
// is non-zero (a value below 10, whose digits carry nothing after a leading 1).
int Base900ToDecimal(const int32_t* codewords, int count, uint8_t digits[kBase900Digits]);

// Byte compaction run from `position` up to the first codeword of 900 or more
// (or `end`): groups of five codewords give six bytes. In six-byte mode
// (latch 924) every complete group is converted; otherwise (latch 901) a final
// group, or a group directly followed by a mode codeword or the end, gives one
// byte per codeword. `position` ends on the codeword that stopped the run.
void ByteCompaction(DataArea& area, int& position, int end, bool sixByteMode);

// Text compaction run from `position` (sub-mode Alpha): two values per
// codeword below 900; a 913 that is not the last codeword appends the next
// codeword's low 8 bits. Stops at any other codeword of 900 or more, or `end`.
void TextCompaction(DataArea& area, int& position, int end);

// Numeric compaction run from `position`: groups of up to 15 codewords whose
// value must begin with the digit 1, which is dropped; after a short group,
// pairs (913, c) append the byte c. A group that does not convert gives no
// output. Stops at a mode codeword or `end`; returns false when a group did
// not convert.
bool NumericCompaction(DataArea& area, int& position, int end);

// `value` shifted left by n bits with the next n bits of the byte buffer
// appended, most significant first; bits past bitLength read as 0 and set
// `exhausted`.
uint32_t ReadBits(DataArea& area, uint32_t value, int n);

// Appends YYMMDD of a packed date (year * 384 + (month - 1) * 32 + day).
void FormatDate(TextOutput& output, int value);

// The composite's codeword interpretation of codewords 1 .. count - 1 into
// the byte buffer: in bit mode by base-928 bit compaction, otherwise in the
// PDF417 compaction modes starting in Text. Returns false on an unsupported mode codeword or a value that no
// rule covers (which appends "?").
bool InterpretComposite(DataArea& area, int count);

// Decodes the byte buffer into `output`: unchanged without linkage flag and
// bit mode, otherwise as a composite data field into GS1 element strings with
// FNC1 written as kFnc1Marker. Returns false when the output did not fit.
bool DecodeDataField(DataArea& area, TextOutput& output);

}  // namespace symdec::pdf417family

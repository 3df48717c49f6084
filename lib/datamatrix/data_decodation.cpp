/*
 * Turns a symbol's data codewords into text that starts with a three-byte symbology identifier.
 * StartSequence first handles the codewords that only count at d[0]: reader programming, the two
 * macro headers and structured append. A mode loop then runs, in which each decoding method reads
 * codewords from the shared position pos_ and returns the mode to continue in; Stop ends the loop.
 * All output goes through Put and PutText, which refuse bytes once the fixed buffer would leave no
 * room for the NUL, so any text already written is kept. FNC1 and ECI codewords change the
 * modifier digit in place at text[2].
 */
#include "datamatrix/data_decodation.h"

#include <cstring>

namespace symdec::dm {
namespace {

enum class Mode { Stop, Ascii, C40, Base256, Edifact, Text, X12 };

constexpr uint8_t kPad = 129;
constexpr uint8_t kLatchC40 = 230;
constexpr uint8_t kLatchBase256 = 231;
constexpr uint8_t kFnc1 = 232;
constexpr uint8_t kStructuredAppend = 233;
constexpr uint8_t kReaderProgramming = 234;
constexpr uint8_t kUpperShift = 235;
constexpr uint8_t kMacro05 = 236;
constexpr uint8_t kMacro06 = 237;
constexpr uint8_t kLatchX12 = 238;
constexpr uint8_t kLatchText = 239;
constexpr uint8_t kLatchEdifact = 240;
constexpr uint8_t kEci = 241;
constexpr uint8_t kUnlatch = 254;
constexpr char kGroupSeparator = 0x1D;
constexpr int kMaxEciDesignator = 999999;

constexpr char kC40Basic[] = "*** 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kTextBasic[] = "*** 0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kShift2[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_";
constexpr char kX12[] = "\r*> 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kShift2Fnc1 = 27;
constexpr int kShift2UpperShift = 30;

class DataDecoder {
public:
    DataDecoder(const uint8_t* codewords, int count, DecodedData& out) : d_(codewords), n_(count), out_(out) {}

    void Run() {
        // The identifier is written first so that SetModifier can later overwrite its third byte;
        // the modifier starts as '1'.
        std::memcpy(out_.text.data(), "]d1", kIdentifierLength);
        out_.length = kIdentifierLength;
        out_.readerProgramming = 0;
        out_.saCount = out_.saPosition = out_.saFileId1 = out_.saFileId2 = -1;

        const char* trailer = StartSequence();
        // A negative position, which comes from structured append with fewer than four codewords,
        // skips decoding, but the text is still terminated.
        Mode mode = pos_ < 0 ? Mode::Stop : Mode::Ascii;
        while (mode != Mode::Stop && pos_ < n_) mode = DecodeMode(mode);
        // The macro trailer is appended even when decoding stopped early; PutText drops it if it
        // does not fit.
        if (trailer != nullptr) PutText(trailer);
        // Put and PutText keep length below the capacity, so this index is always inside the
        // buffer.
        out_.text[static_cast<size_t>(out_.length)] = '\0';
    }

private:
    // Handles the codewords that are meaningful only at d[0]; sets the
    // position where decoding starts (negative: nothing to decode) and
    // returns the macro trailer, if any.
    const char* StartSequence() {
        pos_ = 0;
        if (n_ < 1) return nullptr;
        switch (d_[0]) {
            case kReaderProgramming:
                out_.readerProgramming = 1;
                pos_ = 1;
                return nullptr;
            case kMacro05:
            case kMacro06:
                PutText(d_[0] == kMacro05 ? "[)>\x1e" "05\x1d" : "[)>\x1e" "06\x1d");
                pos_ = 1;
                return "\x1e\x04";
            case kStructuredAppend:
                if (n_ < 4) {
                    pos_ = -1;
                    return nullptr;
                }
                structuredAppend_ = true;
                // Example: d[1] = 0x21 gives saCount 17 - 1 = 16 and saPosition 2 + 1 = 3.
                out_.saCount = 17 - (d_[1] & 15);
                out_.saPosition = (d_[1] >> 4) + 1;
                out_.saFileId1 = d_[2];
                out_.saFileId2 = d_[3];
                pos_ = 4;
                return nullptr;
            default:
                return nullptr;
        }
    }

    Mode DecodeMode(Mode mode) {
        switch (mode) {
            case Mode::Ascii: return DecodeAscii();
            case Mode::C40:
            case Mode::Text:
            case Mode::X12: return DecodeTriples(mode);
            case Mode::Edifact: return DecodeEdifact();
            case Mode::Base256: return DecodeBase256();
            case Mode::Stop: break;
        }
        return Mode::Stop;
    }

    // Appends one byte, keeping room for the NUL; false when the buffer is full.
    bool Put(int byte) {
        // With length 3198, the check 3199 < 3200 passes and the byte goes to text[3198];
        // text[3199] stays free for the NUL.
        if (out_.length + 1 >= kSymbolTextCapacity) return false;
        out_.text[static_cast<size_t>(out_.length++)] = static_cast<char>(byte);
        return true;
    }

    // Appends a whole unit (an ECI escape, a digit pair, a macro header or
    // trailer) or nothing of it.
    bool PutText(const char* text) {
        const size_t length = std::strlen(text);
        if (static_cast<size_t>(out_.length) + length >= kSymbolTextCapacity) return false;
        std::memcpy(out_.text.data() + out_.length, text, length);
        out_.length += static_cast<int>(length);
        return true;
    }

    void SetModifier(char modifier) { out_.text[2] = modifier; }

    Mode DecodeAscii() {
        const int c = d_[pos_++];
        // p is read only by the FNC1 position checks below.
        const int p = pos_;  // 1-based position of c
        // Codewords 1 .. 128 give bytes 0 .. 127.
        if (c >= 1 && c <= 128) return Put(c - 1) ? Mode::Ascii : Mode::Stop;
        if (c == kPad) return Mode::Stop;
        if (c >= 130 && c <= 229) {
            // Codewords 130 .. 229 give the digit pairs "00" .. "99". Example: 172 - 130 = 42
            // gives "42".
            const char digits[3] = {static_cast<char>('0' + (c - 130) / 10), static_cast<char>('0' + (c - 130) % 10),
                                    '\0'};
            return PutText(digits) ? Mode::Ascii : Mode::Stop;
        }
        switch (c) {
            case kLatchC40: return Mode::C40;
            case kLatchBase256: return Mode::Base256;
            case kLatchX12: return Mode::X12;
            case kLatchText: return Mode::Text;
            case kLatchEdifact: return Mode::Edifact;
            case kFnc1:
                // FNC1 in the first data position sets modifier 2, and in the second sets modifier
                // 3. With structured append those positions come after the four header codewords.
                // Anywhere else, FNC1 becomes a group separator.
                if (p == (structuredAppend_ ? 5 : 1)) {
                    SetModifier('2');
                    return Mode::Ascii;
                }
                if (p == (structuredAppend_ ? 6 : 2)) {
                    SetModifier('3');
                    return Mode::Ascii;
                }
                return Put(kGroupSeparator) ? Mode::Ascii : Mode::Stop;
            case kUpperShift: {
                // The shifted codeword is consumed here. Codewords 1 .. 128 become bytes 128 ..
                // 255; for example, 66 becomes 193.
                if (pos_ >= n_ || d_[pos_] > 128) return Mode::Stop;
                return Put(d_[pos_++] + 127) ? Mode::Ascii : Mode::Stop;
            }
            case kEci: return DecodeEci();
            default: return Mode::Stop;  // 0, misplaced start codewords, 242 .. 255
        }
    }

    Mode DecodeEci() {
        int designator = 0;
        if (pos_ >= n_) return Mode::Stop;
        const int c1 = d_[pos_];
        if (c1 == 0) return Mode::Stop;
        // One byte 1 .. 127 gives designators 0 .. 126. Two bytes start at 127: c1 = 128 and c2 =
        // 1 give 0 * 254 + 0 + 127. Three bytes, with c1 192 .. 207, start at 16383.
        if (c1 < 128) {
            designator = c1 - 1;
            pos_ += 1;
        } else if (c1 < 192) {
            if (pos_ + 1 >= n_ || !IsEciByte(d_[pos_ + 1])) return Mode::Stop;
            designator = (c1 - 128) * 254 + (d_[pos_ + 1] - 1) + 127;
            pos_ += 2;
        } else if (c1 <= 207) {
            if (pos_ + 2 >= n_ || !IsEciByte(d_[pos_ + 1]) || !IsEciByte(d_[pos_ + 2])) return Mode::Stop;
            designator = (c1 - 192) * 64516 + (d_[pos_ + 1] - 1) * 254 + (d_[pos_ + 2] - 1) + 16383;
            pos_ += 3;
        } else {
            return Mode::Stop;
        }
        if (designator > kMaxEciDesignator) return Mode::Stop;
        char digits[8];
        digits[0] = '\\';
        // Writes the designator as six zero-padded digits after a backslash. Example: designator
        // 26 gives "\000026".
        for (int i = 6; i >= 1; --i) {
            digits[i] = static_cast<char>('0' + designator % 10);
            designator /= 10;
        }
        digits[7] = '\0';
        // Raises modifier 1, 2 or 3 to 4, 5 or 6. The '< 4' test keeps a second ECI from raising
        // it again.
        if (out_.text[2] < '4') SetModifier(static_cast<char>(out_.text[2] + 3));
        return PutText(digits) ? Mode::Ascii : Mode::Stop;
    }

    static bool IsEciByte(int c) { return c >= 1 && c <= 254; }

    // C40, Text and X12: two codewords carry three values 0 .. 39.
    Mode DecodeTriples(Mode mode) {
        // Shift and upper-shift state are declared outside the loop, so a shift in the last value
        // of one pair applies to the first value of the next pair.
        int shift = 0;  // 0 basic set, 1 .. 3 shift sets
        bool upperShift = false;
        while (true) {
            // With fewer than two codewords left, the mode falls back to ASCII, which reads a lone
            // final codeword.
            if (n_ - pos_ < 2) return Mode::Ascii;
            if (d_[pos_] == kUnlatch) {
                ++pos_;
                return Mode::Ascii;
            }
            // Example: the pair (1, 1) packs to 256, giving the values 0, 6 and 16.
            const int packed = 256 * d_[pos_] + d_[pos_ + 1] - 1;
            pos_ += 2;
            const int values[3] = {packed / 1600, packed / 40 % 40, packed % 40};
            for (int value : values) {
                // Codeword pairs above 253, 255 - 1 give a first value of 40.
                if (value >= 40) return Mode::Stop;
                // byte stays -1 for values that only set a shift, and those values output nothing.
                int byte = -1;
                if (mode == Mode::X12) {
                    byte = static_cast<unsigned char>(kX12[value]);
                } else if (!TripleCharacter(mode, value, shift, upperShift, byte)) {
                    return Mode::Stop;
                }
                if (byte < 0) continue;
                // Upper shift adds 128 to the next character actually produced, then clears.
                if (upperShift) {
                    byte += 128;
                    upperShift = false;
                }
                if (!Put(byte)) return Mode::Stop;
            }
        }
    }

    // One C40 or Text value in the current shift state: sets byte (or -1 for
    // none); false for a value that has no meaning.
    static bool TripleCharacter(Mode mode, int value, int& shift, bool& upperShift, int& byte) {
        const int set = shift;
        // A shift lasts for exactly one value, so it is read and then reset before that value is
        // used.
        shift = 0;
        byte = -1;
        switch (set) {
            case 0:
                // In the basic set, values 0 .. 2 select shift sets 1 .. 3 for the next value.
                if (value < 3) {
                    shift = value + 1;
                } else {
                    byte = static_cast<unsigned char>((mode == Mode::C40 ? kC40Basic : kTextBasic)[value]);
                }
                return true;
            case 1:
                // Shift set 1 gives the control bytes 0 .. 31; higher values stop decoding.
                if (value >= 32) return false;
                byte = value;
                return true;
            case 2:
                if (value < kShift2Fnc1) {
                    byte = static_cast<unsigned char>(kShift2[value]);
                } else if (value == kShift2Fnc1) {
                    byte = kGroupSeparator;
                } else if (value == kShift2UpperShift) {
                    upperShift = true;
                } else {
                    byte = '*';
                }
                return true;
            default:
                if (value == 0) {
                    byte = '`';
                } else if (value <= 26) {
                    // The case is swapped against the basic set: value 1 gives 'a' in C40 and 'A'
                    // in Text.
                    byte = (mode == Mode::C40 ? 'a' : 'A') + value - 1;
                } else if (value <= 31) {
                    byte = '{' + value - 27;  // { | } ~ DEL
                } else {
                    byte = 0;
                }
                return true;
        }
    }

    // EDIFACT: three codewords carry four six-bit values.
    Mode DecodeEdifact() {
        // Where to resume after an unlatch found at value i, since the remaining bits of the
        // triple are dropped. For i = 0, decoding resumes at start + 1, for i = 1 at start + 2,
        // and otherwise at start + 3.
        static constexpr int kResumeAfterUnlatch[4] = {1, 2, 3, 3};
        while (true) {
            // With fewer than three codewords left, the mode returns to ASCII without an unlatch.
            if (n_ - pos_ < 3) return Mode::Ascii;
            const int start = pos_;
            const unsigned bits = static_cast<unsigned>(d_[pos_] << 16 | d_[pos_ + 1] << 8 | d_[pos_ + 2]);
            pos_ += 3;
            for (int i = 0; i < 4; ++i) {
                // Value i occupies bits 18 - 6i .. 23 - 6i of the 24-bit group.
                const int value = static_cast<int>(bits >> (18 - 6 * i)) & 63;
                if (value == 31) {
                    pos_ = start + kResumeAfterUnlatch[i];
                    return Mode::Ascii;
                }
                // Values 0 .. 31 map to bytes 64 .. 95, so 1 gives 'A'; values 32 .. 63 stay as
                // they are.
                if (!Put(value < 32 ? value + 64 : value)) return Mode::Stop;
            }
        }
    }

    // Base 256 codewords are randomised by their 1-based symbol position.
    int Unrandomised(int index) const {
        const int position = index + 1;
        // Example: index 0 is position 1, which gives 149 % 255 + 1 = 150, so codeword 150
        // unrandomises to 0. The + 256 keeps the modulo non-negative.
        return (d_[index] - ((149 * position) % 255 + 1) + 256) % 256;
    }

    Mode DecodeBase256() {
        if (pos_ >= n_) return Mode::Ascii;
        const int first = Unrandomised(pos_++);
        int length;
        // A first byte of 0 means the field runs to the end of the codewords.
        if (first == 0) {
            length = n_ - pos_;
        } else if (first <= 249) {
            length = first;
        } else {
            if (pos_ >= n_) return Mode::Stop;
            // Example: a first byte of 250 followed by 10 gives a length of 250 * 1 + 10 = 260.
            length = 250 * (first - 249) + Unrandomised(pos_++);
        }
        // A length that reaches past the codewords is cut to those left.
        if (length > n_ - pos_) length = n_ - pos_;
        for (int i = 0; i < length; ++i) {
            if (!Put(Unrandomised(pos_++))) return Mode::Stop;
        }
        return Mode::Ascii;
    }

    const uint8_t* d_;
    int n_;
    DecodedData& out_;
    int pos_ = 0;
    bool structuredAppend_ = false;
};

}  // namespace

void DecodeDataCodewords(const uint8_t* codewords, int count, DecodedData& out) {
    DataDecoder(codewords, count, out).Run();
}

}  // namespace symdec::dm

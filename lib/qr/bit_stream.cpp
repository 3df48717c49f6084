#include "qr/bit_stream.h"

#include "qr/kanji_table.h"

namespace symdec::qr {
namespace {

constexpr char kAlphanumeric[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
constexpr int kAlphanumericCount = 45;

enum class Mode { Numeric, Alphanumeric, Byte, Kanji };

constexpr int kDataFailed = 5;
constexpr int kStructuredAppend = 10;

// Bits beyond the stream read as 0; callers test the position.
class BitReader {
public:
    BitReader(const uint8_t* words, int wordCount) : words_(words), bitCount_(8 * wordCount) {}

    unsigned Read(int width) {
        unsigned value = 0;
        for (int i = 0; i < width; ++i, ++position_) {
            const unsigned bit =
                position_ < bitCount_ ? (words_[position_ >> 3] >> (7 - (position_ & 7))) & 1u : 0u;
            value = value << 1 | bit;
        }
        return value;
    }
    unsigned Peek(int width) const {
        BitReader copy = *this;
        return copy.Read(width);
    }
    int position() const { return position_; }
    int bitCount() const { return bitCount_; }
    bool Fits(int width) const { return position_ + width <= bitCount_; }

private:
    const uint8_t* words_;
    int bitCount_;
    int position_ = 0;
};

class StreamDecoder {
public:
    explicit StreamDecoder(QrWorkspace& ws) : ws_(ws), bits_(ws.dataWords.data(), ws.dataWordCount) {
        ws_.text[0] = ']';
        ws_.text[1] = 'Q';
        ws_.text[2] = '1';
        ws_.textLength = kIdentifierUnits;
    }

    int Run() {
        const int result = ws_.micro ? RunMicro() : RunQr();
        ws_.text[static_cast<size_t>(ws_.textLength)] = 0;
        return result;
    }

private:
    int RunQr() {
        const int range = ws_.version <= 9 ? 0 : ws_.version <= 26 ? 1 : 2;
        for (int segments = 0;; ++segments) {
            if (bits_.position() > bits_.bitCount()) return kDataFailed;
            if (bits_.bitCount() - bits_.position() < 4) return 0;
            if (eciPending_ && (!ReadEci() || bits_.position() > bits_.bitCount())) return kDataFailed;
            const unsigned mode = bits_.Read(4);
            if (mode == 0) return 0;
            if (segments == kMaxSegments) return kDataFailed;
            int result = 0;
            switch (mode) {
                case 0x1: result = Segment(Mode::Numeric, kQrCountBits[0][range]); break;
                case 0x2: result = Segment(Mode::Alphanumeric, kQrCountBits[1][range]); break;
                case 0x4: result = Segment(Mode::Byte, kQrCountBits[2][range]); break;
                case 0x8: result = Segment(Mode::Kanji, kQrCountBits[3][range]); break;
                case 0x3: return kStructuredAppend;
                case 0x5: SetModifier('3' + (Modifier() - 1) % 2); break;
                case 0x9:
                    if (!bits_.Fits(8)) return kDataFailed;
                    bits_.Read(8);  // application indicator
                    SetModifier('5' + (Modifier() - 1) % 2);
                    break;
                case 0x7:
                case 0xE:
                    eci_ = eciPending_ = true;
                    break;
                case 0xF: eci_ = false; break;
                default: return kDataFailed;
            }
            if (result != 0) return result;
        }
    }

    // Micro QR: mode indicators of 0..3 bits and terminators of 3..9 zero bits
    // for M1..M4; the data ends where neither fits into the capacity.
    int RunMicro() {
        const int v = ws_.version;
        const int modeBits = v - 1;
        const int terminatorBits = 2 * v + 1;
        const int capacity = ws_.dataBits;
        for (int segments = 0;; ++segments) {
            const int at = bits_.position();
            if (at + modeBits >= capacity || at + terminatorBits >= capacity || bits_.Peek(terminatorBits) == 0) return 0;
            if (segments == kMaxSegments) return kDataFailed;
            const unsigned mode = bits_.Read(modeBits);
            // Alphanumeric from M2 on, byte and Kanji from M3 on; values above
            // 3 (M4 only) name no mode.
            if (mode > 3 || (mode == 1 && v < 2) || (mode >= 2 && v < 3)) return kDataFailed;
            const int result = Segment(static_cast<Mode>(mode), kMicroCountBits[mode][v - 1]);
            if (result != 0) return result;
        }
    }

    static constexpr int kQrCountBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};
    static constexpr int kMicroCountBits[4][4] = {{3, 4, 5, 6}, {0, 3, 4, 5}, {0, 0, 4, 5}, {0, 0, 3, 4}};

    int Modifier() const { return ws_.text[2] - '0'; }
    void SetModifier(int digit) { ws_.text[2] = static_cast<uint16_t>(digit); }

    bool Append(unsigned unit) {
        if (ws_.textLength + 1 >= kMaxTextUnits) return false;
        ws_.text[static_cast<size_t>(ws_.textLength++)] = static_cast<uint16_t>(unit);
        return true;
    }

    // ECI designator of 1, 2 or 3 bytes (leading bits 0, 10, 110), written
    // as a backslash and six decimal digits; the modifier becomes even.
    bool ReadEci() {
        eciPending_ = false;
        unsigned value = 0;
        if (bits_.Peek(1) == 0) {
            value = bits_.Read(8);
        } else if (bits_.Peek(2) == 2) {
            value = bits_.Read(16) & 0x3FFFu;
        } else if (bits_.Peek(3) == 6) {
            value = bits_.Read(24) & 0x1FFFFFu;
        }
        if (Modifier() % 2 == 1) SetModifier('0' + Modifier() + 1);
        if (!Append('\\')) return false;
        value %= 1000000;
        for (unsigned divisor = 100000; divisor > 0; divisor /= 10) {
            if (!Append('0' + value / divisor % 10)) return false;
        }
        return true;
    }

    int Segment(Mode mode, int countBits) {
        if (!bits_.Fits(countBits)) return kDataFailed;
        const int count = static_cast<int>(bits_.Read(countBits));
        if (ws_.textLength + count >= kMaxTextUnits) return kDataFailed;
        if (!bits_.Fits(SegmentBits(mode, count))) return kDataFailed;
        switch (mode) {
            case Mode::Numeric: return Numeric(count);
            case Mode::Alphanumeric: return Alphanumeric(count);
            case Mode::Byte: return Bytes(count);
            case Mode::Kanji: return Kanji(count);
        }
        return kDataFailed;
    }

    static int SegmentBits(Mode mode, int count) {
        switch (mode) {
            case Mode::Numeric: return 10 * (count / 3) + (count % 3 == 2 ? 7 : count % 3 == 1 ? 4 : 0);
            case Mode::Alphanumeric: return 11 * (count / 2) + 6 * (count % 2);
            case Mode::Byte: return 8 * count;
            case Mode::Kanji: return 13 * count;
        }
        return 0;
    }

    // Groups of three digits in 10 bits, a last pair in 7 and a last digit
    // in 4; the digits are those of the value as computed, without a range
    // check (a value above the group's range yields characters after '9').
    int Numeric(int count) {
        for (int left = count; left > 0; left -= 3) {
            bool ok = true;
            if (left >= 3) {
                const unsigned v = bits_.Read(10);
                ok = Append('0' + v / 100) && Append('0' + v / 10 % 10) && Append('0' + v % 10);
            } else if (left == 2) {
                const unsigned v = bits_.Read(7);
                ok = Append('0' + v / 10) && Append('0' + v % 10);
            } else {
                ok = Append('0' + bits_.Read(4));
            }
            if (!ok) return kDataFailed;
        }
        return 0;
    }

    // A value that names no character of the 45-character alphabet makes
    // the stream uninterpretable.
    int Alphanumeric(int count) {
        const int start = ws_.textLength;
        for (int left = count; left > 0; left -= 2) {
            const bool pair = left >= 2;
            const unsigned value = bits_.Read(pair ? 11 : 6);
            const unsigned first = pair ? value / kAlphanumericCount : value;
            if (first >= kAlphanumericCount) return kDataFailed;
            if (!Append(static_cast<unsigned char>(kAlphanumeric[first]))) return kDataFailed;
            if (pair && !Append(static_cast<unsigned char>(kAlphanumeric[value % kAlphanumericCount]))) {
                return kDataFailed;
            }
        }
        if (Modifier() == 3 || Modifier() == 4) ResolvePercentSigns(start);
        return 0;
    }

    // With FNC1 in first position a single '%' of an alphanumeric segment
    // stands for the GS1 field separator (GS, 0x1D) and "%%" for one '%';
    // without the separator the end of a variable-length field would be lost.
    void ResolvePercentSigns(int start) {
        constexpr uint16_t kGroupSeparator = 0x1D;
        int write = start;
        for (int read = start; read < ws_.textLength; ++read) {
            uint16_t unit = ws_.text[static_cast<size_t>(read)];
            if (unit == '%') {
                const bool pair = read + 1 < ws_.textLength && ws_.text[static_cast<size_t>(read + 1)] == '%';
                if (pair) {
                    ++read;
                } else {
                    unit = kGroupSeparator;
                }
            }
            ws_.text[static_cast<size_t>(write++)] = unit;
        }
        ws_.textLength = write;
    }

    // Each byte becomes one unit. Under an ECI a doubled backslash stands for
    // one; a single backslash is taken as itself and ends the ECI escaping.
    int Bytes(int count) {
        for (int i = 0; i < count; ++i) {
            const unsigned byte = bits_.Read(8);
            if (eci_ && byte == 0x5C) {
                if (i + 1 < count && bits_.Peek(8) == 0x5C) {
                    bits_.Read(8);
                    ++i;
                } else {
                    eci_ = false;
                }
            }
            if (!Append(byte)) return kDataFailed;
        }
        return 0;
    }

    // 13-bit values to Shift JIS: w = (v div 0xC0) * 256 + v mod 0xC0, plus
    // 0x8140 below 0x1EBD and 0xC140 from there on.
    int Kanji(int count) {
        for (int i = 0; i < count; ++i) {
            const unsigned value = bits_.Read(13);
            const unsigned w = (value / 0xC0) * 256 + value % 0xC0;
            const unsigned shiftJis = w < 0x1EBD ? w + 0x8140 : w + 0xC140;
            if (!Append(ShiftJisToUnicode(shiftJis))) return kDataFailed;
        }
        return 0;
    }

    QrWorkspace& ws_;
    BitReader bits_;
    bool eci_ = false;
    bool eciPending_ = false;
};

}  // namespace

int DecodeBitStream(QrWorkspace& workspace) { return StreamDecoder(workspace).Run(); }

}  // namespace symdec::qr

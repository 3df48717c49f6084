#include "aztec/high_level_decoder.h"

#include <cstring>

namespace symdec::aztec {
namespace {

enum Mode { kUpper, kLower, kMixed, kPunct, kDigit };

// Character tables; entries named CTRL_ are control functions, identified by
// their code values below and never output. Punct 0 (FLG) is empty.
constexpr const char* kUpperTable[32] = {
    "CTRL_PS", " ", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
    "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "CTRL_LL", "CTRL_ML", "CTRL_DL", "CTRL_BS"};
constexpr const char* kLowerTable[32] = {
    "CTRL_PS", " ", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
    "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "CTRL_US", "CTRL_ML", "CTRL_DL", "CTRL_BS"};
constexpr const char* kMixedTable[32] = {
    "CTRL_PS", " ", "\x01", "\x02", "\x03", "\x04", "\x05", "\x06", "\x07", "\x08", "\x09", "\x0A", "\x0B",
    "\x0C", "\x0D", "\x1B", "\x1C", "\x1D", "\x1E", "\x1F", "@", "\\", "^", "_", "`", "|", "~", "\x7F",
    "CTRL_LL", "CTRL_UL", "CTRL_PL", "CTRL_BS"};
constexpr const char* kPunctTable[32] = {
    "", "\r", "\r\n", ". ", ", ", ": ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*",
    "+", ",", "-", ".", "/", ":", ";", "<", "=", ">", "?", "[", "]", "{", "}", "CTRL_UL"};
constexpr const char* kDigitTable[16] = {
    "CTRL_PS", " ", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ",", ".", "CTRL_UL", "CTRL_US"};

constexpr const char* const* kTables[] = {kUpperTable, kLowerTable, kMixedTable, kPunctTable, kDigitTable};

constexpr unsigned kPunctShift = 0;  // every mode but Punct
constexpr unsigned kFlag = 0;        // Punct
constexpr unsigned kBinaryShift = 31;  // Upper, Lower, Mixed
constexpr char kGroupSeparator = 0x1D;

class HighLevelDecoder {
public:
    HighLevelDecoder(AztecBitReader& reader, TextBuffer& text) : reader_(reader), text_(text) {}

    bool Run() {
        if (!text_.Clear()) return false;
        while (!reader_.AtEnd()) {
            if (!Step()) return false;
        }
        return true;
    }

private:
    enum class Action { kOutput, kFlag, kBinaryShift, kLatch, kShift };

    // Decodes one code in the current mode; false when the text could not grow.
    bool Step() {
        const unsigned code = reader_.ReadBits(mode_ == kDigit ? 4 : 5);
        bool ok = true;
        switch (Classify(code)) {
        case Action::kOutput: ok = Output(kTables[mode_][code]); break;
        case Action::kFlag: ok = Flag(); break;
        case Action::kBinaryShift: ok = BinaryShift(); break;
        case Action::kLatch: Latch(code); return true;
        case Action::kShift: Shift(code); return true;
        }
        EndShift();
        return ok;
    }

    Action Classify(unsigned code) const {
        switch (mode_) {
        case kUpper:
        case kLower:
        case kMixed:
            if (code == kPunctShift) return Action::kShift;
            if (code == kBinaryShift) return Action::kBinaryShift;
            if (code == 28 && mode_ == kLower) return Action::kShift;  // Upper Shift
            return code >= 28 ? Action::kLatch : Action::kOutput;
        case kPunct:
            if (code == kFlag) return Action::kFlag;
            return code == 31 ? Action::kLatch : Action::kOutput;
        case kDigit:
            if (code == kPunctShift || code == 15) return Action::kShift;
            return code == 14 ? Action::kLatch : Action::kOutput;
        }
        return Action::kOutput;
    }

    // Latch codes: Upper 28 LL, 29 ML, 30 DL; Lower 29 ML, 30 DL; Mixed 28 LL,
    // 29 UL, 30 PL; Punct 31 UL; Digit 14 UL. A latch also ends a shift.
    void Latch(unsigned code) {
        static constexpr Mode kUpperLatches[] = {kLower, kMixed, kDigit};
        static constexpr Mode kMixedLatches[] = {kLower, kUpper, kPunct};
        switch (mode_) {
        case kUpper: mode_ = kUpperLatches[code - 28]; break;
        case kLower: mode_ = code == 29 ? kMixed : kDigit; break;
        case kMixed: mode_ = kMixedLatches[code - 28]; break;
        case kPunct:
        case kDigit: mode_ = kUpper; break;
        }
        shifted_ = false;
    }

    // Punct Shift (code 0) from any mode but Punct; Upper Shift from Lower
    // (28) and Digit (15). The shifted mode lasts for one code.
    void Shift(unsigned code) {
        if (!shifted_) returnMode_ = mode_;
        mode_ = code == kPunctShift ? kPunct : kUpper;
        shifted_ = true;
    }

    void EndShift() {
        if (!shifted_) return;
        mode_ = returnMode_;
        shifted_ = false;
    }

    bool Output(const char* entry) { return text_.Append(entry, std::strlen(entry)); }

    // FLG(0) is GS; FLG(1..7) announces an ECI of n digits, consumed here.
    bool Flag() {
        const unsigned n = reader_.ReadBits(3);
        if (n == 0) return text_.Append(&kGroupSeparator, 1);
        for (unsigned i = 0; i < n; ++i) reader_.ReadBits(4);
        return true;
    }

    // Binary Shift: a 5-bit length, or 0 and an 11-bit length beyond 31, then
    // that many bytes; it stops at the first byte the data bits do not
    // complete (the 1-bit padding after a final code reads as a Binary Shift).
    bool BinaryShift() {
        unsigned length = reader_.ReadBits(5);
        if (length == 0) length = reader_.ReadBits(11) + 31;
        for (unsigned i = 0; i < length; ++i) {
            const char byte = static_cast<char>(reader_.ReadBits(8));
            if (reader_.LastReadShort()) break;
            if (!text_.Append(&byte, 1)) return false;
        }
        return true;
    }

    AztecBitReader& reader_;
    TextBuffer& text_;
    Mode mode_ = kUpper;
    Mode returnMode_ = kUpper;
    bool shifted_ = false;
};

}  // namespace

bool DecodeHighLevel(AztecBitReader& reader, TextBuffer& text) { return HighLevelDecoder(reader, text).Run(); }

}  // namespace symdec::aztec

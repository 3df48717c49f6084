/*
 * Walks the data codewords after the length descriptor, switching compaction mode on latch
 * codewords and passing each data codeword run to the shared compaction routines. The loop relies
 * on those routines to move position forward.
 */
#include "pdf417/data_interpretation.h"

namespace symdec::pdf417 {
namespace {

enum class Mode { kText, kByte, kSixByte, kNumeric };

constexpr int kByteShift = 913;

}  // namespace

bool InterpretCodewords(DataArea& area, int count) {
    area.ClearBytes();
    area.linkageFlag = false;
    area.bitMode = false;
    if (count > pdf417family::kMaxCodewords) count = pdf417family::kMaxCodewords;
    Mode mode = Mode::kText;
    // Codeword 0 is the length descriptor, so interpretation starts at 1.
    int position = 1;
    while (position < count) {
        const int codeword = area.codewords[position];
        if (codeword == kByteShift) {
            // Position is not advanced here, so Text compaction receives the 913 itself.
            mode = Mode::kText;  // Text mode emits the shifted byte
        } else if (codeword >= 900) {
            switch (codeword) {
                case 900: mode = Mode::kText; break;
                case 901: mode = Mode::kByte; break;
                case 902: mode = Mode::kNumeric; break;
                case 924: mode = Mode::kSixByte; break;
                // Codeword 918 is skipped and the mode is kept.
                case 918: break;
                case 920: area.linkageFlag = true; break;
                // Position already equals count, so the increment is skipped and the loop ends.
                case 928: position = count; continue;  // the control block adds no text
                default: return false;
            }
            ++position;
            continue;
        }
        switch (mode) {
            case Mode::kText: pdf417family::TextCompaction(area, position, count); break;
            case Mode::kByte: pdf417family::ByteCompaction(area, position, count, false); break;
            case Mode::kSixByte: pdf417family::ByteCompaction(area, position, count, true); break;
            case Mode::kNumeric: pdf417family::NumericCompaction(area, position, count); break;
        }
    }
    area.bitLength = 8 * area.byteLength;
    // Succeeds unless a compaction routine flagged an overflow.
    return !area.overflow;
}

int FinishText(DataArea& area, char* text, int capacity) {
    pdf417family::TextOutput output{text, capacity};
    if (!pdf417family::DecodeDataField(area, output)) return -1;
    return output.length;
}

}  // namespace symdec::pdf417

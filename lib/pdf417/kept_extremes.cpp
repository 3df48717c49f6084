/*
 * Caches a run of extremes per pass orientation and scan line for later strategy entries. An
 * offset table, four orientations times the line count, points into a pool of fixed-size blocks.
 * Keep appends a header and the extremes and records the offset, and Find reads them back.
 */
#include "pdf417/kept_extremes.h"

#include <algorithm>
#include <new>

namespace symdec::pdf417 {

bool KeptExtremes::Allocate(int lines) {
    lines_ = std::max(lines, 0);
    offsets_.reset(new (std::nothrow) int[4 * static_cast<size_t>(lines_)]);
    Clear();
    return offsets_ != nullptr;
}

void KeptExtremes::Clear() {
    used_ = 0;
    if (offsets_) std::fill_n(offsets_.get(), 4 * static_cast<size_t>(lines_), -1);
}

int KeptExtremes::Slot(const PassOrientation& pass, int line) const {
    if (!offsets_ || line < 0 || line >= lines_) return -1;
    return (2 * static_cast<int>(pass.transposed) + static_cast<int>(pass.reversed)) * lines_ + line;
}

const Edge* KeptExtremes::Find(const PassOrientation& pass, int line, ExtremeRun& run) const {
    const int slot = Slot(pass, line);
    if (slot < 0 || offsets_[slot] < 0) return nullptr;
    const int offset = offsets_[slot];
    const Edge* header = blocks_[offset / kBlockLength].get() + offset % kBlockLength;
    run = {header->position, header->width, swing_};
    return header + 1;
}

void KeptExtremes::Keep(const PassOrientation& pass, int line, const ExtremeRun& run, const Edge* extremes) {
    const int slot = Slot(pass, line);
    const int length = run.count + 1;
    // A line that is already kept keeps its first run, and a run longer than a block is dropped.
    if (slot < 0 || offsets_[slot] >= 0 || length > kBlockLength) return;
    int offset = used_;
    // A run never straddles blocks: with used_ at 65530 and a length of 10, it starts at 65536, in
    // block 1.
    if (offset % kBlockLength + length > kBlockLength) offset += kBlockLength - offset % kBlockLength;
    const int block = offset / kBlockLength;
    if (block >= kMaxBlocks) return;
    if (!blocks_[block]) blocks_[block].reset(new (std::nothrow) Edge[kBlockLength]);
    if (!blocks_[block]) return;
    Edge* header = blocks_[block].get() + offset % kBlockLength;
    *header = {run.count, run.prefixLow};
    std::copy_n(extremes, run.count, header + 1);
    offsets_[slot] = offset;
    swing_ = run.swing;
    used_ = offset + length;
}

}  // namespace symdec::pdf417

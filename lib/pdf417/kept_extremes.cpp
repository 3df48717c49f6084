#include "pdf417/kept_extremes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace symdec::pdf417 {
namespace {

// The pool grows up to this many extremes; lines beyond it are not kept.
constexpr int kPoolBudget = 1 << 20;

}  // namespace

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
    const Edge& header = pool_[offsets_[slot]];
    run = {header.position, header.width, swing_};
    return &header + 1;
}

bool KeptExtremes::Reserve(int count) {
    if (count > kPoolBudget - used_) return false;
    if (used_ + count <= capacity_) return true;
    const int grown = std::min(std::max(2 * capacity_, used_ + count), kPoolBudget);
    Edge* pool = new (std::nothrow) Edge[static_cast<size_t>(grown)];
    if (pool == nullptr) return false;
    if (used_ > 0) std::memcpy(pool, pool_.get(), static_cast<size_t>(used_) * sizeof(Edge));
    pool_.reset(pool);
    capacity_ = grown;
    return true;
}

void KeptExtremes::Keep(const PassOrientation& pass, int line, const ExtremeRun& run, const Edge* extremes) {
    const int slot = Slot(pass, line);
    if (slot < 0 || offsets_[slot] >= 0 || !Reserve(run.count + 1)) return;
    offsets_[slot] = used_;
    swing_ = run.swing;
    pool_[used_] = {run.count, run.prefixLow};
    std::copy_n(extremes, run.count, pool_.get() + used_ + 1);
    used_ += run.count + 1;
}

}  // namespace symdec::pdf417

// The small-swing extremes of scan lines, kept for the later strategy
// entries of a decode that read the same profiles.
#pragma once

#include <memory>

#include "pdf417/scan_lines.h"

namespace symdec::pdf417 {

class KeptExtremes {
public:
    // Room for the lines (0 .. lines - 1) of the four pass orientations;
    // false when memory ran out.
    bool Allocate(int lines);
    // Forgets every line (a new image).
    void Clear();
    // The extremes kept for a line of a pass, with their run, or null.
    const Edge* Find(const PassOrientation& pass, int line, ExtremeRun& run) const;
    // Keeps a line's extremes, when the room (within a budget) allows.
    void Keep(const PassOrientation& pass, int line, const ExtremeRun& run, const Edge* extremes);

private:
    // The pool grows a block at a time (no copy when it grows); a line's
    // run lies within one block.
    static constexpr int kBlockLength = 1 << 16;
    static constexpr int kMaxBlocks = 16;

    int Slot(const PassOrientation& pass, int line) const;

    std::unique_ptr<int[]> offsets_;  // per pass and line: the run's header in the pool, or -1
    // Per kept line a header {count, prefixLow}, then its extremes.
    std::unique_ptr<Edge[]> blocks_[kMaxBlocks];
    int swing_ = 0;  // of every kept run
    int lines_ = 0;
    int used_ = 0;  // the pool's first free index
};

}  // namespace symdec::pdf417

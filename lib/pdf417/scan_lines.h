// One scan line: its grey profile, its edges, and the start and stop
// patterns matched on them by their edge-to-similar-edge distances.
#pragma once

#include <memory>

#include "pdf417/scan_types.h"

namespace symdec::pdf417 {

// A profile also covers this many samples before and after the line, which
// repeat the line's end samples.
inline constexpr int kProfileMargin = 5;

// Columns of the image read in sweeps over its rows, for the scan lines of
// transposed passes: reading a column pixel by pixel visits a new row, and
// cache line, with every sample. A column read once stays for the rest of
// the decode, since every strategy entry scans the same lines again; when
// the room runs out, the strip starts afresh.
class ColumnStrip {
public:
    static constexpr int kMaxColumns = 120;  // columns of one load

    // Room for kMaxColumns columns of up to `length` samples, for images of
    // up to `capacity` columns; false when memory ran out.
    bool Allocate(int length, int capacity);
    // Forgets every column (a new image) and, when memory allows, makes
    // room for all `columns` columns of the image (within a budget).
    void Clear(int columns);
    // Makes `count` columns (at most kMaxColumns) available over rows
    // from .. from + length - 1, white outside the readable area; reads the
    // ones not held yet in one sweep.
    void Load(const Raster& raster, const int* columns, int count, int from, int length);
    // Samples from .. from + count - 1 of a held column, or null when the
    // column is not held.
    const unsigned char* Samples(int column, int from, int count) const;

private:
    // Forgets every column and starts over rows from .. from + length - 1.
    void Restart(int from, int length);

    std::unique_ptr<unsigned char[]> samples_;
    std::unique_ptr<int[]> slotOf_;  // per column -1 .. capacity: its slot, or -1
    int slotLength_ = 0;
    int slots_ = 0;
    int capacity_ = 0;
    int used_ = 0;
    int from_ = 0;
    int length_ = 0;
};

// The grey profile of scan line `line` into `profile` (LineLength() + 2
// margins samples, room for 2 more; index i is position i - kProfileMargin).
// Smoothing: 1 none, 2 the mean of two neighbours along the line, 3 or more
// a five-point cross (using `scratch`, room for two profiles and 4 more).
// Lines of a forward transposed pass come from `strip` when it holds them.
int ExtractProfile(const PassView& view, int line, int smoothing, int* profile, int* scratch,
                   const ColumnStrip* strip = nullptr);

struct Edge {
    int position;  // profile index of the first sample past the midpoint crossing
    int width;     // to the previous edge
};

// What the edges of a line lack for the same line read backwards.
struct EdgeEnds {
    bool firstIsMirrored = false;  // the first edge follows a dark stretch
    bool lastRising = false;       // a rising transition ends the line...
    Edge last{};                   // ...here, never confirmed by a swing back
};

// The edges of a profile with a swing of more than `swing` grey levels; the
// first edge is always a falling one (the start of a bar). Returns the edge
// count, or 0 when no element is at least 8 samples wide; `ends` receives
// what MirroredEdges needs.
int FindEdges(const int* profile, int length, int swing, Edge* edges, EdgeEnds* ends = nullptr);

// FindEdges on two profiles of the same length, into edges[k], ends[k] and
// counts[k]. Each sample waits for the outcome of the one before it;
// following two lines side by side keeps the processor busy meanwhile.
void FindEdgesOfTwo(const int* const profiles[2], int length, int swing, Edge* const edges[2], EdgeEnds ends[2],
                    int counts[2]);

// The extremes of a profile that a swing back of more than some swing
// confirms, from which the edges at any larger swing follow.
struct ExtremeRun {
    // The first peak, then alternately minima and maxima, the last one
    // still followed at the line's end (grey values in the width field); 1
    // when no fall follows the first peak.
    int count = 0;
    int prefixLow = 0;  // the lowest sample before the first peak's confirmation
    int swing = 0;
};

// The extremes at `swing` of a profile into `extremes` (room for length + 1).
ExtremeRun FindExtremes(const int* profile, int length, int swing, Edge* extremes);

// FindExtremes on two profiles of the same length, side by side.
void FindExtremesOfTwo(const int* const profiles[2], int length, int swing, Edge* const extremes[2],
                       ExtremeRun runs[2]);

// FindEdges at `swing` on a profile whose extremes at a swing no larger are
// given: the same edges, without walking the samples again. Every extreme
// at the larger swing is one at the smaller (the same sample, first
// occurrence on ties): a sample between two extremes of the smaller swing
// lies within its swing of the run it belongs to, so it can neither be the
// highest of a stretch that falls by more than the larger swing on both
// sides nor confirm an extreme that the next extreme of the smaller swing
// would not confirm too. Following the larger swing over the smaller one's
// extremes therefore finds the same extremes, and the crossings between
// them are searched on the profile as before.
int EdgesFromExtremes(const int* profile, const Edge* extremes, const ExtremeRun& run, int swing, Edge* edges,
                      EdgeEnds* ends);

// EdgesFromExtremes on two lines, into edges[k], ends[k] and counts[k]; the
// extremes of both are followed side by side.
void EdgesFromExtremesOfTwo(const int* const profiles[2], const Edge* const extremes[2], const ExtremeRun runs[2],
                            int swing, Edge* const edges[2], EdgeEnds ends[2], int counts[2]);

// The edge positions of a line as found, for MatchPatternAt.
class ForwardEdges {
public:
    explicit ForwardEdges(const Edge* edges) : edges_(edges) {}
    int operator[](int k) const { return edges_[k].position; }

private:
    const Edge* edges_;
};

// The edge positions FindEdges finds on the same profile (of `length`
// samples) read backwards, read in place from its forward edges: mirrored
// positions in reverse order.
// Exact while the noise within a transition stays below the swing; where it
// does not, a transition crosses its midpoint more than once, and the
// crossing kept is the one next to its later extreme in the forward reading
// (a backward reading would keep the other end's): a few samples apart, and
// rarely enough to decide whether any element reaches 8 samples. The pair of
// passes then needs one edge search per line instead of two.
class MirroredEdges {
public:
    // `edges` holds `count` edges and room for one more, where a rising
    // transition that ends the line goes.
    MirroredEdges(Edge* edges, int count, const EdgeEnds& ends, int length);
    // The number of edges, 0 when no element is at least 8 samples wide.
    int count() const { return count_; }
    int operator[](int k) const { return length_ - top_[-k].position; }

private:
    const Edge* top_ = nullptr;  // the forward edge read first
    int count_ = 0;
    int length_ = 0;
};

// Element-pair sums of a pattern's first 17 modules and the quiet-zone factor.
struct PatternTemplate {
    int pairs[7];
    int quietFactor;
};
inline constexpr PatternTemplate kStartTemplate{{9, 2, 2, 2, 2, 2, 4}, 2};
inline constexpr PatternTemplate kStopTemplate{{8, 2, 4, 4, 2, 2, 3}, 1};

// Whether a pattern begins at edge index i (even, a bar) of `count` edge
// positions (ForwardEdges or MirroredEdges), matched by its edge-to-
// similar-edge distances: its width W (17 modules) in samples, or 0.
template <class Positions>
int MatchPatternAt(const Positions& at, int count, int i, const PatternTemplate& pattern) {
    if (i < 0 || i + 8 >= count) return 0;
    const int e0 = at[i];
    const int w = at[i + 8] - e0;
    // A module must be about one sample wide at least.
    if (2 * (at[i + 2] - e0) + 1 <= 2 * pattern.pairs[0]) return 0;
    // The quiet zone before the pattern: 0.9 of t7 modules. Before the first
    // edge it is the light stretch from the start of the line (so that the
    // image's own border does not pass for a bar).
    const int quiet = e0 - (i >= 1 ? at[i - 1] : 0);
    if (170 * quiet < 9 * pattern.quietFactor * w) return 0;
    const long long limit = 3LL * w * w;
    long long sum = 0;
    for (int k = 0; k < 7; ++k) {
        const int d = at[i + k + 2] - at[i + k];
        const long long deviation = 17LL * d - static_cast<long long>(pattern.pairs[k]) * w;
        const long long magnitude = deviation < 0 ? -deviation : deviation;
        sum += deviation * deviation;
        if (2 * magnitude > 3LL * w || sum >= limit) return 0;
    }
    return w;
}

}  // namespace symdec::pdf417

#include "pdf417/scan_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "common/sse2.h"

namespace symdec::pdf417 {
namespace {

constexpr int kMinimumWidestElement = 8;

}  // namespace

namespace {

// The strip grows to hold every column of an image up to this many bytes.
constexpr size_t kStripBudget = size_t{16} << 20;

}  // namespace

bool ColumnStrip::Allocate(int length, int capacity) {
    slotLength_ = length;
    capacity_ = capacity;
    slots_ = kMaxColumns;
    samples_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(kMaxColumns) * static_cast<size_t>(length)]);
    slotOf_.reset(new (std::nothrow) int[static_cast<size_t>(capacity) + 2]);
    Restart(0, 0);
    return samples_ != nullptr && slotOf_ != nullptr;
}

void ColumnStrip::Restart(int from, int length) {
    from_ = from;
    length_ = length;
    used_ = 0;
    if (slotOf_) std::fill_n(slotOf_.get(), capacity_ + 2, -1);
}

void ColumnStrip::Clear(int columns) {
    Restart(0, 0);
    if (slotLength_ < 1) return;
    const size_t wanted = std::min(static_cast<size_t>(columns) + 2, kStripBudget / static_cast<size_t>(slotLength_));
    if (wanted <= static_cast<size_t>(slots_)) return;
    // Without the larger room the strip keeps its smaller one.
    unsigned char* grown = new (std::nothrow) unsigned char[wanted * static_cast<size_t>(slotLength_)];
    if (grown == nullptr) return;
    samples_.reset(grown);
    slots_ = static_cast<int>(wanted);
}

void ColumnStrip::Load(const Raster& raster, const int* columns, int count, int from, int length) {
    count = std::min(count, kMaxColumns);
    length = std::min(length, slotLength_);
    // Columns held already, and those out of the strip's range, are not read.
    auto skipped = [&](int column) { return column < -1 || column > capacity_ || slotOf_[column + 1] >= 0; };
    if (from != from_ || length != length_ || used_ + count > slots_) {
        int missing = 0;
        for (int k = 0; k < count; ++k) missing += skipped(columns[k]) ? 0 : 1;
        if (from != from_ || length != length_ || used_ + missing > slots_) Restart(from, length);
    }
    // The readable rows; everything else stays white.
    const int firstRow = std::min(std::max(from, -raster.border()), from + length);
    const int endRow = std::max(std::min(from + length, raster.rows() + raster.border()), firstRow);
    unsigned char* targets[kMaxColumns];
    int sources[kMaxColumns];
    int readable = 0;
    for (int k = 0; k < count; ++k) {
        const int column = columns[k];
        if (skipped(column)) continue;
        slotOf_[column + 1] = used_;
        unsigned char* target = samples_.get() + static_cast<size_t>(used_++) * static_cast<size_t>(slotLength_);
        if (!raster.Readable(0, column)) {
            std::memset(target, kWhite, static_cast<size_t>(length));
            continue;
        }
        std::memset(target, kWhite, static_cast<size_t>(firstRow - from));
        std::memset(target + (endRow - from), kWhite, static_cast<size_t>(from + length - endRow));
        targets[readable] = target;
        sources[readable++] = column;
    }
    // Eight rows at a time: each column's eight samples go out together.
    constexpr int kBlock = 8;
    int row = firstRow;
    for (; row + kBlock <= endRow; row += kBlock) {
        const unsigned char* pixels[kBlock];
        for (int j = 0; j < kBlock; ++j) pixels[j] = raster.Row(row + j);
        for (int k = 0; k < readable; ++k) {
            unsigned char block[kBlock];
            for (int j = 0; j < kBlock; ++j) block[j] = pixels[j][sources[k]];
            std::memcpy(targets[k] + (row - from), block, kBlock);
        }
    }
    for (; row < endRow; ++row) {
        const unsigned char* pixels = raster.Row(row);
        for (int k = 0; k < readable; ++k) targets[k][row - from] = pixels[sources[k]];
    }
}

const unsigned char* ColumnStrip::Samples(int column, int from, int count) const {
    if (column < -1 || column > capacity_ || from < from_ || from + count > from_ + length_) return nullptr;
    const int slot = slotOf_[column + 1];
    if (slot < 0) return nullptr;
    return samples_.get() + static_cast<size_t>(slot) * static_cast<size_t>(slotLength_) + (from - from_);
}

namespace {

// The samples from .. from + count - 1 of a forward scan line, in place:
// the padded copy's row, or a loaded strip column; null when the line needs
// reading sample by sample.
const unsigned char* LineSamples(const PassView& view, const ColumnStrip* strip, int line, int from, int count) {
    if (view.pass().reversed) return nullptr;
    if (view.pass().transposed) return strip != nullptr ? strip->Samples(line, from, count) : nullptr;
    const Raster& raster = view.raster();
    if (!raster.Readable(line, from) || !raster.Readable(line, from + count - 1)) return nullptr;
    return raster.Row(line) + from;
}

}  // namespace

int ExtractProfile(const PassView& view, int line, int smoothing, int* profile, int* scratch,
                   const ColumnStrip* strip) {
    const int length = view.LineLength() + 2 * kProfileMargin;
    // Samples from one before the profile to one after it.
    const int from = -kProfileMargin - 1, count = length + 2;
    const unsigned char* centre = LineSamples(view, strip, line, from, count);
    const unsigned char* above = smoothing >= 3 ? LineSamples(view, strip, line - 1, from, count) : centre;
    const unsigned char* below = smoothing >= 3 ? LineSamples(view, strip, line + 1, from, count) : centre;
    if (centre != nullptr && above != nullptr && below != nullptr) {
        if (smoothing <= 1) {
            for (int i = 0; i < length; ++i) profile[i] = centre[i + 1];
        } else if (smoothing == 2) {
            for (int i = 0; i < length; ++i) profile[i] = (centre[i + 1] + centre[i + 2]) / 2;
        } else {
            // 4 x the sample and its four neighbours, over 8.
            for (int i = 0; i < length; ++i) {
                profile[i] = (4 * centre[i + 1] + centre[i] + centre[i + 2] + above[i + 1] + below[i + 1]) / 8;
            }
        }
    } else if (smoothing <= 1) {
        view.ReadLine(line, -kProfileMargin, length, profile);
    } else if (smoothing == 2) {
        view.ReadLine(line, -kProfileMargin, length + 1, profile);
        for (int i = 0; i < length; ++i) profile[i] = (profile[i] + profile[i + 1]) / 2;
    } else {
        int* up = scratch;
        int* down = scratch + length + 2;
        view.ReadLine(line, -kProfileMargin - 1, length + 2, profile);
        view.ReadLine(line - 1, -kProfileMargin, length, up);
        view.ReadLine(line + 1, -kProfileMargin, length, down);
        for (int i = 0; i < length; ++i) {
            profile[i] = (4 * profile[i + 1] + profile[i] + profile[i + 2] + up[i] + down[i]) / 8;
        }
    }
    // Beyond its ends the line continues with its end samples: the image
    // border is no edge (against a white margin a grey background would
    // pass for a bar).
    const int last = length - kProfileMargin - 1;
    for (int i = 0; i < kProfileMargin; ++i) {
        profile[i] = profile[kProfileMargin];
        profile[last + 1 + i] = profile[last];
    }
    return length;
}

namespace {

// Up to this swing a noisy line turns every few samples: where a run ends
// is unpredictable, and following it without branches pays.
constexpr int kSmallSwing = 6;

// The steps of a crossing search taken without branches (four ran faster
// on noisy lines than three, five or six).
constexpr int kBranchlessSteps = 4;

// The extremes of a profile that a swing back of more than `swing`
// confirms, followed one sample at a time from a minimum on. Each goes to
// `extremes` from index 1 on, its grey value in the width field; the
// extreme is followed through the sign mask of its direction (0 for a
// maximum, -1 for a minimum), in which a minimum reads as a maximum.
// Samples come from a profile, or are extremes at a smaller swing (see
// EdgesFromExtremes).
class FollowerState {
public:
    // Follows a minimum from `start` on.
    FollowerState(Edge start, Edge* extremes) : extremes_(extremes), value_(start.width ^ -1), at_(start.position) {}

    // The number of extremes (index 0 included); `tracked` receives the
    // extreme still followed, `rising` whether it is a maximum.
    int Finish(Edge& tracked, bool& rising) const {
        rising = mask_ == 0;
        tracked = {at_, value_ ^ mask_};
        return count_;
    }

protected:
    Edge* extremes_;
    int count_ = 1;
    int mask_ = -1;
    int value_;
    int at_;
};

// Without branches: the slot past the last extreme is written at every
// sample, for small swings.
class BranchlessFollower : public FollowerState {
public:
    using FollowerState::FollowerState;

    void Step(int value, int at, int swing) {
        const int v = value ^ mask_;
        const int flip = -static_cast<int>(v < value_ - swing);
        extremes_[count_] = {at_, value_ ^ mask_};
        count_ -= flip;
        const int take = flip | -static_cast<int>(v > value_);
        value_ = (value_ & ~take) | ((v ^ flip) & take);
        at_ = (at_ & ~take) | (at & take);
        mask_ ^= flip;
    }
};

// The same with a branch where the direction turns, for large swings: turns
// are rare, and the updates between them go without branches.
class TurningFollower : public FollowerState {
public:
    using FollowerState::FollowerState;

    void Step(int value, int at, int swing) {
        const int v = value ^ mask_;
        if (v < value_ - swing) {
            extremes_[count_++] = {at_, value_ ^ mask_};
            mask_ = ~mask_;
            value_ = ~v;
            at_ = at;
            return;
        }
        const bool higher = v > value_;
        at_ = higher ? at : at_;
        value_ = higher ? v : value_;
    }
};

// Up to the first peak of a profile, confirmed by a fall of more than
// `swing`: no edge yet, only whether a dark stretch came before it.
struct FirstPeak {
    Edge peak;         // position and grey value
    int next = 0;      // the sample that confirmed it, or the length
    bool afterDark = false;
    int prefixLow = 0;  // the lowest sample before `next`
};

FirstPeak FindFirstPeak(const int* profile, int length, int swing) {
    int high = profile[0], highAt = 0;
    int prefixLow = profile[0];
    int i = 1;
    for (; i < length; ++i) {
        const int v = profile[i];
        if (v > high) {
            high = v;
            highAt = i;
        } else if (v < high - swing) {
            break;
        }
        prefixLow = std::min(prefixLow, v);
    }
    return {{highAt, high}, i, prefixLow < high - swing, prefixLow};
}

// The extremes followed after a confirmed first peak: their count (the
// peak at index 0 included), and the one still followed at the end.
struct Followed {
    int count = 0;
    Edge tracked{};
    bool rising = false;
};

template <class Follower>
Followed FollowWith(const int* profile, int length, int swing, const FirstPeak& first, Edge* extremes) {
    extremes[0] = first.peak;
    Follower follower({first.next, profile[first.next]}, extremes);
    for (int i = first.next + 1; i < length; ++i) follower.Step(profile[i], i, swing);
    Followed result;
    result.count = follower.Finish(result.tracked, result.rising);
    return result;
}

Followed FollowAfterFirstPeak(const int* profile, int length, int swing, const FirstPeak& first, Edge* extremes) {
    if (swing <= kSmallSwing) return FollowWith<BranchlessFollower>(profile, length, swing, first, extremes);
    return FollowWith<TurningFollower>(profile, length, swing, first, extremes);
}

// The same on two profiles whose first peaks are both confirmed, side by
// side: each sample waits for the outcome of the one before it, and
// following two lines keeps the processor busy meanwhile.
template <class Follower>
void FollowTwoWith(const int* const profiles[2], int length, int swing, const FirstPeak first[2],
                   Edge* const extremes[2], Followed followed[2]) {
    for (int k = 0; k < 2; ++k) extremes[k][0] = first[k].peak;
    // The line whose follower starts first goes alone up to the other's start.
    const int early = first[0].next <= first[1].next ? 0 : 1, late = 1 - early;
    const int* p = profiles[early];
    const int* q = profiles[late];
    Follower a({first[early].next, p[first[early].next]}, extremes[early]);
    Follower b({first[late].next, q[first[late].next]}, extremes[late]);
    int i = first[early].next + 1;
    for (; i <= first[late].next; ++i) a.Step(p[i], i, swing);
    for (; i < length; ++i) {
        a.Step(p[i], i, swing);
        b.Step(q[i], i, swing);
    }
    followed[early].count = a.Finish(followed[early].tracked, followed[early].rising);
    followed[late].count = b.Finish(followed[late].tracked, followed[late].rising);
}

void FollowTwoAfterFirstPeaks(const int* const profiles[2], int length, int swing, const FirstPeak first[2],
                              Edge* const extremes[2], Followed followed[2]) {
    if (swing <= kSmallSwing) {
        FollowTwoWith<BranchlessFollower>(profiles, length, swing, first, extremes, followed);
    } else {
        FollowTwoWith<TurningFollower>(profiles, length, swing, first, extremes, followed);
    }
}

#ifdef SYMDEC64_SSE2
// The crossing search looks at this many samples before the later extreme
// at once.
constexpr int kCrossingWindow = 8;

// Bit j set when samples[j] (j < kCrossingWindow) lies on the later
// extreme's side, i.e. the sign of (2 samples[j] - sum) ^ invert is negative.
int LaterSideMask(const int* samples, int sum, int invert) {
    const __m128i sums = _mm_set1_epi32(sum);
    const __m128i inverts = _mm_set1_epi32(invert);
    auto signs = [&](const int* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i side = _mm_xor_si128(_mm_sub_epi32(_mm_add_epi32(v, v), sums), inverts);
        return _mm_movemask_ps(_mm_castsi128_ps(side));
    };
    return signs(samples) | signs(samples + 4) << 4;
}
#endif

// The edges between each two neighbouring extremes (as the followers
// store them) into `edges`, which may be `extremes` itself; the return
// value as FindEdges'.
int EdgesBetweenExtremes(const int* profile, const Edge* extremes, int extremeCount, const Edge& tracked, bool rising,
                         bool afterDark, Edge* edges, EdgeEnds* ends) {
    // The first sample past the midpoint crossing between two extremes,
    // searched backwards from the later one (extremes carry their grey
    // value in the width field). A sample v lies below the midpoint
    // (a + b + 1) / 2 of the extremes a and b exactly when 2v < a + b; it
    // lies on the later extreme's side when the sign of 2v - a - b,
    // inverted unless the later extreme is the lower one, is negative.
    // Neighbouring extremes differ by more than the swing, so the earlier
    // one lies on the other side and ends the walk. Its first
    // kBranchlessSteps steps are taken without branches: at small swings
    // extremes are a few samples apart, and where the walk stops is
    // unpredictable.
    auto crossing = [&](const Edge& from, const Edge& to) {
        const int sum = from.width + to.width;
        const int invert = to.width < from.width ? 0 : -1;
        auto sameSide = [&](int at) {
            return static_cast<int>(static_cast<unsigned>((2 * profile[at] - sum) ^ invert) >> 31);
        };
        const int p = to.position;
#ifdef SYMDEC64_SSE2
        if (p >= kCrossingWindow) {
            // The crossing follows the last sample of the window on the
            // earlier extreme's side, when there is one.
            const int earlier = ~LaterSideMask(profile + p - kCrossingWindow, sum, invert) & 0xFF;
            if (earlier != 0) return p - kCrossingWindow + static_cast<int>(std::bit_width(static_cast<unsigned>(earlier)));
            int q = p - kCrossingWindow;
            while (q > from.position && sameSide(q - 1) != 0) --q;
            return q;
        }
#endif
        // A step past the earlier extreme is masked by the one that stopped
        // there; its sample is kept within the profile.
        int same = sameSide(p - 1);
        int q = p - same;
        for (int step = 2; step <= kBranchlessSteps; ++step) {
            same &= sameSide(std::max(p - step, 0));
            q -= same;
        }
        if (same != 0) {
            while (q > from.position && sameSide(q - 1) != 0) --q;
        }
        return q;
    };
    Edge earlier = extremes[0];
    int previous = 0, widest = 0;
    for (int k = 1; k < extremeCount; ++k) {
        const Edge later = extremes[k];
        const int position = crossing(earlier, later);
        edges[k - 1] = {position, position - previous};
        if (k > 1) widest = std::max(widest, position - previous);
        previous = position;
        earlier = later;
    }
    if (ends != nullptr) {
        // Read backwards, the line's last rising transition is an edge like
        // any other, and its first falling edge is one only when a dark
        // stretch precedes it.
        ends->firstIsMirrored = afterDark;
        ends->lastRising = rising;
        if (rising) ends->last = {crossing(earlier, tracked), 0};
    }
    return widest >= kMinimumWidestElement ? extremeCount - 1 : 0;
}

// FindEdges on a profile whose first peak is found.
int EdgesAfterFirstPeak(const int* profile, int length, int swing, const FirstPeak& first, Edge* edges,
                        EdgeEnds* ends) {
    if (ends != nullptr) *ends = EdgeEnds{};
    if (first.next == length) return 0;
    // The extremes after the peak, in `edges` until each two neighbours
    // give the edge between them.
    const Followed followed = FollowAfterFirstPeak(profile, length, swing, first, edges);
    return EdgesBetweenExtremes(profile, edges, followed.count, followed.tracked, followed.rising, first.afterDark,
                                edges, ends);
}

// An extreme run from a first peak and what followed it.
ExtremeRun RunOf(const FirstPeak& first, const Followed& followed, int swing, Edge* extremes) {
    extremes[followed.count] = followed.tracked;
    return {followed.count + 1, first.prefixLow, swing};
}

}  // namespace

int FindEdges(const int* profile, int length, int swing, Edge* edges, EdgeEnds* ends) {
    return EdgesAfterFirstPeak(profile, length, swing, FindFirstPeak(profile, length, swing), edges, ends);
}

void FindEdgesOfTwo(const int* const profiles[2], int length, int swing, Edge* const edges[2], EdgeEnds ends[2],
                    int counts[2]) {
    const FirstPeak first[2] = {FindFirstPeak(profiles[0], length, swing), FindFirstPeak(profiles[1], length, swing)};
    if (first[0].next == length || first[1].next == length) {
        for (int k = 0; k < 2; ++k) {
            counts[k] = EdgesAfterFirstPeak(profiles[k], length, swing, first[k], edges[k], &ends[k]);
        }
        return;
    }
    Followed followed[2];
    FollowTwoAfterFirstPeaks(profiles, length, swing, first, edges, followed);
    for (int k = 0; k < 2; ++k) {
        ends[k] = EdgeEnds{};
        counts[k] = EdgesBetweenExtremes(profiles[k], edges[k], followed[k].count, followed[k].tracked,
                                         followed[k].rising, first[k].afterDark, edges[k], &ends[k]);
    }
}

ExtremeRun FindExtremes(const int* profile, int length, int swing, Edge* extremes) {
    const FirstPeak first = FindFirstPeak(profile, length, swing);
    if (first.next == length) {
        extremes[0] = first.peak;
        return {1, first.prefixLow, swing};
    }
    return RunOf(first, FollowAfterFirstPeak(profile, length, swing, first, extremes), swing, extremes);
}

void FindExtremesOfTwo(const int* const profiles[2], int length, int swing, Edge* const extremes[2],
                       ExtremeRun runs[2]) {
    const FirstPeak first[2] = {FindFirstPeak(profiles[0], length, swing), FindFirstPeak(profiles[1], length, swing)};
    if (first[0].next == length || first[1].next == length) {
        for (int k = 0; k < 2; ++k) runs[k] = FindExtremes(profiles[k], length, swing, extremes[k]);
        return;
    }
    Followed followed[2];
    FollowTwoAfterFirstPeaks(profiles, length, swing, first, extremes, followed);
    for (int k = 0; k < 2; ++k) runs[k] = RunOf(first[k], followed[k], swing, extremes[k]);
}

namespace {

// FindFirstPeak over the extremes at a smaller swing: the first peak is the
// highest extreme up to the first fall of more than `swing`, and a dark
// stretch precedes it when an earlier sample or extreme lies more than
// `swing` below it. `next` is the index of the extreme that confirmed it,
// or the run's count.
FirstPeak FirstPeakOfExtremes(const Edge* extremes, const ExtremeRun& run, int swing) {
    Edge tracked = extremes[0];
    int prefixLow = run.prefixLow;
    int k = 1;
    for (; k < run.count; ++k) {
        const Edge& e = extremes[k];
        if (e.width < tracked.width - swing) break;
        if (e.width > tracked.width) tracked = e;
        prefixLow = std::min(prefixLow, e.width);
    }
    return {tracked, k, prefixLow < tracked.width - swing, prefixLow};
}

// The edges at the run's own swing: its extremes, the last one still
// followed.
int EdgesAtRunSwing(const int* profile, const Edge* extremes, const ExtremeRun& run, Edge* edges, EdgeEnds* ends) {
    if (run.count < 2) return 0;
    const int last = run.count - 1;
    return EdgesBetweenExtremes(profile, extremes, last, extremes[last], last % 2 == 0,
                                run.prefixLow < extremes[0].width - run.swing, edges, ends);
}

// The edges of a line whose extremes `follower` has followed.
int EdgesFollowed(const int* profile, const BranchlessFollower& follower, bool afterDark, Edge* edges,
                  EdgeEnds* ends) {
    Edge tracked{};
    bool rising = false;
    const int count = follower.Finish(tracked, rising);
    return EdgesBetweenExtremes(profile, edges, count, tracked, rising, afterDark, edges, ends);
}

}  // namespace

int EdgesFromExtremes(const int* profile, const Edge* extremes, const ExtremeRun& run, int swing, Edge* edges,
                      EdgeEnds* ends) {
    if (ends != nullptr) *ends = EdgeEnds{};
    if (swing == run.swing) return EdgesAtRunSwing(profile, extremes, run, edges, ends);
    const FirstPeak first = FirstPeakOfExtremes(extremes, run, swing);
    if (first.next == run.count) return 0;
    // Then the extremes as the follower finds them on the samples.
    edges[0] = first.peak;
    BranchlessFollower follower(extremes[first.next], edges);
    for (int k = first.next + 1; k < run.count; ++k) follower.Step(extremes[k].width, extremes[k].position, swing);
    return EdgesFollowed(profile, follower, first.afterDark, edges, ends);
}

void EdgesFromExtremesOfTwo(const int* const profiles[2], const Edge* const extremes[2], const ExtremeRun runs[2],
                            int swing, Edge* const edges[2], EdgeEnds ends[2], int counts[2]) {
    const FirstPeak first[2] = {FirstPeakOfExtremes(extremes[0], runs[0], swing),
                                FirstPeakOfExtremes(extremes[1], runs[1], swing)};
    if (swing == runs[0].swing || swing == runs[1].swing || first[0].next == runs[0].count ||
        first[1].next == runs[1].count) {
        for (int k = 0; k < 2; ++k) {
            counts[k] = EdgesFromExtremes(profiles[k], extremes[k], runs[k], swing, edges[k], &ends[k]);
        }
        return;
    }
    for (int k = 0; k < 2; ++k) edges[k][0] = first[k].peak;
    BranchlessFollower a(extremes[0][first[0].next], edges[0]);
    BranchlessFollower b(extremes[1][first[1].next], edges[1]);
    // Side by side while both lines have extremes left, then the longer one
    // alone.
    const Edge* p = extremes[0] + first[0].next + 1;
    const Edge* q = extremes[1] + first[1].next + 1;
    const Edge* const pEnd = extremes[0] + runs[0].count;
    const Edge* const qEnd = extremes[1] + runs[1].count;
    for (; p < pEnd && q < qEnd; ++p, ++q) {
        a.Step(p->width, p->position, swing);
        b.Step(q->width, q->position, swing);
    }
    for (; p < pEnd; ++p) a.Step(p->width, p->position, swing);
    for (; q < qEnd; ++q) b.Step(q->width, q->position, swing);
    const BranchlessFollower* followers[2] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
        ends[k] = EdgeEnds{};
        counts[k] = EdgesFollowed(profiles[k], *followers[k], first[k].afterDark, edges[k], &ends[k]);
    }
}

MirroredEdges::MirroredEdges(Edge* edges, int count, const EdgeEnds& ends, int length) : length_(length) {
    // Read backwards, the edges run from the last rising transition, when
    // one ends the line, to the first forward edge when a dark stretch
    // precedes it, else to the second.
    int top = count - 1;
    if (ends.lastRising) {
        top = count;
        edges[top] = {ends.last.position, ends.last.position - (count > 0 ? edges[count - 1].position : 0)};
    }
    const int first = ends.firstIsMirrored ? 0 : 1;
    // The mirrored widths are the forward ones between those edges.
    bool wide = false;
    for (int k = first + 1; k <= top && !wide; ++k) wide = edges[k].width >= kMinimumWidestElement;
    if (!wide) return;
    top_ = edges + top;
    count_ = top - first + 1;
}

}  // namespace symdec::pdf417

// Sub-pixel edges of a profile, split into a strong list (the element
// boundaries the dispatcher starts from) and a weak stack (edges admitted
// one at a time when nothing decodes).
#include <algorithm>
#include <cstdlib>

#include "linear/scan/scan_line.h"

namespace symdec::linear {
namespace {

struct WeakCandidate {
    int index = -1;
    int strength = 0;
};

class EdgeWalker {
public:
    EdgeWalker(LinearDecoderState& s, int strongThreshold)
        : s_(s), p_(s.profile), e_(s.edges), n_(s.profile.count),
          strongThreshold_(strongThreshold), minimumSwing_(50 * s.profile.length),
          values_(s.anyCoverage ? s.workValues : s.profile.value),
          maximum_(s.profile.value[0]), minimum_(s.profile.value[0]) {}

    bool run();

private:
    // Sample k, with every stretch inside a reported symbol flattened to the
    // mid level of the current swing so that it yields no edges.
    int value(int k) {
        if (!s_.anyCoverage) return values_[k];
        while (filled_ < k) {
            const int i = ++filled_;
            if (!coverageMarked(s_, p_.x[i], p_.y[i])) {
                s_.workValues[i] = p_.value[i];
                continue;
            }
            const bool continues = i > 0 && coverageMarked(s_, p_.x[i - 1], p_.y[i - 1]);
            s_.workValues[i] = continues ? s_.workValues[i - 1] : (maximum_ + minimum_) / 2;
        }
        return values_[k];
    }

    int nextExtremum(int from, bool rising) {
        int k = from;
        while (k + 1 < n_ && (rising ? value(k + 1) >= value(k) : value(k + 1) <= value(k))) ++k;
        return k;
    }

    void recordExtremum(int k) {
        p_.extremumIndex[p_.extremumCount] = k;
        p_.extremumValue[p_.extremumCount] = value(k);
        ++p_.extremumCount;
    }

    // Position where the profile between extrema `from` and `to` crosses
    // the level `mid`, found walking back from `to`.
    float placeEdge(int from, int to, double mid, bool falling) {
        for (int q = to - 1; q >= from; --q) {
            const double a = value(q), b = value(q + 1);
            if (falling ? a >= mid : a <= mid) {
                if (a == b) return static_cast<float>(q);
                return static_cast<float>(q + (a - mid) / (a - b));
            }
        }
        return static_cast<float>(from);
    }

    void appendStrong(int index) {
        e_.strongList[e_.strongCount++] = index;
        e_.strong[index] = 1;
    }

    void addStrong(int index);

    LinearDecoderState& s_;
    Profile& p_;
    EdgeTable& e_;
    const int n_;
    const int strongThreshold_;
    const int minimumSwing_;
    const int* values_;
    int filled_ = -1;
    int maximum_;
    int minimum_;
    WeakCandidate sinceStrong_[2];  // strongest placed non-strong edge per parity
};

void EdgeWalker::addStrong(int index) {
    const int parity = index & 1;
    if (e_.strongCount == 0) {
        if (parity) e_.strongList[e_.strongCount++] = -1;
        appendStrong(index);
    } else {
        const int last = e_.strongList[e_.strongCount - 1];
        if ((last & 1) != parity) {
            appendStrong(index);
        } else if (const WeakCandidate between = sinceStrong_[parity ^ 1]; between.index >= 0 &&
                   e_.strongCount + 2 <= kMaxStrongEdges) {
            appendStrong(between.index);
            appendStrong(index);
        } else if (e_.strength[index] > e_.strength[last]) {
            // Two strong edges of one polarity: the stronger absorbs the other.
            e_.strength[index] += e_.strength[last];
            e_.strength[last] = 0;
            e_.strong[last] = 0;
            e_.strongList[e_.strongCount - 1] = index;
            e_.strong[index] = 1;
        } else {
            e_.strength[last] += e_.strength[index];
            e_.strength[index] = 0;
        }
    }
    sinceStrong_[0] = sinceStrong_[1] = WeakCandidate{};
}

bool EdgeWalker::run() {
    if (n_ < 3) return false;
    // The walk starts where the profile first changes; that sample counts as
    // the first extremum, so an edge right after a flat start is kept.
    int previous = 0;
    while (previous + 1 < n_ && value(previous) == value(previous + 1)) ++previous;
    if (previous + 1 >= n_) return false;
    bool rising = value(previous + 1) > value(previous);
    maximum_ = minimum_ = value(previous);
    e_.firstEdgeFalling = !rising;
    recordExtremum(previous);
    int smallSwings = 0;
    while (previous + 1 < n_ && e_.count < kMaxEdges - 1 && e_.strongCount < kMaxStrongEdges) {
        const int k = nextExtremum(previous, rising);
        recordExtremum(k);
        (rising ? maximum_ : minimum_) = value(k);
        const int swing = maximum_ - minimum_;
        if (swing >= minimumSwing_) {
            // Ripples too small to place leave unplaced entries; an even
            // number of them is dropped so that parity still tells polarity.
            e_.count -= smallSwings & ~1;
            smallSwings = 0;
            const int index = e_.count++;
            e_.position[index] = placeEdge(previous, k, (maximum_ + minimum_) / 2.0, !rising);
            e_.strength[index] = swing;
            e_.strong[index] = 0;
            if (swing > strongThreshold_) {
                addStrong(index);
            } else if (swing > sinceStrong_[index & 1].strength) {
                sinceStrong_[index & 1] = {index, swing};
            }
        } else {
            const int index = e_.count++;
            e_.position[index] = -1.0f;
            e_.strength[index] = swing;
            e_.strong[index] = 0;
            ++smallSwings;
        }
        previous = k;
        rising = !rising;
    }
    return true;
}

// The weak stack: every placed edge that is not strong and reaches the
// minimum swing, weakest first (later edges above earlier ones of equal
// strength).
void buildWeakStack(EdgeTable& e, int minimumSwing) {
    e.weakCount = 0;
    for (int i = 0; i < e.count; ++i) {
        e.weakRank[i] = -1;
        if (!e.strong[i] && e.position[i] >= 0 && e.strength[i] >= minimumSwing)
            e.weakStack[e.weakCount++] = i;
    }
    std::sort(e.weakStack, e.weakStack + e.weakCount, [&e](int a, int b) {
        return e.strength[a] != e.strength[b] ? e.strength[a] < e.strength[b] : a < b;
    });
    for (int r = 0; r < e.weakCount; ++r) e.weakRank[e.weakStack[r]] = r;
}

}  // namespace

bool extractEdges(LinearDecoderState& s, int strongThreshold) {
    EdgeTable& e = s.edges;
    e.count = 0;
    e.strongCount = 0;
    e.weakCount = 0;
    s.profile.extremumCount = 0;
    EdgeWalker walker(s, strongThreshold);
    if (!walker.run()) return false;
    buildWeakStack(e, 50 * s.profile.length);
    return e.strongCount >= 4;
}

}  // namespace symdec::linear

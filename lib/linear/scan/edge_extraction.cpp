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
        : s_(s), p_(s.profile), e_(s.edges), strongThreshold_(strongThreshold),
          minimumSwing_(50 * s.profile.length) {}

    bool run() { return s_.anyCoverage ? walk<true>() : walk<false>(); }

private:
    // One pass over the profile from extremum to extremum. With `kFlatten`
    // every stretch inside a reported symbol reads as the mid level of the
    // swing in progress when it is reached, so that it yields no edges.
    template <bool kFlatten>
    bool walk();

    // Position where the values between extrema `from` and `to` cross the
    // level `mid`, found walking back from `to`.
    static float placeEdge(const int* v, int from, int to, double mid, bool falling) {
        for (int q = to - 1; q >= from; --q) {
            const double a = v[q], b = v[q + 1];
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
    const int strongThreshold_;
    const int minimumSwing_;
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

template <bool kFlatten>
bool EdgeWalker::walk() {
    const int n = p_.count;
    if (n < 3) return false;
    const int* in = p_.value;
    int* flat = s_.workValues;
    const int* v = kFlatten ? flat : in;  // the values the walk sees
    int maximum = in[0], minimum = in[0];
    bool previousMarked = false;
    auto sample = [&](int k) {
        if constexpr (kFlatten) {
            const bool marked = coverageMarked(s_, p_.x[k], p_.y[k]);
            flat[k] = !marked ? in[k] : (previousMarked ? flat[k - 1] : (maximum + minimum) / 2);
            previousMarked = marked;
            return flat[k];
        } else {
            return in[k];
        }
    };

    // The walk starts where the profile first changes; that sample counts as
    // the first extremum, so an edge right after a flat start is kept.
    int previousValue = sample(0), k = 1, value = 0;
    while (k < n && (value = sample(k)) == previousValue) ++k;
    if (k >= n) return false;
    int last = k - 1;  // the latest extremum
    bool rising = value > previousValue;
    maximum = minimum = previousValue;
    e_.firstEdgeFalling = !rising;
    // The extremum list serves the grading only.
    const bool keepExtrema = s_.options.gradingEnabled;
    int extrema = 0, edges = 0, smallSwings = 0;
    p_.extremumIndex[extrema] = last;
    p_.extremumValue[extrema++] = previousValue;

    // Places the edge of the swing that ends at extremum `at`. Ripples too
    // small to place since the previous edge leave one unplaced entry when
    // their number is odd, so that parity still tells polarity.
    auto placeSwing = [&](int at, int swing) {
        if (smallSwings & 1) {
            e_.position[edges] = -1.0f;
            e_.strength[edges] = 0;
            e_.strong[edges++] = 0;
        }
        smallSwings = 0;
        const int index = edges++;
        e_.position[index] = placeEdge(v, last, at, (maximum + minimum) / 2.0, !rising);
        e_.strength[index] = swing;
        e_.strong[index] = 0;
        if (swing > strongThreshold_) {
            addStrong(index);
        } else if (swing > sinceStrong_[index & 1].strength) {
            sinceStrong_[index & 1] = {index, swing};
        }
        return edges < kMaxEdges - 2 && e_.strongCount < kMaxStrongEdges;
    };

    // Closes the run in progress at extremum `at`, of value previousValue;
    // false once the tables are full.
    auto closeRun = [&](int at) {
        if (keepExtrema) {
            p_.extremumIndex[extrema] = at;
            p_.extremumValue[extrema++] = previousValue;
        }
        (rising ? maximum : minimum) = previousValue;
        const int swing = maximum - minimum;
        if (swing < minimumSwing_) ++smallSwings;
        else if (!placeSwing(at, swing)) return false;
        last = at;
        rising = !rising;
        return true;
    };

    previousValue = value;
    bool full = false;
    for (++k; k < n; ++k) {
        value = sample(k);
        if ((rising ? value < previousValue : value > previousValue) && !closeRun(k - 1)) {
            full = true;
            break;
        }
        previousValue = value;
    }
    // The end of the profile closes the last run.
    if (!full) closeRun(n - 1);
    e_.count = edges;
    p_.extremumCount = extrema;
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

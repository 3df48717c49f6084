#include "linear/scan/dispatch.h"

#include "linear/scan/scan_line.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace symdec::linear {
namespace {

constexpr uint32_t kEan13AddOnBit = symbologyBit(kEan13AddOn);
constexpr uint32_t kUpcEAddOnBit = symbologyBit(kUpcEAddOn);
constexpr uint32_t kPharmacodeBit = symbologyBit(kPharmacode);

// The gap after a two- or five-digit add-on (13 or 31 elements) of a
// symbol scanned from the add-on's side.
bool addOnFirstGap(int i) { return (i >= 12 && i <= 14) || (i >= 30 && i <= 32); }

bool edgeFalls(const EdgeTable& e, int index) {
    return ((index & 1) == 0) == e.firstEdgeFalling;
}

// --- building the segment --------------------------------------------------

// Fills elementWidths/edgePositions from consecutive strong edges and moves
// the longest run between separators to the front. Returns its element
// count (below 5: nothing to decode).
int buildSegment(LinearDecoderState& s) {
    const EdgeTable& e = s.edges;
    const float low = s.dataBarWindowStart - 10, high = s.dataBarWindowEnd + 10;
    int n = 0;
    float minimum = 8000.0f;
    for (int k = 0; k + 1 < e.strongCount; ++k) {
        const int a = e.strongList[k], b = e.strongList[k + 1];
        if (a < 0 || b < 0) continue;
        const float pa = e.position[a], pb = e.position[b];
        if (pb > high) break;
        if (pa < low) continue;
        s.elementWidths[n] = pb - pa;
        s.edgePositions[n] = pa;
        s.segmentEdgeIndex[n] = a;
        s.edgePositions[n + 1] = pb;
        s.segmentEdgeIndex[n + 1] = b;
        minimum = std::min(minimum, pb - pa);
        ++n;
    }
    s.minimumWidth = minimum;
    if (n < 5) return 0;

    // Separators: elements at least r x m wide; the add-on index ranges keep
    // the gap between an EAN/UPC symbol and its add-on inside the segment.
    const uint32_t mask = s.activeMask;
    const bool pharmacode = (mask & kPharmacodeBit) != 0;
    int bestStart = 0, bestLength = 0, runStart = 0;
    for (int i = 0; i <= n; ++i) {
        bool separator = i == n;
        if (!separator) {
            int r = s.splitRatioOther;
            if (((mask & kUpcEAddOnBit) && i >= 25 && i <= 34) ||
                ((mask & kEan13AddOnBit) && i >= 52 && i <= 60) ||
                ((mask & (kUpcEAddOnBit | kEan13AddOnBit)) && addOnFirstGap(i)))
                r = s.splitRatio;
            const bool dark = edgeFalls(e, s.segmentEdgeIndex[i]);
            separator = s.elementWidths[i] >= r * minimum && !(pharmacode && dark);
        }
        if (separator) {
            if (i - runStart > bestLength) bestLength = i - runStart, bestStart = runStart;
            runStart = i + 1;
        }
    }
    if (bestLength < 5) return 0;
    if (bestStart > 0) {
        std::memmove(s.elementWidths, s.elementWidths + bestStart, bestLength * sizeof(float));
        std::memmove(s.edgePositions, s.edgePositions + bestStart, (bestLength + 1) * sizeof(float));
        std::memmove(s.segmentEdgeIndex, s.segmentEdgeIndex + bestStart,
                     (bestLength + 1) * sizeof(int));
    }
    s.segment.firstElementDark = edgeFalls(e, s.segmentEdgeIndex[0]);
    if (s.segment.maxStartOffset == 0 && bestLength % 2 == 0) --bestLength;
    return bestLength;
}

// True when the segment repeats the previous pass's exactly; remembers it.
bool repeatsPreviousPass(LinearDecoderState& s, int n) {
    const bool same = n == s.previousCount &&
                      std::memcmp(s.previousWidths, s.elementWidths, n * sizeof(float)) == 0;
    std::memcpy(s.previousWidths, s.elementWidths, n * sizeof(float));
    s.previousCount = n;
    return same;
}

// --- the decoders ----------------------------------------------------------

void prepareContext(LinearDecoderState& s, int strongThreshold) {
    SegmentContext& c = s.segment;
    c.elementWidths = s.elementWidths;
    c.edgePositions = s.edgePositions;
    c.strongThreshold = strongThreshold;
    c.sampleX = s.profile.x;
    c.sampleY = s.profile.y;
    c.sampleCount = s.profile.count;
    c.rows = s.rows;
    c.width = s.width;
    c.height = s.height;
    c.options = &s.options;
    c.sharedArea = s.sharedArea;
    c.compositeState = s.compositeState;
    c.dataBarAccumulateMode = s.dataBarAccumulateMode;
    c.scratchWidths = s.scratchWidths;
}

void resetOutputs(SegmentContext& c, int elementCount) {
    c.elementCount = elementCount;
    c.clearOutput();
    c.symbolFirstElement = -1;
    c.symbolLastElement = -1;
    c.readReversed = false;
    c.uncheckedRead = false;
    c.hasCorners = false;
}

DispatchResult runDecoders(LinearDecoderState& s, int n) {
    SegmentContext& c = s.segment;
    const uint32_t mask = s.activeMask;
    for (const DecoderSlot& slot : kDecoderOrder) {
        if (slot.decode == nullptr || (mask & slot.maskBits) == 0) continue;
        if (slot.rule == SlotRule::kComposite && c.compositeState == 0) continue;
        resetOutputs(c, n);
        DispatchResult r;
        r.value = slot.decode(c, &r.decodability, &r.checkOk);
        if (r.value == kNotThisSymbology) continue;
        if (slot.rule == SlotRule::kDataBarOmni && r.value > 0 &&
            mask == symbologyBit(kDataBarLimited))
            continue;
        return r;
    }
    c.elementCount = n;
    return {};
}

// --- quiet zones and extent -----------------------------------------------

struct Zones {
    float left;
    float right;
};

Zones requiredZones(const LinearDecoderState& s, int id, float x, bool reversed) {
    const float r = static_cast<float>(s.splitRatio);
    switch (id) {
        case kEan13: return reversed ? Zones{7 * x, 11 * x} : Zones{11 * x, 7 * x};
        case kEan8: return {7 * x, 7 * x};
        case kUpcE: return reversed ? Zones{7 * x, 9 * x} : Zones{9 * x, 7 * x};
        case kPostnet:
        case kIntelligentMail:
        case kFourState: return {5 * x, 5 * x};
        case kEan13AddOn: return {11 * x, 5 * x};
        case kUpcEAddOn: return {9 * x, 5 * x};
        default: return {r * x, r * x};
    }
}

// Walks the edge table away from the symbol's outer edge `edge` (at
// `position`) in direction `step`: the first edge at least `zone` away ends
// the test with success, a strong edge before it with failure.
bool quietZoneFree(const LinearDecoderState& s, int edge, float position, float zone, int step,
                   int strongThreshold) {
    const EdgeTable& e = s.edges;
    for (int k = edge + step; k >= 0 && k < e.count; k += step) {
        if (e.position[k] < 0) continue;
        if (std::fabs(position - e.position[k]) >= zone) return true;
        if (e.strength[k] > strongThreshold) return false;
    }
    const Profile& p = s.profile;
    const bool border = step < 0 ? p.startsOnBorder : p.endsOnBorder;
    const float room = step < 0 ? position : static_cast<float>(p.count - 1) - position;
    return !border || room >= zone - 1;
}

bool extendsBounds(const LinearDecoderState& s, Point p) {
    return p.x < s.boundsMinX || p.x > s.boundsMaxX || p.y < s.boundsMinY || p.y > s.boundsMaxY;
}

void widenBounds(LinearDecoderState& s, Point p) {
    s.boundsMinX = std::min(s.boundsMinX, p.x);
    s.boundsMaxX = std::max(s.boundsMaxX, p.x);
    s.boundsMinY = std::min(s.boundsMinY, p.y);
    s.boundsMaxY = std::max(s.boundsMaxY, p.y);
}

// Quiet-zone test and rewrite of edgePositions to
// [left limit, symbol edges..., right limit]. False when the decoder's
// symbol bounds are unusable.
bool testQuietZones(LinearDecoderState& s, int id, int n, int strongThreshold, bool* quietZoneOk) {
    SegmentContext& c = s.segment;
    const int first = c.symbolFirstElement, last = c.symbolLastElement;
    if (first < 0 || last <= first || last > n) return false;
    s.firstElementDark = c.firstElementDark != ((first & 1) != 0);
    const float firstPos = s.edgePositions[first], lastPos = s.edgePositions[last];
    float x;
    if (id == kPostnet || id == kIntelligentMail || id == kFourState) {
        x = (lastPos - firstPos) / static_cast<float>(c.elementCount > 0 ? c.elementCount : n);
    } else {
        x = s.elementWidths[first];
        for (int k = first + 1; k < last; ++k) x = std::min(x, s.elementWidths[k]);
    }
    const Zones zones = requiredZones(s, id, x, c.readReversed);
    const bool left = quietZoneFree(s, s.segmentEdgeIndex[first], firstPos, zones.left, -1,
                                    strongThreshold);
    const bool right = quietZoneFree(s, s.segmentEdgeIndex[last], lastPos, zones.right, 1,
                                     strongThreshold);
    *quietZoneOk = left && right;

    const int symbolEdges = last - first + 1;
    std::memmove(s.edgePositions + 1, s.edgePositions + first, symbolEdges * sizeof(float));
    s.edgePositions[0] = std::max(firstPos - zones.left, 0.0f);
    s.edgePositions[symbolEdges + 1] =
        std::min(lastPos + zones.right, static_cast<float>(s.profile.count - 1));
    s.symbolEdgeCount = symbolEdges + 2;
    return true;
}

// Raster strategy: a read must reach beyond the reads already made in the
// current window, and be long enough to be a symbol.
bool passesExtentTest(LinearDecoderState& s) {
    const int count = s.symbolEdgeCount;
    const float from = s.edgePositions[0], to = s.edgePositions[count - 1];
    if (to - from < 6) return false;
    if ((s.activeMask & kPharmacodeBit) == 0 && count < 16) return false;
    const Point a = profilePoint(s, from), b = profilePoint(s, to);
    if (!extendsBounds(s, a) && !extendsBounds(s, b)) return false;
    widenBounds(s, a);
    widenBounds(s, b);
    return true;
}

// --- weak-edge admission ---------------------------------------------------

void removeStrongEntries(EdgeTable& e, int position, int count) {
    std::memmove(e.strongList + position, e.strongList + position + count,
                 (e.strongCount - position - count) * sizeof(int));
    e.strongCount -= count;
}

void insertStrongEntry(EdgeTable& e, int position, int value) {
    std::memmove(e.strongList + position + 1, e.strongList + position,
                 (e.strongCount - position) * sizeof(int));
    e.strongList[position] = value;
    ++e.strongCount;
}

// Fills the placeholder at list position `hole` (between two entries of the
// same parity) with the strongest weak edge of the needed parity between
// them, or merges the two neighbours into the stronger one.
void resolvePlaceholder(EdgeTable& e, int hole, int minimumSwing) {
    const int a = e.strongList[hole - 1], b = e.strongList[hole + 1];
    const int parity = hole & 1;
    int best = -1;
    for (int k = a + 1; k < b; ++k) {
        if ((k & 1) != parity || e.strong[k] || e.weakRank[k] < 0 || e.position[k] < 0) continue;
        if (e.strength[k] > minimumSwing && (best < 0 || e.strength[k] > e.strength[best])) best = k;
    }
    if (best >= 0) {
        e.strongList[hole] = best;
        e.strong[best] = 1;
        e.weakRank[best] = -1;
        return;
    }
    const bool keepA = e.strength[a] >= e.strength[b];
    const int kept = keepA ? a : b, lost = keepA ? b : a;
    e.strength[kept] += e.strength[lost];
    e.strength[lost] = 0;
    e.strong[lost] = 0;
    // Remove the placeholder and the weaker neighbour.
    removeStrongEntries(e, keepA ? hole : hole - 1, 2);
}

// Admits the strongest remaining weak edge into the strong list. False when
// the weak stack is exhausted or the list is full.
bool admitWeakEdge(LinearDecoderState& s) {
    EdgeTable& e = s.edges;
    const int minimumSwing = 50 * s.profile.length;
    if (e.strongCount + 2 > kMaxStrongEdges) return false;
    int edge = -1;
    while (e.weakCount > 0) {
        const int k = e.weakStack[--e.weakCount];
        if (!e.strong[k] && e.weakRank[k] >= 0 && e.position[k] >= 0) {
            edge = k;
            break;
        }
    }
    if (edge < 0) return false;
    e.weakRank[edge] = -1;
    e.strong[edge] = 1;
    const int parity = edge & 1;
    int q = 0;
    while (q < e.strongCount && e.strongList[q] < edge) ++q;
    if (q == 1 && e.strongList[0] < 0 && parity == 0) {
        e.strongList[0] = edge;  // takes the place of the leading placeholder
        return true;
    }
    if ((q & 1) == parity) {
        insertStrongEntry(e, q, edge);
        if (q + 1 == e.strongCount) return true;  // a placeholder at the end is dropped
        insertStrongEntry(e, q + 1, -1);
        resolvePlaceholder(e, q + 1, minimumSwing);
    } else {
        insertStrongEntry(e, q, -1);
        insertStrongEntry(e, q + 1, edge);
        if (q > 0) resolvePlaceholder(e, q, minimumSwing);  // one at the start stays
    }
    return true;
}

}  // namespace

void setSplitRatios(LinearDecoderState& s) {
    const uint32_t mask = s.options.symbologyMask;
    const uint32_t addOns = kEan13AddOnBit | kUpcEAddOnBit;
    int r = 10;
    if (mask & (kPostalSymbologies | kPharmacodeBit)) r = 6;
    else if (mask & addOns) r = 17;
    else if (mask & kDataBarSymbologies) r = 15;
    s.splitRatioOther = (mask & addOns) ? 10 : r;
    if (mask == kDefaultSymbologies && s.options.quietZoneRatio >= 4) r = s.options.quietZoneRatio;
    s.splitRatio = r;
}

void resetSegmentBounds(LinearDecoderState& s) {
    s.boundsMinX = s.boundsMinY = 10000;
    s.boundsMaxX = s.boundsMaxY = 0;
}

DispatchResult dispatchSegment(LinearDecoderState& s, int strongThreshold) {
    prepareContext(s, strongThreshold);
    s.previousCount = 0;
    const int passes = s.edges.strongCount / 2;
    for (int pass = 0; pass < passes; ++pass) {
        const int n = buildSegment(s);
        if (n >= 5 && !repeatsPreviousPass(s, n)) {
            DispatchResult r = runDecoders(s, n);
            if (r.value > 0) {
                if (!testQuietZones(s, symbologyOf(r.value), n, strongThreshold, &r.quietZoneOk))
                    return {};
                if (s.extentTestArmed && !passesExtentTest(s)) r.value = kRejectedByExtent;
                return r;
            }
            if (r.value != kNotThisSymbology) return r;
        }
        if (!admitWeakEdge(s)) break;
    }
    return {};
}

}  // namespace symdec::linear

/*
 * Confirms a decoded symbol by reading it again along lines laid beside the first read across the
 * bars' height. assignSlot places the read in one of kReadSlots positions between the corners of
 * the traced quad and fills slotStart/slotEnd. rescanSlots then samples and dispatches every other
 * slot line, storing each read or recording its failure in s.results[s.resultCount]. confirmReads
 * then weighs the stored reads against the reference, returning status flags or kConfirmLater.
 * Both work from the shared reference fields (data, length, checked flag, slot), which rescanSlots
 * replaces when a verified read follows an unverified reference.
 */
#include "linear/scan/confirmation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "linear/scan/dispatch.h"
#include "linear/scan/grading.h"
#include "linear/scan/scan_line.h"

namespace symdec::linear {
namespace {

bool insideImage(const LinearDecoderState& s, Point p) {
    return p.x >= 0 && p.y >= 0 && p.x < s.width && p.y < s.height;
}

Point offsetPoint(Point p, double k, double vx, double vy) {
    // Each offset is rounded on its own; for example k = -2 and vx = 3.4 gives lround(-6.8) = -7.
    return {p.x + static_cast<int>(std::lround(k * vx)), p.y + static_cast<int>(std::lround(k * vy))};
}

// Larger axis distance; for example (0,0) and (3,-5) give 5.
int chebyshev(Point a, Point b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

// Element boundaries of a line that decoded nothing: its strong edges,
// bracketed by the profile's first and last sample.
void bracketStrongEdges(LinearDecoderState& s) {
    const EdgeTable& e = s.edges;
    int n = 0;
    // A leading 0 and a trailing last sample keep the layout testQuietZones writes, so
    // edgePositions[1] and [n-2] are the outer symbol edges that readEndPoints takes.
    s.edgePositions[n++] = 0;
    int firstEdge = -1;
    for (int k = 0; k < e.strongCount; ++k) {
        const int edge = e.strongList[k];
        // Negative list entries are placeholders, not edges.
        if (edge < 0) continue;
        if (firstEdge < 0) firstEdge = edge;
        s.edgePositions[n++] = e.position[edge];
    }
    // The max keeps the bracket at 0 for an empty profile.
    s.edgePositions[n++] = static_cast<float>(std::max(s.profile.count - 1, 0));
    s.symbolEdgeCount = n;
    // Element 1 follows the first strong edge.
    s.firstElementDark = firstEdge < 0 || (((firstEdge & 1) == 0) == e.firstEdgeFalling);
}

void refreshAverages(ResultRecord& result) {
    std::fill(result.averageGrades, result.averageGrades + kGradeValues, 0.0f);
    averageGrades(result);
}

void setReference(LinearDecoderState& s, const ReadSlot& read, int slot, bool checked) {
    // The whole buffer is copied, not just `length` bytes.
    std::memcpy(s.referenceData, read.data, sizeof s.referenceData);
    s.referenceLength = read.length;
    s.referenceChecked = checked;
    s.referenceSlot = slot;
}

}  // namespace

void readEndPoints(const LinearDecoderState& s, Point* start, Point* end) {
    *start = profilePoint(s, s.edgePositions[1]);
    *end = profilePoint(s, s.edgePositions[s.symbolEdgeCount - 2]);
    // Swapping puts start and end in reading order rather than profile order.
    if (s.segment.readReversed) std::swap(*start, *end);
}

void storeRead(LinearDecoderState& s, ResultRecord& result, int slot, Point start, Point end,
               bool quietZoneOk, uint8_t checkOk, float decodability) {
    ReadSlot& read = result.reads[slot];
    const SegmentContext& c = s.segment;
    read.used = true;
    // Clamping keeps the memcpy length between 0 and kMaxDecodedLength even if a decoder reports a
    // bad length.
    read.length = std::clamp(c.decodedLength, 0, kMaxDecodedLength);
    std::memcpy(read.data, c.decodedData, read.length);
    read.data[read.length] = '\0';
    read.start = start;
    read.end = end;
    read.quietZone = quietZoneOk ? 1 : 0;
    read.checkOk = checkOk ? 1 : 0;
    if (s.options.gradingEnabled) {
        measureProfile(s);
        // A decode-input measurement of 4.0 marks a successful read; confirmReads counts only
        // reads with exactly this value.
        recordMeasurement(s, read.measurement, 4.0f, decodability);
        gradeRead(read.measurement, read.grades);
        refreshAverages(result);
    } else {
        read.measurement[kDecodeInput] = 4.0f;
    }
}

void recordFailedRead(LinearDecoderState& s, ResultRecord& result, int slot, bool measured) {
    ReadSlot& read = result.reads[slot];
    if (!s.options.gradingEnabled) {
        // With grading off, a failure is still marked 0 so it is never taken for a successful
        // read.
        read.measurement[kDecodeInput] = 0.0f;
        return;
    }
    if (measured) {
        // No decoder set symbol bounds on a failed line, so the strong edges supply the element
        // boundaries before measuring.
        bracketStrongEdges(s);
        measureProfile(s);
    }
    recordMeasurement(s, read.measurement, measured ? 0.0f : -1.0f, -1.0f);
    gradeRead(read.measurement, read.grades);
    refreshAverages(result);
}

int assignSlot(LinearDecoderState& s, Point start, Point end, const Quad& quad, int divisions) {
    const Point c0 = quad.corner[0], c1 = quad.corner[1], c2 = quad.corner[2], c3 = quad.corner[3];
    const double sideX = c1.x - c0.x, sideY = c1.y - c0.y;
    // A c0 -> c1 side shorter than 4 pixels (squared length below 16) is too short to lay slots
    // along.
    if (sideX * sideX + sideY * sideY < 16) return -1;
    const double stepX = sideX / divisions, stepY = sideY / divisions;
    // Projects start onto c0 -> c1 along its dominant axis; for example side (100,10) with 10
    // divisions gives step (10,1), and start.x - c0.x = 34 gives t = 3.4, steps 3 and slot 2.
    const double t = std::fabs(sideX) >= std::fabs(sideY) ? (start.x - c0.x) / stepX
                                                          : (start.y - c0.y) / stepY;
    const int steps = std::clamp(static_cast<int>(std::lround(t)), 1, kReadSlots);
    const int slot = steps - 1;
    // Slot lines: starts a whole step apart along c0 -> c1, ends spaced so
    // that they fill c3 -> c2 with the read's own line at `slot`.
    const double belowX = double(end.x - c3.x) / steps, belowY = double(end.y - c3.y) / steps;
    const double aboveX = double(c2.x - end.x) / (divisions - steps);
    const double aboveY = double(c2.y - end.y) / (divisions - steps);
    for (int k = 0; k < kReadSlots; ++k) {
        s.slotStart[k] = offsetPoint(start, k - slot, stepX, stepY);
        s.slotEnd[k] = k < slot ? offsetPoint(end, k - slot, belowX, belowY)
                                : offsetPoint(end, k - slot, aboveX, aboveY);
        // One slot line leaving the image rejects the whole layout.
        if (!insideImage(s, s.slotStart[k]) || !insideImage(s, s.slotEnd[k])) return -1;
    }
    return slot;
}

bool rescanSlots(LinearDecoderState& s, int slot, int leftZone, int rightZone) {
    ResultRecord& result = s.results[s.resultCount];
    for (int k = 0; k < kReadSlots; ++k) {
        if (k == slot) continue;
        DispatchResult r;
        const bool sampled = sampleBetween(s, s.slotStart[k], s.slotEnd[k], leftZone, rightZone) > 0;
        if (sampled) {
            // The strong-edge threshold scales with profile length and window contrast.
            const int strongThreshold = 10 * s.profile.length * s.windowContrast;
            if (extractEdges(s, strongThreshold)) r = dispatchSegment(s, strongThreshold);
        }
        const bool verified = r.checkOk != 0;
        // Once the reference is verified, an unverified read counts as a failure.
        if (r.value < 1 || (s.referenceChecked && !verified)) {
            // A line that never sampled, or whose read the extent test rejected, is recorded as
            // not measured (-1).
            recordFailedRead(s, result, k, sampled && r.value != kRejectedByExtent);
            continue;
        }
        Point start, end;
        readEndPoints(s, &start, &end);
        if (!s.referenceChecked && verified) {
            // A verified read replaces an unverified reference.
            storeRead(s, result, k, start, end, r.quietZoneOk, r.checkOk, r.decodability);
            result.reportedRead = k;
            setReference(s, result.reads[k], k, true);
            continue;
        }
        const SegmentContext& c = s.segment;
        // Differing data ends the rescan; only a mismatch on the last slot still lets the symbol
        // go on to confirmation.
        if (c.decodedLength != s.referenceLength ||
            std::memcmp(c.decodedData, s.referenceData, s.referenceLength) != 0)
            return k == kReadSlots - 1;
        // End points more than 10 pixels from the slot line's own ends stop the rescan without
        // storing that read, but confirmation may still follow.
        if (chebyshev(start, s.slotStart[k]) > 10 || chebyshev(end, s.slotEnd[k]) > 10) return true;
        storeRead(s, result, k, start, end, r.quietZoneOk, r.checkOk, r.decodability);
    }
    return true;
}

int confirmReads(LinearDecoderState& s, int id, bool checkRequired, int barCount) {
    const ResultRecord& result = s.results[s.resultCount];
    const int referenceSlot = s.referenceSlot;
    const ReadSlot& reference = result.reads[referenceSlot];
    int quietZones = 0, checked = 0, reads = 0, agreeing = 0, farthestSlot = 0;
    double displacement = 0;
    for (int k = 0; k < kReadSlots; ++k) {
        const ReadSlot& read = result.reads[k];
        if (!read.used) continue;
        quietZones += read.quietZone;
        checked += read.checkOk;
        // Quiet zones and check results count the reference and every used slot; agreement and
        // displacement count only the other successful reads.
        if (k == referenceSlot || read.measurement[kDecodeInput] != 4.0f) continue;
        ++reads;
        // A read agrees when the reference data is a prefix of it.
        if (read.length >= s.referenceLength &&
            std::memcmp(read.data, s.referenceData, s.referenceLength) == 0)
            ++agreeing;
        const int startShift = chebyshev(read.start, reference.start);
        const int endShift = chebyshev(read.end, reference.end);
        // Interleaved 2 of 5 and Pharmacode have no start or stop character
        // to set a symbol apart from a run of its own inner bars (or of the
        // strokes of printed text): a line that leaves a tilted row of bars
        // through their ends reads a shorter symbol, and the slot lines laid
        // beside it all meet the same point where the bars end. Their reads
        // count as displaced only by the lesser shift of their two ends.
        const bool unframed = id == kInterleaved2of5 || id == kPharmacode;
        const double shift = unframed ? std::min(startShift, endShift) : (startShift + endShift) / 2.0;
        displacement = std::max(displacement, shift);
        farthestSlot = std::max(farthestSlot, std::abs(k - referenceSlot));
    }
    if (reads == 0) return kConfirmLater;
    // The other reads must lie at least half a bar pitch away.
    const int span = chebyshev(reference.start, reference.end);
    // For example a span of 200 with 20 bars needs some read displaced by at least 5 pixels.
    if (span / (2.0 * std::max(barCount, 1)) > displacement) return kConfirmLater;
    int flags = 0;
    if (quietZones == 0) {
        flags |= kNoQuietZone;
        if (id == kInterleaved2of5 && s.referenceLength < 3) return kConfirmLater;
    }
    // The +1 is the reference, which `checked` also counts.
    if (checkRequired && checked != reads + 1) {
        flags |= kCheckFailed;
        if (id == kCode128 || id == kEan13 || id == kUpcE || id == kEan13AddOn || id == kUpcEAddOn)
            return kConfirmLater;
    }
    if (agreeing < reads) return kConfirmLater;
    if (id == kInterleaved2of5) {
        // Interleaved 2 of 5 reads that all lie within one slot of the reference are flagged but
        // still returned.
        if (farthestSlot < 2) flags |= kNotConfirmed;
    } else if (id == kPharmacode) {
        // Short Pharmacodes need more agreeing reads; for example 8 bars need 5, so at least 4
        // besides the reference.
        const int needed = barCount <= 8 ? 5 : (barCount <= 10 ? 4 : (barCount <= 12 ? 3 : 2));
        if (agreeing < needed - 1) return kConfirmLater;
    }
    return flags;
}

}  // namespace symdec::linear

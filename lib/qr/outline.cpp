#include "qr/outline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace symdec::qr {
namespace {

constexpr int kMaxRuns = 180;
constexpr int kMinEdgePoints = 10;

// Integer line stepping that can go on beyond its end point.
class Bresenham {
public:
    Bresenham(PixelPoint from, PixelPoint to)
        : x_(from.column),
          y_(from.row),
          dx_(std::abs(to.column - from.column)),
          dy_(-std::abs(to.row - from.row)),
          sx_(from.column < to.column ? 1 : -1),
          sy_(from.row < to.row ? 1 : -1),
          error_(dx_ + dy_) {}

    PixelPoint At() const { return {x_, y_}; }
    void Step() {
        const int twice = 2 * error_;
        if (twice >= dy_) {
            error_ += dy_;
            x_ += sx_;
        }
        if (twice <= dx_) {
            error_ += dx_;
            y_ += sy_;
        }
    }
    bool Moves() const { return dx_ != 0 || dy_ != 0; }

    // `steps` Step() calls from the start, at most as many as reach the end
    // point, each position handed to `visit`. Up to the end point the major
    // axis steps every time, so only the minor one is tested.
    template <typename Visit>
    void Walk(int steps, Visit&& visit) {
        if (dx_ >= -dy_) {
            for (int k = 0; k < steps; ++k) {
                if (2 * error_ <= dx_) {
                    error_ += dx_;
                    y_ += sy_;
                }
                error_ += dy_;
                x_ += sx_;
                visit(PixelPoint{x_, y_});
            }
        } else {
            for (int k = 0; k < steps; ++k) {
                if (2 * error_ >= dy_) {
                    error_ += dy_;
                    x_ += sx_;
                }
                error_ += dx_;
                y_ += sy_;
                visit(PixelPoint{x_, y_});
            }
        }
    }

private:
    int x_, y_, dx_, dy_, sx_, sy_, error_;
};

void Rasterise(PixelPoint from, PixelPoint to, std::vector<PixelPoint>& out) {
    out.clear();
    Bresenham walk(from, to);
    for (;;) {
        out.push_back(walk.At());
        if (walk.At().column == to.column && walk.At().row == to.row) return;
        walk.Step();
    }
}

PixelPoint ClampToRegion(const ImageRegion& region, PixelPoint p) {
    return {std::clamp(p.column, 0, region.columnCount - 1), std::clamp(p.row, 0, region.rowCount - 1)};
}

PixelPoint Truncated(const ImageRegion& region, PointF p) {
    return ClampToRegion(region, {static_cast<int>(p.x), static_cast<int>(p.y)});
}

PointF CentreOf(const FinderPattern& p) { return {static_cast<double>(p.column), static_cast<double>(p.row)}; }
PointF ToPointF(PixelPoint p) { return {static_cast<double>(p.column), static_cast<double>(p.row)}; }

// `p` moved away from `centre` along the line through both by `distance`.
PointF Away(PointF p, PointF centre, double distance) {
    const PointF direction = p - centre;
    const double length = Length(direction);
    return length > 0.0 ? p + (distance / length) * direction : p;
}

// Detector state of one transition line: running extremes and steepest
// steps since the last transition.
struct TransitionDetector {
    int threshold;
    bool dark = false;
    int low = 0, high = 0;
    int steepestFall = 0, steepestRise = 0;
    PixelPoint fallAt{}, riseAt{};
    int transitions = 0;

    // One step from `previous` (at `previousAt`) to `value` (at `at`); returns
    // +1 for a recognised rise, -1 for a recognised fall, 0 otherwise.
    int Step(int previous, PixelPoint previousAt, int value, PixelPoint at) {
        const int step = value - previous;
        if (step < steepestFall) {
            steepestFall = step;
            fallAt = at;  // first dark pixel of the step
        }
        if (step > steepestRise) {
            steepestRise = step;
            riseAt = previousAt;  // last dark pixel of the step
        }
        high = std::max(high, value);
        low = std::min(low, value);
        const bool recognised = dark ? value - low > threshold : high - value > threshold;
        if (!recognised) return 0;
        dark = !dark;
        ++transitions;
        low = high = value;
        steepestFall = steepestRise = 0;
        return dark ? -1 : 1;
    }
};

// The steepest fall (kFall) or rise among the steps into slots from .. to,
// against `steepest` so far (a fall counted positive): the first step that
// beats it gives `slot`, that of the step's dark pixel.
template <bool kFall>
void SteepestStep(const int* values, int from, int to, int& steepest, int& slot) {
    for (int s = from; s <= to; ++s) {
        const int step = kFall ? values[s - 1] - values[s] : values[s] - values[s - 1];
        if (step > steepest) {
            steepest = step;
            slot = kFall ? s : s - 1;
        }
    }
}

// The detector's work over the `steps` pixels after the walk's current one,
// all inside the region: the same transitions, entry and exit as
// TransitionDetector::Step. The walk first gathers the pixels (pixel k of
// the segment in slot k + 3 of `points` and `values`, slot 2 the walk's
// current pixel, slots 0 and 1 the detector's points so far). The
// transitions are then found from the extremes alone, and the steepest
// steps looked for only in the stretches that give a point: that of the
// first fall (the entry), of the last rise (the exit), and the stretch
// still open at the end when the walk goes on in dark. With a positive
// threshold a recognised transition always holds a step its way, so its
// stretch never takes its point from an earlier one. Leaves walk, at,
// previous and the detector as the step-by-step walk would; the detector's
// extremes, steepest steps and points only when it ends in dark, the only
// case in which it is used further.
void WalkSegment(const ImageRegion& region, int steps, Bresenham& walk, PixelPoint& at, int& previous,
                 TransitionDetector& detector, std::array<int, 256>& histogram, PixelPoint* points, int* values,
                 PixelPoint& entry, bool& hasEntry, PixelPoint& exit, bool& hasExit) {
    points[0] = detector.fallAt;
    points[1] = detector.riseAt;
    points[2] = at;
    values[2] = previous;
    const int end = steps + 3;
    int slot = 3;
    walk.Walk(steps, [&](PixelPoint next) {
        points[slot] = next;
        const int value = region.At(next.row, next.column);
        values[slot++] = value;
        ++histogram[static_cast<size_t>(value)];
    });
    // The steepest steps a stretch starts from: the detector's own for the
    // first, none for later ones.
    auto steepestFallFrom = [&](int from) { return from == 3 ? -detector.steepestFall : 0; };
    auto steepestRiseFrom = [&](int from) { return from == 3 ? detector.steepestRise : 0; };
    int low = detector.low, high = detector.high;
    bool dark = detector.dark;
    const int threshold = detector.threshold;
    int from = 3;  // the first slot since the last transition
    int riseFrom = 0, riseTo = -1;  // the stretch of the last rise
    for (int slot = 3;; ++slot) {
        // In dark only a rise from the minimum ends the stretch, in light
        // only a fall from the maximum: the other extreme waits.
        if (dark) {
            for (; slot < end && values[slot] - (low = std::min(low, values[slot])) <= threshold; ++slot) {}
        } else {
            for (; slot < end && (high = std::max(high, values[slot])) - values[slot] <= threshold; ++slot) {}
        }
        if (slot == end) break;
        dark = !dark;
        ++detector.transitions;
        low = high = values[slot];
        if (dark && !hasEntry) {
            int steepest = steepestFallFrom(from), fallSlot = 0;
            SteepestStep<true>(values, from, slot, steepest, fallSlot);
            entry = points[fallSlot];
            hasEntry = true;
        }
        if (!dark) {
            riseFrom = from;
            riseTo = slot;
        }
        from = slot + 1;
    }
    if (riseTo >= 0) {
        int steepest = steepestRiseFrom(riseFrom), riseSlot = 1;
        SteepestStep<false>(values, riseFrom, riseTo, steepest, riseSlot);
        exit = points[riseSlot];
        hasExit = true;
    }
    if (dark) {
        int steepestFall = steepestFallFrom(from), fallSlot = 0;
        int steepestRise = steepestRiseFrom(from), riseSlot = 1;
        SteepestStep<true>(values, from, end - 1, steepestFall, fallSlot);
        SteepestStep<false>(values, from, end - 1, steepestRise, riseSlot);
        for (int slot = from; slot < end; ++slot) high = std::max(high, values[slot]);
        detector.fallAt = points[fallSlot];
        detector.riseAt = points[riseSlot];
        detector.steepestFall = -steepestFall;
        detector.steepestRise = steepestRise;
        detector.low = low;
        detector.high = high;
    }
    detector.dark = dark;
    at = points[end - 1];
    previous = values[end - 1];
}

}  // namespace

OutlineFitter::OutlineFitter(int lineCapacity) : runs_(kMaxRuns) {
    const size_t capacity = static_cast<size_t>(lineCapacity) + 2;
    rasterA_.reserve(capacity);
    rasterB_.reserve(capacity);
    linePoints_.resize(capacity + 1);
    lineValues_.resize(capacity + 1);
    for (auto& points : edgePoints_) points.reserve(capacity);
}

int OutlineFitter::FitTriple(const ImageRegion& region, const FinderTriple& triple, bool relaxed, Quad& corners) {
    const FinderPattern& f = triple.first;
    const FinderPattern& c = triple.corner;
    const FinderPattern& t = triple.third;
    OutlineInput input;
    input.centre = 0.5 * (CentreOf(f) + CentreOf(t));
    const int meanSize = (f.size + t.size) / 2;
    const PointF d = CentreOf(f) + CentreOf(t) - CentreOf(c);
    const PointF centres[4] = {CentreOf(f), CentreOf(c), CentreOf(t), d};
    const int sizes[4] = {f.size, c.size, t.size, meanSize};
    for (int i = 0; i < 4; ++i) {
        const double distance = relaxed ? std::max(2.15 * sizes[i], 12.0) : 2.64 * sizes[i];
        input.outward[static_cast<size_t>(i)] = Truncated(region, Away(centres[i], input.centre, distance));
    }
    if (relaxed) RelaxedOutwardPoints(region, triple, input.centre, input.outward);
    input.firstThreshold = ((f.light + c.light + t.light) - (f.dark + c.dark + t.dark)) / 9;
    input.module = (f.size + t.size) / 6.0;
    input.meanSize = meanSize;
    input.outsideLimit = 4.0;
    return FitEdges(region, input, corners);
}

// Moves the four points outwards, one edge at a time, until the segments
// between neighbouring points cross no dark pixel (or for sixteen rounds),
// and keeps for each point the position where its edge was lightest.
void OutlineFitter::RelaxedOutwardPoints(const ImageRegion& region, const FinderTriple& triple, PointF centre,
                                         std::array<PixelPoint, 4>& outward) {
    const FinderPattern* patterns[4] = {&triple.first, &triple.corner, &triple.third, nullptr};
    const PointF centres[4] = {CentreOf(triple.first), CentreOf(triple.corner), CentreOf(triple.third),
                               CentreOf(triple.first) + CentreOf(triple.third) - CentreOf(triple.corner)};
    const int sizes[4] = {triple.first.size, triple.corner.size, triple.third.size,
                          (triple.first.size + triple.third.size) / 2};
    PointF points[4];
    PointF best[4];
    for (int i = 0; i < 4; ++i) {
        points[i] = ToPointF(Truncated(region, Away(centres[i], centre, 1.7 * sizes[i])));
        best[i] = points[i];
    }
    PointF steps[4];
    for (int e = 0; e < 4; ++e) {
        const PointF direction = (centres[e] + centres[(e + 1) % 4]) - (centres[(e + 2) % 4] + centres[(e + 3) % 4]);
        const double length = std::max((sizes[e] + sizes[(e + 1) % 4]) / 16.0, 0.5);
        const double norm = Length(direction);
        steps[e] = norm > 0.0 ? (length / norm) * direction : PointF{};
    }
    // The fourth corner has no pattern: it takes its neighbour's threshold.
    auto thresholdOf = [&](int point, int neighbour) {
        return patterns[point] ? patterns[point]->threshold : patterns[neighbour]->threshold;
    };
    int lastCount[4] = {9999, 9999, 9999, 9999};
    int bestFirst[4] = {9999, 9999, 9999, 9999};
    int bestSecond[4] = {9999, 9999, 9999, 9999};
    for (int iteration = 0; iteration < 16; ++iteration) {
        for (int e = 0; e < 4; ++e) {
            if (lastCount[e] <= 0) continue;
            const int a = e, b = (e + 1) % 4;
            const PixelPoint from{static_cast<int>(points[a].x), static_cast<int>(points[a].y)};
            const PixelPoint to{static_cast<int>(points[b].x), static_cast<int>(points[b].y)};
            const int steps2 = std::max(std::abs(to.column - from.column), std::abs(to.row - from.row));
            int halves[2] = {0, 0};
            for (int k = 0; k <= steps2; ++k) {
                const int column = steps2 ? from.column + (to.column - from.column) * k / steps2 : from.column;
                const int row = steps2 ? from.row + (to.row - from.row) * k / steps2 : from.row;
                const int half = 2 * k < steps2 ? 0 : 1;
                if (!region.Contains(row, column)) {
                    halves[0] = halves[1] = 999;
                    break;
                }
                const int threshold = half == 0 ? thresholdOf(a, b) : thresholdOf(b, a);
                if (region.At(row, column) < threshold) ++halves[half];
            }
            lastCount[e] = halves[0] + halves[1];
            if (halves[0] < bestFirst[e]) {
                bestFirst[e] = halves[0];
                best[a] = points[a];
            }
            if (halves[1] < bestSecond[e]) {
                bestSecond[e] = halves[1];
                best[b] = points[b];
            }
            PointF& moved = halves[1] > halves[0] ? points[a] : points[b];
            moved = ToPointF(Truncated(region, moved + steps[e]));
        }
    }
    for (int i = 0; i < 4; ++i) {
        const int edges[2] = {i, (i + 3) % 4};  // the edges that start and end at point i
        bool useBest = false;
        for (int e : edges) useBest = useBest || 2 * (bestFirst[e] + bestSecond[e]) < lastCount[e];
        outward[static_cast<size_t>(i)] = Truncated(region, useBest ? best[i] : points[i]);
    }
}

int OutlineFitter::FitEdges(const ImageRegion& region, const OutlineInput& input, Quad& corners) {
    for (auto& points : edgePoints_) points.clear();
    const auto& o = input.outward;
    Sweep(region, o[1], o[0], o[2], o[3], input.firstThreshold, edgePoints_[0], edgePoints_[2]);
    Sweep(region, o[1], o[2], o[0], o[3], input.firstThreshold, edgePoints_[1], edgePoints_[3]);
    LineF lines[4];
    for (int e = 0; e < 4; ++e) {
        if (const int code = FitEdgeLine(edgePoints_[static_cast<size_t>(e)], input, lines[e]); code != 0) return code;
        // The transition points are the outermost dark pixels, whose centres
        // lie half a pixel inside the symbol's border: move the line out onto
        // the border (its normal points outwards).
        lines[e].c -= 0.5;
    }
    // Corner k lies on edge lines k - 1 and k: P1 = 0 x 1, P2 = 1 x 2, P3 = 2 x 3, P0 = 3 x 0.
    for (int k = 0; k < 4; ++k) {
        PointF& corner = corners[static_cast<size_t>(k)];
        if (!Intersect(lines[(k + 3) % 4], lines[k], corner)) return 3;
        corner.x = std::clamp(corner.x, 0.0, static_cast<double>(region.columnCount - 1));
        corner.y = std::clamp(corner.y, 0.0, static_cast<double>(region.rowCount - 1));
    }
    auto cross = [&](int origin, int a, int b) {
        return static_cast<long long>(Cross(corners[static_cast<size_t>(a)] - corners[static_cast<size_t>(origin)],
                                            corners[static_cast<size_t>(b)] - corners[static_cast<size_t>(origin)]));
    };
    const bool convex = cross(0, 1, 3) >= 1 && cross(1, 0, 2) <= -1 && cross(2, 1, 3) <= -1 && cross(3, 0, 2) >= 1;
    return convex ? 0 : 3;
}

// Lines from each pixel of segment a0 -> a1 to the matching pixel of b0 ->
// b1: the first entry into dark belongs to the edge on the a side, the last
// exit from dark to the edge on the b side.
void OutlineFitter::Sweep(const ImageRegion& region, PixelPoint a0, PixelPoint a1, PixelPoint b0, PixelPoint b1,
                          int t0, std::vector<PixelPoint>& entries, std::vector<PixelPoint>& exits) {
    Rasterise(a0, a1, rasterA_);
    Rasterise(b0, b1, rasterB_);
    const size_t lines = std::min(rasterA_.size(), rasterB_.size());
    int threshold = t0;
    for (size_t i = 0; i < lines; ++i) {
        PixelPoint entry, exit;
        bool hasEntry = false, hasExit = false;
        const int transitions = WalkLine(region, ClampToRegion(region, rasterA_[i]), ClampToRegion(region, rasterB_[i]),
                                         threshold, entry, hasEntry, exit, hasExit);
        if (hasEntry) {
            entries.push_back(entry);
            if (hasExit) exits.push_back(exit);
        }
        threshold = t0;
        if (transitions >= 2) {
            // Grey levels an eighth of the way in from either end of the line's histogram.
            int low = 0, high = 255;
            for (int cumulative = 0; low < 255; ++low) {
                cumulative += lineHistogram_[static_cast<size_t>(low)];
                if (8 * cumulative > linePixelCount_) break;
            }
            for (int cumulative = 0; high > 0; --high) {
                cumulative += lineHistogram_[static_cast<size_t>(high)];
                if (8 * cumulative > linePixelCount_) break;
            }
            const int halfSwing = high <= low + 12 ? 6 : (high - low) / 2;
            threshold = (halfSwing + t0) / 2;
        }
    }
}

// Walks one transition line; a line that ends inside a dark area goes on to
// the region border to find where it leaves it. Returns the number of
// transitions; the histogram of the line's pixels is left in lineHistogram_.
int OutlineFitter::WalkLine(const ImageRegion& region, PixelPoint from, PixelPoint to, int threshold,
                            PixelPoint& entry, bool& hasEntry, PixelPoint& exit, bool& hasExit) {
    lineHistogram_.fill(0);
    TransitionDetector detector{threshold};
    Bresenham walk(from, to);
    PixelPoint at = walk.At();
    int previous = region.At(at.row, at.column);
    detector.low = detector.high = previous;
    ++lineHistogram_[static_cast<size_t>(previous)];
    linePixelCount_ = 1;
    // Both ends lie in the region, and so does the segment between them,
    // which the walk covers in as many steps as its longer span.
    const int steps = std::max(std::abs(to.column - from.column), std::abs(to.row - from.row));
    if (linePoints_.size() < static_cast<size_t>(steps) + 3) {
        linePoints_.resize(static_cast<size_t>(steps) + 3);
        lineValues_.resize(static_cast<size_t>(steps) + 3);
    }
    WalkSegment(region, steps, walk, at, previous, detector, lineHistogram_, linePoints_.data(), lineValues_.data(),
                entry, hasEntry, exit, hasExit);
    linePixelCount_ += steps;
    // Beyond the segment the walk goes on, while in dark, until it leaves
    // the dark or the region.
    while (detector.dark) {
        walk.Step();
        const PixelPoint next = walk.At();
        if (!region.Contains(next.row, next.column)) {
            if (detector.steepestRise > 0) {
                exit = detector.riseAt;
                hasExit = true;
            }
            break;
        }
        const int value = region.At(next.row, next.column);
        // Only a rise can end the dark.
        if (detector.Step(previous, at, value, next) != 0) {
            exit = detector.riseAt;
            hasExit = true;
            break;
        }
        previous = value;
        at = next;
    }
    return detector.transitions;
}

int OutlineFitter::FitEdgeLine(const std::vector<PixelPoint>& points, const OutlineInput& input, LineF& line) {
    if (static_cast<int>(points.size()) < kMinEdgePoints) return 3;
    const int runCount = BuildRuns(points, input);
    if (runCount < 0) return 3;

    int largest = 0;
    for (int i = 0; i < runCount; ++i) largest = std::max(largest, runs_[static_cast<size_t>(i)].count);
    auto mean = [&](int i) {
        const Run& r = runs_[static_cast<size_t>(i)];
        return PointF{r.sumX / r.count, r.sumY / r.count};
    };
    const double tolerance = 0.2 * input.module;
    const double outsideLimit = input.outsideLimit * input.module;
    int bestScore = -32768;
    bool found = false;
    for (int i = 0; i + 1 < runCount; ++i) {
        if (runs_[static_cast<size_t>(i)].count < largest / 4) continue;
        for (int j = 0; j < runCount; ++j) {
            if (j == i || std::abs(j - i) <= runCount / 3 - 1) continue;
            LineF candidate;
            if (!LineThrough(mean(i), mean(j), input.centre, candidate)) continue;
            if (-candidate.Distance(input.centre) < 5.0) continue;
            int on = 0, outside = 0;
            for (int r = runCount - 1; r >= 0; --r) {
                const Run& run = runs_[static_cast<size_t>(r)];
                for (int k = 0; k < run.stored; ++k) {
                    const double d = candidate.Distance(ToPointF(run.points[static_cast<size_t>(k)]));
                    if (d > tolerance) {
                        ++outside;
                    } else if (d >= -tolerance) {
                        ++on;
                    }
                }
                if (outside > outsideLimit && outside > on) break;
            }
            if (on - outside > bestScore) {
                bestScore = on - outside;
                line = candidate;
                found = true;
            }
        }
    }
    return found ? 0 : 2;
}

// Cuts the points into runs of neighbouring points. Returns the number of
// runs that count, or -1 for too many runs.
int OutlineFitter::BuildRuns(const std::vector<PixelPoint>& points, const OutlineInput& input) {
    const size_t n = points.size();
    const bool alongX = std::abs(points[n - 3].column - points[2].column) >= std::abs(points[n - 3].row - points[2].row);
    const double m = input.module;
    const double alongLimit = std::max(std::floor(m / 2.0), 2.0);
    const double acrossLimit = m / 2.0;
    const int shortRun = std::min(static_cast<int>(m / 2.0 + 1.0), 5);
    const int storeLimit = std::min(35, 4 * input.meanSize);
    auto fits = [&](PixelPoint p, PixelPoint last) {
        const int dx = std::abs(p.column - last.column), dy = std::abs(p.row - last.row);
        return alongX ? dx <= alongLimit && dy <= acrossLimit : dy <= alongLimit && dx <= acrossLimit;
    };
    int current = 0;
    runs_[0] = Run{};
    for (const PixelPoint& p : points) {
        Run* run = &runs_[static_cast<size_t>(current)];
        if (run->count > 0 && !fits(p, run->last)) {
            if (run->count < shortRun) {
                if (run->count <= 2 && current > 0 && fits(p, runs_[static_cast<size_t>(current - 1)].last)) {
                    run = &runs_[static_cast<size_t>(--current)];
                } else {
                    *run = Run{};
                }
            } else {
                if (++current == kMaxRuns) return -1;
                run = &runs_[static_cast<size_t>(current)];
                *run = Run{};
            }
        }
        run->sumX += p.column;
        run->sumY += p.row;
        ++run->count;
        run->last = p;
        if (run->stored < storeLimit) {
            run->points[static_cast<size_t>(run->stored++)] = p;
        } else if (run->stored > 0) {
            run->points[static_cast<size_t>(run->stored - 1)] = p;
        }
    }
    const bool lastCounts = runs_[static_cast<size_t>(current)].count >= m / 2.0;
    return current + (lastCounts ? 1 : 0);
}

}  // namespace symdec::qr

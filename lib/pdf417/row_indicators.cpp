#include "pdf417/row_indicators.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "linear/pdf417family/pattern_lookup.h"
#include "pdf417/module_pattern.h"
#include "pdf417/status.h"

namespace symdec::pdf417 {
namespace {

constexpr int kMaxScanPositions = 300;
// The modules at either end of a scan line that the walks over the start or
// stop pattern and its row indicator read: the two codewords, the module
// outside the outline, the first element after the indicator, and room for
// blur.
constexpr float kWalkedModules = 48;

struct Extreme {
    int value;
    int index;  // sample index
};

// The grey profile of the line from `from` to `to`, one sample per pixel of
// the longer coordinate difference; a sample outside the readable area
// repeats the previous one (white before the first).
//
// The walks read the line's two ends only, so a line that lies in the
// readable area is sampled at its ends first and in the middle when a walk
// gets there.
class LineProfile {
public:
    // `endLength`: the pixels at either end that the walks are expected to read.
    LineProfile(const Raster& raster, Point from, Point to, int* buffer, int capacity, float endLength) {
        const Point d = to - from;
        const int steps = std::min(static_cast<int>(std::max(std::fabs(d.row), std::fabs(d.col))), capacity - 1);
        from_ = from;
        step_ = steps > 0 ? d / static_cast<float>(steps) : Point{};
        count_ = steps + 1;
        samples_ = buffer;
        raster_ = &raster;
        if (Readable(from, 0) && Readable(At(static_cast<float>(steps)), 0)) {
            // Every sample is readable: step in 1/65536 pixel. The rounded
            // steps drift by half a unit each at most, so a line that keeps
            // that far and a pixel off the readable area's edges is read
            // without a check per sample.
            const float margin = 1 + static_cast<float>(steps) / 65536;
            unchecked_ = Readable(from, margin) && Readable(At(static_cast<float>(steps)), margin);
            row_ = RoundHalfAway(from.row * 65536), col_ = RoundHalfAway(from.col * 65536);
            rowStep_ = RoundHalfAway(step_.row * 65536), colStep_ = RoundHalfAway(step_.col * 65536);
            const float stepLength = Length(step_);
            const int endSamples = stepLength > 0 ? static_cast<int>(endLength / stepLength) + 2 : count_;
            headEnd_ = std::min(endSamples, count_);
            tailBegin_ = std::max(count_ - endSamples, headEnd_);
            Fill(0, headEnd_);
            Fill(tailBegin_, count_);
            return;
        }
        headEnd_ = tailBegin_ = count_;
        int previous = kWhite;
        for (int k = 0; k < count_; ++k) {
            const Point p = At(static_cast<float>(k));
            const int r = Raster::Floor(p.row), c = Raster::Floor(p.col);
            if (raster.Readable(r, c)) previous = raster.At(r, c);
            samples_[k] = previous;
        }
    }

    int count() const { return count_; }
    Point At(float index) const { return from_ + step_ * index; }
    int operator[](int k) {
        if (k >= headEnd_ && k < tailBegin_) {
            Fill(headEnd_, tailBegin_);
            headEnd_ = tailBegin_;
        }
        return samples_[k];
    }

private:
    // Whether p lies in the readable area, `margin` pixels off its edges.
    bool Readable(Point p, float margin) const {
        const float b = static_cast<float>(raster_->border()) - margin;
        return p.row >= -b && p.row < static_cast<float>(raster_->rows()) + b && p.col >= -b &&
               p.col < static_cast<float>(raster_->columns()) + b;
    }
    void Fill(int begin, int end) {
        for (int k = begin; k < end; ++k) {
            const int row = static_cast<int>((row_ + k * rowStep_) >> 16);
            const int column = static_cast<int>((col_ + k * colStep_) >> 16);
            samples_[k] = unchecked_ ? raster_->Row(row)[column] : raster_->At(row, column);
        }
    }

    Point from_;
    Point step_;
    int count_ = 0;
    int* samples_ = nullptr;
    const Raster* raster_ = nullptr;
    long row_ = 0, col_ = 0, rowStep_ = 0, colStep_ = 0;
    int headEnd_ = 0;    // samples before this index are read
    int tailBegin_ = 0;  // and so are those from this index on
    bool unchecked_ = false;
};

// Walks the samples from `start` in direction `dir`, recording `count`
// alternating extremes (a minimum first unless `maximumFirst`) with the edge
// swing `swing`. `reference` is the extreme before the start (the highest
// value before a first minimum, the lowest before a first maximum), or -1
// for the first sample. Returns false when the line ends first.
bool WalkExtremes(LineProfile& line, int start, int dir, int swing, bool maximumFirst, int count,
                  int reference, Extreme* out) {
    // The walk follows grey values through the sign mask of its direction
    // (0 while it looks for a maximum, -1 for a minimum), in which a
    // minimum reads as a maximum: the candidate is the highest value since
    // the reference, which is the lowest since the last extreme. Only the
    // confirmation of an extreme takes a branch; whether a sample renews
    // the reference or the candidate is unpredictable on noisy lines.
    int mask = maximumFirst ? 0 : -1;
    if (reference < 0) reference = line[start];
    int low = reference ^ mask;
    int high = line[start] ^ mask, highAt = start;
    int recorded = 0;
    for (int k = start + dir; k >= 0 && k < line.count(); k += dir) {
        const int v = line[k] ^ mask;
        // An extreme is confirmed by the swing back from it before a new
        // reference resets the search (one branch for both tests).
        if ((2 * (high - v) > swing) & (high - low > swing)) {
            out[recorded++] = {high ^ mask, highAt};
            if (recorded == count) return true;
            // The other direction from this sample on, the confirmed
            // extreme its reference.
            low = ~high;
            mask = ~mask;
            high = ~v;
            highAt = k;
            continue;
        }
        const bool lower = v < low;
        const bool taken = lower | (v > high);
        low = lower ? v : low;
        high = taken ? v : high;
        highAt = taken ? k : highAt;
    }
    return false;
}

// Where the samples between extremes a and b (in walk order) last cross
// `threshold`, interpolated to 1/16 sample; b's index when they never do.
float Crossing(LineProfile& line, const Extreme& a, const Extreme& b, int dir, float threshold) {
    const bool falling = b.value < a.value;
    float found = static_cast<float>(b.index);
    for (int k = a.index; k != b.index; k += dir) {
        const float here = static_cast<float>(line[k]), next = static_cast<float>(line[k + dir]);
        const bool crosses = falling ? (here >= threshold && next < threshold) : (here < threshold && next >= threshold);
        if (!crosses) continue;
        const float fraction = (here - threshold) / (here - next);
        found = std::round((static_cast<float>(k) + static_cast<float>(dir) * fraction) * 16) / 16;
    }
    return found;
}

float MeanOf(const Extreme* extremes, std::initializer_list<int> which) {
    float sum = 0;
    for (const int i : which) sum += static_cast<float>(extremes[i].value);
    return sum / static_cast<float>(which.size());
}

// A boundary found by a walk over the elements of a pattern or a codeword:
// the crossing between its last two extremes, with the extreme before it
// (for a walk that continues from the boundary). Negative when the walk fails
// or spans fewer than 17 samples.
struct Boundary {
    float position = -1;
    int before = -1;
};

Boundary WalkBoundary(LineProfile& line, const Boundary& from, int dir, int swing, bool maximumFirst, int count,
                      std::initializer_list<int> meanOf) {
    Extreme extremes[10];
    const int start = dir > 0 ? static_cast<int>(std::ceil(from.position)) : static_cast<int>(std::floor(from.position));
    if (start < 0 || start >= line.count()) return {};
    if (!WalkExtremes(line, start, dir, swing, maximumFirst, count, from.before, extremes)) return {};
    if (std::abs(extremes[count - 1].index - start) < kModulesPerCodeword) return {};
    return {Crossing(line, extremes[count - 2], extremes[count - 1], dir, MeanOf(extremes, meanOf)),
            extremes[count - 2].value};
}

// The codeword between two boundaries of the line: its 17 modules sampled
// at their centres. The table entry, or kInvalidPattern.
uint16_t IndicatorCodeword(const Raster& raster, const LineProfile& line, float begin, float end) {
    int samples[kModulesPerCodeword];
    for (int m = 0; m < kModulesPerCodeword; ++m) {
        samples[m] = raster.At(line.At(begin + (end - begin) * (static_cast<float>(m) + 0.5f) / kModulesPerCodeword));
    }
    float contrast = 0;
    return pdf417family::LookupPattern(ModulePattern(samples, contrast));
}

struct Histograms {
    int rowGroups[30] = {};   // (rows - 1) div 3
    int rowRemainder[3] = {};  // (rows - 1) mod 3
    int level[9] = {};
    int columns[30] = {};      // columns - 1

    // Votes one indicator; returns its 1-based row number (left indicators)
    // or 0.
    int Vote(uint16_t entry, bool left) {
        const int value = pdf417family::EntryValue(entry);
        const int x = value % 30, group = value / 30;
        // The cluster cycles the three facts; the right indicator is one step on.
        const int cluster = pdf417family::EntryCluster(entry) / 3;
        switch ((cluster + (left ? 0 : 2)) % 3) {
            case 0: ++rowGroups[x]; break;
            case 1:
                ++rowRemainder[x % 3];
                if (x / 3 < 9) ++level[x / 3];
                break;
            default: ++columns[x]; break;
        }
        return left ? 3 * group + cluster + 1 : 0;
    }
};

// The most voted bin (the lowest on ties), or -1 when nothing was voted.
template <int N>
int MostVoted(const int (&bins)[N]) {
    int best = -1;
    for (int i = 0; i < N; ++i) {
        if (bins[i] > 0 && (best < 0 || bins[i] > bins[best])) best = i;
    }
    return best;
}

// Least-squares line through the middles of the runs of equal row numbers.
void FitRowLine(const int* rowNumbers, int positions, SymbolDimensions& d) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int points = 0;
    int run = 0;
    while (run < positions) {
        const int number = rowNumbers[run];
        if (number < 1 || number > d.rows) {
            ++run;
            continue;
        }
        int n = 0, k = run;
        for (; k < positions; ++k) {
            if (rowNumbers[k] == number) ++n;
            else if (rowNumbers[k] >= 1 && rowNumbers[k] <= d.rows) break;
        }
        if (n >= 7) {
            const double x = number, y = static_cast<double>(run + n / 2) * d.rows / positions;
            sx += x, sy += y, sxx += x * x, sxy += x * y;
            ++points;
        }
        run = k;
    }
    const double denominator = points * sxx - sx * sx;
    if (points < 2 || std::fabs(denominator) < 1e-9) return;
    d.slope = static_cast<float>((points * sxy - sx * sy) / denominator);
    d.offset = static_cast<float>((sy - d.slope * sx) / points);
    d.lineEstablished = true;
}

}  // namespace

int ReadRowIndicators(DecoderState& state, const Candidate& candidate, SymbolDimensions& dimensions) {
    dimensions = {};
    const Point* p = candidate.extended;
    const float startSide = Distance(p[kP0], p[kP1]);
    if (startSide < 8) return kIndicatorsNotFound;
    const int positions = std::clamp(2 * static_cast<int>(startSide), 30, kMaxScanPositions);
    const int swing = state.entry.swing;
    const float module = candidate.width / kModulesPerCodeword;
    Histograms votes;
    int rowNumbers[kMaxScanPositions];
    for (int s = 0; s < positions; ++s) {
        if (state.timer.Expired()) return kNotFound;
        rowNumbers[s] = 0;
        const float f = (static_cast<float>(s) + 0.5f) / static_cast<float>(positions);
        // The walks begin a module outside the outline, in the quiet zone,
        // so that a blurred outer edge still starts them on light ground.
        const Point startSide = p[kP0] + (p[kP1] - p[kP0]) * f, stopSide = p[kP3] + (p[kP2] - p[kP3]) * f;
        const Point outwards = Unit(stopSide - startSide) * module;
        const Point from = startSide - outwards, to = stopSide + outwards;
        LineProfile line(state.raster, from, to, state.profile.get(), state.lineBufferLength, kWalkedModules * module);
        // Left: past the start pattern's eight elements, then the indicator's own.
        const Boundary leftBegin = WalkBoundary(line, {0, -1}, 1, swing, false, 9, {1, 2, 3, 4, 5, 6});
        const Boundary leftEnd =
            leftBegin.position < 0 ? Boundary{} : WalkBoundary(line, leftBegin, 1, swing, false, 9, {1, 2, 3, 4, 5, 6});
        if (leftEnd.position > 0) {
            const uint16_t entry = IndicatorCodeword(state.raster, line, leftBegin.position, leftEnd.position);
            if (entry != pdf417family::kInvalidPattern) rowNumbers[s] = votes.Vote(entry, true);
        }
        // Right: back over the stop pattern's nine elements, then the
        // indicator's. A one-sided candidate's stop side is only assumed,
        // and what lies there is data, not an indicator.
        if (candidate.oneSided) continue;
        const Boundary last{static_cast<float>(line.count() - 1), -1};
        const Boundary rightEnd = WalkBoundary(line, last, -1, swing, false, 10, {1, 2, 4, 5, 6});
        const Boundary rightBegin =
            rightEnd.position < 0 ? Boundary{} : WalkBoundary(line, rightEnd, -1, swing, true, 9, {1, 2, 3, 4, 5, 6});
        if (rightBegin.position > 0) {
            const uint16_t entry = IndicatorCodeword(state.raster, line, rightBegin.position, rightEnd.position);
            if (entry != pdf417family::kInvalidPattern) votes.Vote(entry, false);
        }
    }
    const int groups = MostVoted(votes.rowGroups), remainder = MostVoted(votes.rowRemainder);
    const int level = MostVoted(votes.level), columns = MostVoted(votes.columns);
    if (groups < 0 || remainder < 0 || level < 0 || columns < 0) return kIndicatorsNotFound;
    dimensions.rows = 3 * groups + remainder + 1;
    dimensions.columns = columns + 1;
    dimensions.level = level;
    dimensions.ecCount = EcCodewordCount(level);
    const int total = dimensions.rows * dimensions.columns;
    if (total >= 928 || total - dimensions.ecCount < 1) return kIndicatorsNotFound;
    dimensions.dataCount = total - dimensions.ecCount;
    if (state.options.rowLineFit && positions / dimensions.rows >= 15) FitRowLine(rowNumbers, positions, dimensions);
    return kDecoded;
}

}  // namespace symdec::pdf417

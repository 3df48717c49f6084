#include "qr/micro_location.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qr/format_information.h"
#include "qr/sampling.h"

namespace symdec::qr {
namespace {

constexpr int kLocatedBySampling = 1;
constexpr int kNotMicro = 2;
constexpr int kOutside = std::numeric_limits<int>::min();
constexpr int kMaxSampledFormatErrors = 1;

using Corners = std::array<PointF, 4>;

PointF ToPointF(PixelPoint p) { return {static_cast<double>(p.column), static_cast<double>(p.row)}; }

PointF ClipToRegion(const ImageRegion& region, PointF p) {
    return {std::clamp(p.x, 0.0, static_cast<double>(region.columnCount - 1)),
            std::clamp(p.y, 0.0, static_cast<double>(region.rowCount - 1))};
}

// Grey value at a point rounded half up, -1 outside the region.
int GreyRounded(const ImageRegion& region, PointF p) {
    const double x = std::floor(p.x + 0.5), y = std::floor(p.y + 0.5);
    if (!(x >= 0.0 && y >= 0.0 && x < region.columnCount && y < region.rowCount)) return -1;
    return region.At(static_cast<int>(y), static_cast<int>(x));
}

// Side lines k - 1 and k meet in corner k.
bool CornersOfLines(const ImageRegion& region, const LineF lines[4], Corners& corners) {
    for (int k = 0; k < 4; ++k) {
        if (!Intersect(lines[(k + 3) % 4], lines[k], corners[static_cast<size_t>(k)])) return false;
        corners[static_cast<size_t>(k)] = ClipToRegion(region, corners[static_cast<size_t>(k)]);
    }
    return true;
}

LineF LineOf(PointF p, PointF q) {
    LineF line;
    LineThrough(p, q, p + PointF{1e-3, 1e-3}, line);  // orientation does not matter here
    return line;
}

class MicroLocator {
public:
    MicroLocator(const ImageRegion& region, const FinderPattern& finder)
        : region_(region), s_(finder.size), t_(finder.threshold),
          contrast_((finder.light - finder.dark) / 4) {
        for (int k = 0; k < 4; ++k) stone_[static_cast<size_t>(k)] = ToPointF(finder.stone[static_cast<size_t>(k)]);
    }

    // Outer corners of the finder pattern from walks outwards off each side
    // of its centre stone.
    bool OuterCorners(Corners& corners) {
        if (contrast_ < 5 || s_ <= 0) return false;
        LineF lines[4];
        for (int k = 0; k < 4; ++k) {
            const PointF sk = S(k), sk1 = S(k + 1);
            const PointF step = (1.0 / (2.0 * s_)) * (sk + sk1 - S(k + 2) - S(k + 3));
            if (Dot(step, step) < 0.1) return false;
            PointF stop1, stop2;
            if (!Walk(sk + 0.4 * (sk - S(k - 1)), 0.25 * (sk - sk1), step, stop1)) return false;
            if (!Walk(sk1 + 0.4 * (sk1 - S(k + 2)), 0.25 * (sk1 - sk), step, stop2)) return false;
            lines[k] = LineOf(stop1, stop2);
        }
        if (!CornersOfLines(region_, lines, corners)) return false;
        for (int k = 0; k < 4; ++k) {
            const PointF side = corners[static_cast<size_t>((k + 1) % 4)] - corners[static_cast<size_t>(k)];
            const long long dx = static_cast<long long>(side.x), dy = static_cast<long long>(side.y);
            const long long length2 = dx * dx + dy * dy;
            if (length2 < static_cast<long long>(s_) * s_ || length2 > 16LL * s_ * s_) return false;
        }
        return true;
    }

    // Moves each side line out or in until it lies on the pattern's outer
    // border (the two halves of the line about evenly light and dark).
    bool RefineSides(Corners& corners) {
        LineF lines[4];
        for (int k = 0; k < 4; ++k) lines[k] = RefinedSide(corners, k);
        return CornersOfLines(region_, lines, corners);
    }

private:
    PointF S(int k) const { return stone_[static_cast<size_t>(((k % 4) + 4) % 4)]; }

    // Steps outwards from `start` until the walk (or its companion point,
    // `offset` away along the side) leaves the dark ring for light.
    bool Walk(PointF start, PointF offset, PointF step, PointF& stop) const {
        PointF at = start;
        int previous[2] = {Grey(at), Grey(at + offset)};
        if (previous[0] < 0 || previous[1] < 0) return false;
        for (int i = 0; i < s_; ++i) {
            at = at + step;
            const int value[2] = {Grey(at), Grey(at + offset)};
            if (value[0] < 0 || value[1] < 0) return false;
            const bool brighter = value[0] - previous[0] > contrast_ || value[1] - previous[1] > contrast_;
            const bool light = value[0] > t_ || value[1] > t_;
            if (brighter && light) {
                // The walk's positions are whole pixels: so is its stop.
                stop = {std::floor(at.x), std::floor(at.y)};
                return true;
            }
            previous[0] = value[0];
            previous[1] = value[1];
        }
        return false;
    }

    // Pixel at truncated coordinates, -1 below 1 or beyond the last row or column.
    int Grey(PointF p) const {
        const int column = static_cast<int>(p.x), row = static_cast<int>(p.y);
        if (!(p.x >= 1.0 && p.y >= 1.0) || column >= region_.columnCount || row >= region_.rowCount) return -1;
        return region_.At(row, column);
    }

    LineF RefinedSide(const Corners& c, int k) const {
        auto at = [&](int i) { return c[static_cast<size_t>(((i % 4) + 4) % 4)]; };
        auto chebyshev = [](PointF v) { return std::max(std::abs(v.x), std::abs(v.y)); };
        const PointF out1 = at(k) - at(k - 1), out2 = at(k + 2) - at(k + 1);
        double l1 = std::max(chebyshev(out1), 1.0), l2 = std::max(chebyshev(out2), 1.0);
        int base = 0;
        PointF p1 = at(k), p2 = at(k + 1);
        // "The last offset tried" is read as the offset the round settles on.
        for (int round = 0; round < 3; ++round) {
            int kept = base, keptSmaller = 0, keptLarger = 0, keptDifference = 1 << 30;
            for (int offset = base - 1; offset <= base + 1; ++offset) {
                const PointF q1 = at(k) + (offset / l1) * out1;
                const PointF q2 = at(k + 1) + (offset / l2) * out2;
                const int a = LightCount(q1, q2), b = LightCount(q2, q1);
                if (std::abs(a - b) <= keptDifference) {
                    keptDifference = std::abs(a - b);
                    kept = offset;
                    keptSmaller = std::min(a, b);
                    keptLarger = std::max(a, b);
                    p1 = q1;
                    p2 = q2;
                }
            }
            if (keptSmaller < 17 && keptLarger >= 10) break;
            base = kept + (keptSmaller < 17 ? 1 : -1);
            l1 *= 0.75;
            l2 *= 0.75;
        }
        return LineOf(p1, p2);
    }

    // Light pixels on the 20 points from `from` towards the middle of the segment.
    int LightCount(PointF from, PointF to) const {
        int count = 0;
        for (int u = 0; u < 20; ++u) {
            const int j = 40 - u;
            const PointF p = (1.0 / 40.0) * (static_cast<double>(j) * from + static_cast<double>(u) * to);
            const int column = std::clamp(static_cast<int>(p.x), 0, region_.columnCount - 1);
            const int row = std::clamp(static_cast<int>(p.y), 0, region_.rowCount - 1);
            count += region_.At(row, column) > t_;
        }
        return count;
    }

    const ImageRegion& region_;
    int s_;
    int t_;
    int contrast_;
    Corners stone_{};
};

// Format bits along the eighth column and row of the symbol, one module
// apart: bits 0..7 from the row-0 end of column 8 to module (8, 8), bits
// 8..14 from there along row 8 towards column 0.
int ReadFormat(const ImageRegion& region, PointF x, PointF y, PointF z, int threshold, unsigned& bits) {
    bits = 0;
    for (int k = 1; k <= 15; ++k) {
        const PointF p = k <= 8 ? (1.0 / 8.0) * (static_cast<double>(k) * z + static_cast<double>(8 - k) * x)
                                : (1.0 / 8.0) * (static_cast<double>(k - 8) * y + static_cast<double>(16 - k) * z);
        const int grey = GreyRounded(region, p);
        if (grey < 0) return kNotMicro;
        if (grey < threshold) bits |= 1u << (k - 1);
    }
    return 0;
}

// Centres of the finder's corner modules, a fourteenth of the diagonal in
// from its outer corners.
Corners CornerModuleCentres(const Corners& outer) {
    Corners r;
    for (int i = 0; i < 4; ++i) {
        r[static_cast<size_t>(i)] =
            outer[static_cast<size_t>(i)] + (1.0 / 14.0) * (outer[static_cast<size_t>((i + 2) % 4)] - outer[static_cast<size_t>(i)]);
    }
    return r;
}

// Centre of the module `index` modules from the finder's corner module
// `corner` along the timing line that runs through its neighbour corner + side
// (side +1 or -1); r holds the centres of the finder's corner modules, six
// modules apart.
PointF TimingModule(const Corners& r, int corner, int side, int index) {
    const PointF from = r[static_cast<size_t>(corner)];
    const PointF to = r[static_cast<size_t>((corner + side + 4) % 4)];
    return from + (index / 6.0) * (to - from);
}

// How clearly module 8 of both timing lines of a corner stands out dark
// between the light modules 7 and 9: the smaller dip of the two lines, or
// kOutside when a probe lies outside the region.
int TimingDip(const ImageRegion& region, const Corners& r, int corner) {
    int dip = 1 << 30;
    for (int side : {1, -1}) {
        const int before = GreyRounded(region, TimingModule(r, corner, side, 7));
        const int dark = GreyRounded(region, TimingModule(r, corner, side, 8));
        const int after = GreyRounded(region, TimingModule(r, corner, side, 9));
        if (before < 0 || dark < 0 || after < 0) return kOutside;
        dip = std::min(dip, std::min(before, after) - dark);
    }
    return dip;
}

// The symbol of the size in ws.size whose corner is the finder's corner
// `corner`: its corners from the finder's outer corners, the outline fitted
// to them, and the sampled grid.
void SampleSymbol(const ImageRegion& region, QrWorkspace& ws, OutlineFitter& fitter, const FinderPattern& finder,
                  const Corners& outer, int corner, int variant) {
    auto at = [&](const Corners& c, int i) { return c[static_cast<size_t>(((i % 4) + 4) % 4)]; };
    const int n = ws.size;

    // Symbol corners: the finder's outer corners extrapolated by n / 7 along
    // its sides, in the fitting's orientation (P1 at the finder, P2 towards
    // the clockwise-next corner, P0 towards the previous one).
    const PointF c0 = at(outer, corner);
    const double scale = n / 7.0;
    Quad corners;
    corners[1] = c0;
    corners[2] = c0 + scale * (at(outer, corner + 1) - c0);
    corners[0] = c0 + scale * (at(outer, corner - 1) - c0);
    corners[3] = c0 + scale * (at(outer, corner + 2) - c0);
    for (PointF& p : corners) p = ClipToRegion(region, p);

    OutlineInput input;
    for (int i = 0; i < 4; ++i) {
        const PointF opposite = corners[static_cast<size_t>((i + 2) % 4)];
        const PointF beyond = corners[static_cast<size_t>(i)] + (1.0 / n) * (corners[static_cast<size_t>(i)] - opposite);
        const PointF clipped = ClipToRegion(region, beyond);
        input.outward[static_cast<size_t>(i)] = {static_cast<int>(clipped.x), static_cast<int>(clipped.y)};
        input.centre = input.centre + 0.25 * clipped;
    }
    input.firstThreshold = (finder.light - finder.dark) / 3;
    input.module = finder.size / 3.0;
    input.meanSize = finder.size;
    input.outsideLimit = 3.0;
    Quad fitted;
    if (fitter.FitEdges(region, input, fitted) == 0) corners = fitted;

    // The mirror image is read with row 0 and column 0 exchanged.
    if (variant == 1) std::swap(corners[0], corners[2]);
    ws.corners = corners;
    ws.mirrored = variant == 1;
    MapOntoCorners(ws);
    Sample(region, ws, 0.0, 0.0);
}

// Fallback when the finder's outer corners are known but the orientation
// test or the format read from single pixels fails (blur lightens the lone
// dark modules of the timing lines, and a corner a module off shifts every
// probe): each corner of the finder, those with the clearest timing dip
// first (a timing line may still be a module off), is taken as the symbol's
// corner, and each of the four sizes is sampled through the fitted outline;
// the format information is then read from the sampled grid, whose
// thresholds follow the local contrast, and must name the size that was
// sampled. As sixteen guesses are read, the format word may differ from its
// codeword in one bit at most, which keeps patterns that belong to no
// symbol from reaching the data decoding.
bool SampleGuesses(const ImageRegion& region, QrWorkspace& ws, OutlineFitter& fitter, const FinderPattern& finder,
                   const Corners& outer, int variant) {
    const Corners r = CornerModuleCentres(outer);
    std::array<std::pair<int, int>, 4> order;  // (dip, corner)
    for (int i = 0; i < 4; ++i) order[static_cast<size_t>(i)] = {TimingDip(region, r, i), i};
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [dip, corner] : order) {
        if (dip == kOutside) break;
        for (int version = 1; version <= 4; ++version) {
            ws.size = MicroSymbolSize(version);
            SampleSymbol(region, ws, fitter, finder, outer, corner, variant);
            const FormatWord word = DecodeFormatBits(ReadMicroFormatBits(ws.modules) ^ kMicroFormatMask);
            if (word.errors <= kMaxSampledFormatErrors && ApplyMicroFormat(ws, word) == 0 && ws.version == version) {
                return true;  // the grid was sampled for this size: keep it
            }
        }
    }
    return false;
}

// Whether the longest side of the finder's outline exceeds its shortest by
// more than a quarter.
bool Lopsided(const Corners& c) {
    double shortest = std::numeric_limits<double>::max(), longest = 0.0;
    for (int k = 0; k < 4; ++k) {
        const double side = Length(c[static_cast<size_t>((k + 1) % 4)] - c[static_cast<size_t>(k)]);
        shortest = std::min(shortest, side);
        longest = std::max(longest, side);
    }
    return longest > 1.25 * shortest;
}

int LocateBySampling(const ImageRegion& region, QrWorkspace& ws, OutlineFitter& fitter, const FinderPattern& finder,
                     const Corners& outer, int variant) {
    if (SampleGuesses(region, ws, fitter, finder, outer, variant)) return kLocatedBySampling;
    // A walk that stopped a module early or late leaves one corner out of
    // square: each corner is also replaced by the one that completes the
    // parallelogram of the other three.
    if (!Lopsided(outer)) return kNotMicro;
    for (int k = 0; k < 4; ++k) {
        auto at = [&](int i) { return outer[static_cast<size_t>((i + 4) % 4)]; };
        Corners completed = outer;
        completed[static_cast<size_t>(k)] = ClipToRegion(region, at(k - 1) + at(k + 1) - at(k + 2));
        if (SampleGuesses(region, ws, fitter, finder, completed, variant)) return kLocatedBySampling;
    }
    return kNotMicro;
}

}  // namespace

int LocateMicro(const ImageRegion& region, QrWorkspace& ws, OutlineFitter& fitter, const FinderPattern& finder,
                int variant) {
    MicroLocator locator(region, finder);
    Corners outer;
    if (!locator.OuterCorners(outer) || !locator.RefineSides(outer)) return kNotMicro;
    const Corners r = CornerModuleCentres(outer);

    // The symbol's corner is the finder corner whose neighbours continue into
    // the two timing lines (dark one third of a side beyond them). The
    // corners run clockwise on screen, so row 0 of the symbol as seen leads
    // to the next corner, and of its mirror image to the previous one.
    int corner = -1;
    for (int i = 0; i < 4 && corner < 0; ++i) {
        const int a = GreyRounded(region, TimingModule(r, i, 1, 8)), b = GreyRounded(region, TimingModule(r, i, -1, 8));
        if (a < 0 || b < 0) return kNotMicro;
        if (a < finder.threshold && b < finder.threshold) corner = i;
    }
    if (corner < 0) return LocateBySampling(region, ws, fitter, finder, outer, variant);
    const PointF next = TimingModule(r, corner, 1, 8), previous = TimingModule(r, corner, -1, 8);
    const PointF x = variant == 0 ? next : previous;
    const PointF y = variant == 0 ? previous : next;
    auto at = [&](const Corners& c, int i) { return c[static_cast<size_t>(((i % 4) + 4) % 4)]; };
    const PointF z = at(r, corner + 2) + (1.0 / 3.0) * (at(r, corner + 2) - at(r, corner));
    unsigned bits = 0;
    if (ReadFormat(region, x, y, z, finder.threshold, bits) != 0) return kNotMicro;
    if (ApplyMicroFormat(ws, DecodeFormatBits(bits ^ kMicroFormatMask)) != 0) {
        return LocateBySampling(region, ws, fitter, finder, outer, variant);
    }
    SampleSymbol(region, ws, fitter, finder, outer, corner, variant);
    return 0;
}

int LocateMicroBySampling(const ImageRegion& region, QrWorkspace& ws, OutlineFitter& fitter, const FinderPattern& finder,
                          int variant) {
    MicroLocator locator(region, finder);
    Corners outer;
    if (!locator.OuterCorners(outer) || !locator.RefineSides(outer)) return kNotMicro;
    return LocateBySampling(region, ws, fitter, finder, outer, variant);
}

}  // namespace symdec::qr

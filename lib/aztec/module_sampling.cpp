#include "aztec/module_sampling.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace symdec::aztec {
namespace {

bool Finite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Maps every module of the square [x0, x1] x [y0, y1] with `t`.
bool MapBlock(const PerspectiveTransform& t, int x0, int x1, int y0, int y1, SamplingTable& table) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const PointF p = t.Map(static_cast<float>(x), static_cast<float>(y));
            if (!Finite(p)) return false;
            table.At(x, y) = p;
        }
    }
    return true;
}

struct TraceResult {
    PointF end;
    bool complete = false;  // every module on the way had the grid's colour
};

// Follows reference-grid lines module by module. Grid modules alternate in
// colour: a module with x + y even has the colour of the centre module.
class GridTracer {
public:
    GridTracer(const GreyImage& grey, const SymbolFrame& frame) : grey_(grey), frame_(frame) {}

    PointF Predicted(int x, int y) const { return frame_.toImage.Map(static_cast<float>(x), static_cast<float>(y)); }

    // A grid crossing (x, y) found at p: the modules of its row and column
    // either side alternate in colour as the grid does. A line traced two
    // modules too far still matches along its own direction, but across it
    // meets data modules, which do not alternate.
    bool IsCrossing(PointF p, int x, int y) const {
        constexpr int kReach = 4, kMinMatches = 13;
        const PointF right = Predicted(x + 1, y) - Predicted(x, y), down = Predicted(x, y + 1) - Predicted(x, y);
        int matches = 0;
        for (int t = 1; t <= kReach; ++t) {
            const int expected = ((x + y + t) & 1) == 0 ? 1 : 0;
            for (const PointF step : {right, right * -1.0f, down, down * -1.0f}) {
                matches += ModuleValue(grey_, frame_.lightOnDark, p + step * static_cast<float>(t)) == expected;
            }
        }
        return matches >= kMinMatches;
    }

    // Traces `steps` modules from grid position (x, y), found at `start`, in
    // the grid direction (dx, dy). Each module is predicted from the previous
    // one plus the bullseye mapping's step, checked for the grid colour
    // (looking a third of a module around the prediction when it misses) and
    // centred between its edges. A module not found keeps its prediction;
    // after three in a row the line is lost, the rest only predicted and the
    // trace incomplete.
    TraceResult Trace(PointF start, int x, int y, int dx, int dy, int steps) const {
        constexpr int kMaxMisses = 3;
        TraceResult result{start, true};
        int misses = 0;
        for (int t = 1; t <= steps; ++t) {
            const int gx = x + dx * t, gy = y + dy * t;
            const PointF along = Predicted(gx, gy) - Predicted(gx - dx, gy - dy);
            result.end = result.end + along;
            if (!result.complete) continue;
            const PointF across = Predicted(gx - dy, gy + dx) - Predicted(gx, gy);
            const int expected = ((gx + gy) & 1) == 0 ? 1 : 0;
            PointF found;
            if (!FindColour(result.end, along, across, expected, found)) {
                result.complete = ++misses < kMaxMisses;
                continue;
            }
            misses = 0;
            result.end = Centre(Centre(found, along, expected), across, expected);
        }
        return result;
    }

private:
    // The prediction itself or the nearest of eight points a third of a module
    // around it with the expected colour.
    bool FindColour(PointF predicted, PointF along, PointF across, int expected, PointF& found) const {
        static constexpr int kOffsets[9][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (const auto& o : kOffsets) {
            const PointF p = predicted + along * (static_cast<float>(o[0]) / 3) + across * (static_cast<float>(o[1]) / 3);
            if (ModuleValue(grey_, frame_.lightOnDark, p) == expected) {
                found = p;
                return true;
            }
        }
        return false;
    }

    // Moves p along `axis` (one module long) to the middle of the module's
    // edges on that axis, or half a module from the one edge found.
    PointF Centre(PointF p, PointF axis, int expected) const {
        const float length = Length(axis);
        if (!(length > 0.5f)) return p;
        const PointF unit = axis * (1.0f / length);
        const float ahead = EdgeDistance(p, unit, length, expected);
        const float behind = EdgeDistance(p, unit * -1.0f, length, expected);
        if (ahead >= 0 && behind >= 0) return p + unit * ((ahead - behind) / 2);
        if (ahead >= 0) return p + unit * (ahead - length / 2);
        if (behind >= 0) return p - unit * (behind - length / 2);
        return p;
    }

    // Distance from p along `unit` to the first position of another colour,
    // walked in quarter-pixel steps within `limit`; -1 when there is none.
    float EdgeDistance(PointF p, PointF unit, float limit, int expected) const {
        constexpr float kStep = 0.25f;
        for (float s = kStep; s <= limit; s += kStep) {
            if (ModuleValue(grey_, frame_.lightOnDark, p + unit * s) != expected) return s - kStep / 2;
        }
        return -1;
    }

    const GreyImage& grey_;
    const SymbolFrame& frame_;
};

// Symbols below 16 layers of half size: one mapping from the ends of the
// two reference-grid lines through the centre.
bool SampleThroughCentreLines(const GridTracer& tracer, int h, SamplingTable& table) {
    const PointF centre = tracer.Predicted(0, 0);
    const std::array<PointF, 4> grid = {PointF{0, static_cast<float>(-h)}, PointF{static_cast<float>(h), 0},
                                        PointF{0, static_cast<float>(h)}, PointF{static_cast<float>(-h), 0}};
    std::array<PointF, 4> image;
    static constexpr int kDirections[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (size_t i = 0; i < 4; ++i) image[i] = tracer.Trace(centre, 0, 0, kDirections[i][0], kDirections[i][1], h).end;
    PerspectiveTransform t;
    return t.Build(grid, image) && MapBlock(t, -h, h, -h, h, table);
}

// Larger symbols: blocks bounded by the reference-grid lines (and the symbol
// edge), each mapped from its four corners. Corners are found ring by ring
// from the centre outward by tracing the grid lines from the corners already
// known; a corner reached along its row and its column takes the mean.
class BlockSampler {
public:
    BlockSampler(const GridTracer& tracer, int h) : tracer_(tracer) {
        for (int c = -((h - 1) / kGridSpacing) * kGridSpacing; c < h; c += kGridSpacing) cuts_[static_cast<size_t>(++last_)] = c;
        cuts_[0] = -h;
        cuts_[static_cast<size_t>(++last_)] = h;
        centre_ = last_ / 2;
    }

    bool Sample(SamplingTable& table) {
        Corner(centre_, centre_) = tracer_.Predicted(0, 0);
        // The whole-symbol mapping starts from the bullseye and follows every
        // corner a grid line reaches.
        for (const PointF g : {PointF{0, 0}, PointF{-5, -5}, PointF{5, -5}, PointF{5, 5}, PointF{-5, 5}}) {
            AddFitPoint(g, tracer_.Predicted(static_cast<int>(g.x), static_cast<int>(g.y)));
        }
        for (int ring = 1; ring <= centre_; ++ring) {
            haveWhole_ = whole_.Fit(fitGrid_.data(), fitImage_.data(), fitCount_);
            for (int inner = 0; inner <= ring; ++inner) LocateRingCorners(ring, inner);
        }
        for (int j = 0; j < last_; ++j) {
            for (int i = 0; i < last_; ++i) {
                const std::array<PointF, 4> grid = {Grid(i, j), Grid(i + 1, j), Grid(i + 1, j + 1), Grid(i, j + 1)};
                const std::array<PointF, 4> image = {Corner(i, j), Corner(i + 1, j), Corner(i + 1, j + 1), Corner(i, j + 1)};
                PerspectiveTransform t;
                if (!t.Build(grid, image) || !MapBlock(t, Cut(i), Cut(i + 1), Cut(j), Cut(j + 1), table)) return false;
            }
        }
        return true;
    }

private:
    static constexpr int kMaxCuts = 2 * (kMaxHalfSize / kGridSpacing) + 3;

    int Cut(int i) const { return cuts_[static_cast<size_t>(i)]; }
    PointF Grid(int i, int j) const { return {static_cast<float>(Cut(i)), static_cast<float>(Cut(j))}; }
    PointF& Corner(int i, int j) { return corners_[static_cast<size_t>(j * kMaxCuts + i)]; }
    bool OnGrid(int i) const { return i > 0 && i < last_; }

    // The corners whose larger distance from the centre (in cuts) is `ring`
    // and the smaller `inner`; they depend only on corners found before.
    void LocateRingCorners(int ring, int inner) {
        for (int a : {-ring, ring}) {
            for (int b : {-inner, inner}) {
                LocateCorner(centre_ + a, centre_ + b);
                if (inner != ring) LocateCorner(centre_ + b, centre_ + a);
                if (inner == 0) break;
            }
        }
    }

    void AddFitPoint(PointF grid, PointF image) {
        fitGrid_[static_cast<size_t>(fitCount_)] = grid;
        fitImage_[static_cast<size_t>(fitCount_++)] = image;
    }

    // A corner is the mean of the grid lines traced to it that arrive near
    // where the known corners predict it, from the nearest block towards the
    // centre or from the whole-symbol mapping: a crossing of grid lines
    // within 3 modules, where the crossing itself is checked (a line that
    // slips by the grid's period of two modules still matches its own
    // colours), a point on the symbol's edge within 1.2 modules. Without one
    // the corner is the whole-symbol mapping's position.
    void LocateCorner(int i, int j) {
        const int di = i > centre_ ? 1 : (i < centre_ ? -1 : 0);
        const int dj = j > centre_ ? 1 : (j < centre_ ? -1 : 0);
        const PointF grid = Grid(i, j);
        const PointF local = Prediction(i, j, di, dj);
        const PointF whole = haveWhole_ ? whole_.Map(grid.x, grid.y) : local;
        const bool crossing = OnGrid(i) && OnGrid(j);
        const float module = Length(tracer_.Predicted(Cut(i) + 1, Cut(j)) - tracer_.Predicted(Cut(i), Cut(j)));
        const float tolerance = (crossing ? 3.0f : 1.2f) * module;
        PointF sum{};
        int agreeing = 0;
        auto add = [&](const TraceResult& r) {
            if (!r.complete || (Length(r.end - local) > tolerance && Length(r.end - whole) > tolerance)) return;
            if (crossing && !tracer_.IsCrossing(r.end, Cut(i), Cut(j))) return;
            sum = sum + r.end;
            ++agreeing;
        };
        if (di != 0 && OnGrid(j))
            add(tracer_.Trace(Corner(i - di, j), Cut(i - di), Cut(j), di, 0, std::abs(Cut(i) - Cut(i - di))));
        if (dj != 0 && OnGrid(i))
            add(tracer_.Trace(Corner(i, j - dj), Cut(i), Cut(j - dj), 0, dj, std::abs(Cut(j) - Cut(j - dj))));
        if (agreeing == 0) {
            Corner(i, j) = std::isfinite(whole.x) && std::isfinite(whole.y) ? whole : local;
            return;
        }
        Corner(i, j) = sum * (1.0f / static_cast<float>(agreeing));
        AddFitPoint(grid, Corner(i, j));
    }

    // Where the known corners predict corner (i, j): the mapping of the
    // nearest block one step towards the centre, extended; next to the
    // centre the bullseye mapping.
    PointF Prediction(int i, int j, int di, int dj) {
        const int a = std::abs(i - centre_), b = std::abs(j - centre_);
        if (std::max(a, b) >= 2) {
            int i0 = i, i1 = i, j0 = j, j1 = j;
            if (a >= b) {
                i0 = i - 2 * di;
                i1 = i - di;
            } else {
                i0 = i - di;
                if (di == 0) i1 = i + 1;
            }
            if (b >= a) {
                j0 = j - 2 * dj;
                j1 = j - dj;
            } else {
                j0 = j - dj;
                if (dj == 0) j1 = j + 1;
            }
            const std::array<PointF, 4> grid = {Grid(i0, j0), Grid(i1, j0), Grid(i1, j1), Grid(i0, j1)};
            const std::array<PointF, 4> image = {Corner(i0, j0), Corner(i1, j0), Corner(i1, j1), Corner(i0, j1)};
            PerspectiveTransform block;
            if (block.Build(grid, image)) {
                const PointF p = block.Map(static_cast<float>(Cut(i)), static_cast<float>(Cut(j)));
                if (std::isfinite(p.x) && std::isfinite(p.y)) return p;
            }
        }
        return tracer_.Predicted(Cut(i), Cut(j));
    }

    const GridTracer& tracer_;
    std::array<int, kMaxCuts> cuts_{};
    int last_ = 0;    // index of the last cut
    int centre_ = 0;  // index of cut 0
    std::array<PointF, kMaxCuts * kMaxCuts> corners_{};
    // Corners found by tracing (and the bullseye), for the whole-symbol mapping.
    std::array<PointF, kMaxCuts * kMaxCuts + 5> fitGrid_{}, fitImage_{};
    int fitCount_ = 0;
    PerspectiveTransform whole_;
    bool haveWhole_ = false;
};

}  // namespace

bool PrepareSampling(const GreyImage& grey, const SymbolFrame& frame, SymbolKind kind, SamplingTable& table) {
    const int h = HalfSize(kind);
    if (kind.compact) return MapBlock(frame.toImage, -h, h, -h, h, table);
    const GridTracer tracer(grey, frame);
    if (h < kGridSpacing) return SampleThroughCentreLines(tracer, h, table);
    return BlockSampler(tracer, h).Sample(table);
}

}  // namespace symdec::aztec

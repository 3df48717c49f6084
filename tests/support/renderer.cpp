/*
 * Draws test symbols into a greyscale scene and records where each one landed. Render first lays
 * out every symbol as a homography from module coordinates to pixels, plus a label quad that adds
 * the quiet zone, and fits the canvas around the labels when no size is given. It then paints
 * clutter and paints each symbol with SymbolPainter, which samples ModuleSampler through the
 * inverse map and supersamples only pixels near edges, and it stores the true map and corners.
 * Illumination, blur and noise follow, and the float canvas is rounded into an 8-bit Image.
 */
#include "support/renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "support/random.h"
#include "support/scene_effects.h"

namespace symtest {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Sixteen samples per edge pixel, so edge greys move in steps of one sixteenth between the two
// levels.
constexpr int kSubsamples = 4;  // per pixel and axis, for edge pixels

// kOutside lies beyond the quiet zone, where the canvas keeps what is already there.
enum class Coverage : uint8_t { kOutside, kLight, kDark };

// Module lookup of one symbol in module coordinates, with ink spread and
// the quiet zone (the "label": grid plus quiet zone).
class ModuleSampler {
public:
    // spread_ is half the ink spread, so each dark feature widens by the full spread, half of it
    // on each side.
    ModuleSampler(const ModuleMatrix& matrix, const Placement& placement)
        : matrix_(matrix),
          quietZone_(placement.quietZone),
          spread_(placement.inkSpread / 2.0),
          height_(matrix.Height()) {
        rowTops_.push_back(0.0);
        // rowTops_ holds cumulative tops plus one end entry: heights 1 and 2 give 0, 1 and 3.
        for (int r = 0; r < matrix.Rows(); ++r) rowTops_.push_back(rowTops_.back() + matrix.RowHeight(r));
        // Equal heights let RowAt divide instead of searching.
        uniformRows_ = matrix.Rows() > 0;
        for (int r = 0; r < matrix.Rows(); ++r) uniformRows_ = uniformRows_ && matrix.RowHeight(r) == matrix.RowHeight(0);
    }

    Coverage At(double u, double v) const {
        if (u < -quietZone_ || v < -quietZone_ || u >= matrix_.Columns() + quietZone_ || v >= height_ + quietZone_)
            return Coverage::kOutside;
        // Points in the quiet zone find no module through DarkModule and so read as light.
        if (spread_ == 0.0) return DarkModule(RowAt(v), static_cast<int>(std::floor(u))) ? Coverage::kDark : Coverage::kLight;
        // Dark grows: any dark module within the box around (u, v).
        // Dark shrinks: every module within the box dark.
        const double reach = std::abs(spread_);
        const bool grow = spread_ > 0.0;
        // With a spread of 0.2, a point at u = 3.9 looks at columns 3 and 4, so a dark column 4
        // darkens it; dark thus grows 0.2 modules into its light neighbour.
        const int c0 = static_cast<int>(std::floor(u - reach)), c1 = static_cast<int>(std::floor(u + reach));
        const int r0 = RowAt(v - reach), r1 = RowAt(v + reach);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (DarkModule(r, c) == grow) return grow ? Coverage::kDark : Coverage::kLight;
        // No module in the box decided otherwise, so the point takes the opposite colour.
        return grow ? Coverage::kLight : Coverage::kDark;
    }

    // Smallest dark or light feature, in modules.
    double SmallestFeature() const {
        double smallest = 1.0;
        for (int r = 0; r < matrix_.Rows(); ++r) smallest = std::min(smallest, matrix_.RowHeight(r));
        // Spread acts on both sides of a feature: a height of 1 with an ink spread of 0.4 leaves
        // 0.6 modules.
        return smallest - std::abs(2.0 * spread_);
    }

private:
    // Row containing v: -1 above the grid, Rows() below it.
    int RowAt(double v) const {
        if (v < 0.0) return -1;
        if (v >= height_) return matrix_.Rows();
        // The min keeps a value just under height_ from landing one row past the end after
        // rounding in the division.
        if (uniformRows_) return std::min(static_cast<int>(v / matrix_.RowHeight(0)), matrix_.Rows() - 1);
        // The last top not above v gives the row: with tops 0, 1 and 3, v = 1.5 finds 3 at index
        // 2, which gives row 1.
        return static_cast<int>(std::upper_bound(rowTops_.begin(), rowTops_.end(), v) - rowTops_.begin()) - 1;
    }

    bool DarkModule(int row, int column) const {
        // Anything outside the grid, the quiet zone included, is light.
        return row >= 0 && column >= 0 && row < matrix_.Rows() && column < matrix_.Columns() &&
               matrix_.Dark(row, column);
    }

    const ModuleMatrix& matrix_;
    double quietZone_;
    double spread_;
    double height_;
    std::vector<double> rowTops_;
    bool uniformRows_ = false;
};

struct Box {
    double x0, y0, x1, y1;
};

Box BoundingBox(const std::array<Point, 4>& quad) {
    Box b{quad[0].x, quad[0].y, quad[0].x, quad[0].y};
    for (const Point& p : quad) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// The drawn grid corners (top-left, top-right, bottom-right, bottom-left)
// for a grid centred at (cx, cy).
std::array<Point, 4> DrawnGridCorners(const ModuleMatrix& matrix, const Placement& placement, double cx, double cy) {
    const double halfW = matrix.Columns() * placement.moduleSize / 2.0;
    const double halfH = matrix.Height() * placement.moduleSize / 2.0;
    const double a = placement.angleDegrees * kPi / 180.0;
    // Rotation is about the grid centre; with y pointing down in the image, a positive angle turns
    // the symbol clockwise on screen.
    const double cs = std::cos(a), sn = std::sin(a);
    const Point local[4] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
    std::array<Point, 4> corners;
    for (int i = 0; i < 4; ++i) {
        // Each corner is shifted on its own after rotation, so unequal shifts give a
        // perspective-like quadrilateral.
        corners[i] = {cx + local[i].x * cs - local[i].y * sn + placement.cornerShift[i].x,
                      cy + local[i].x * sn + local[i].y * cs + placement.cornerShift[i].y};
    }
    return corners;
}

// Everything needed to draw one symbol.
struct Layout {
    Homography drawnToImage;  // drawn module coordinates -> pixels
    std::array<Point, 4> label;
};

Layout LayOut(const EncodedSymbol& symbol, const Placement& placement, double cx, double cy) {
    const ModuleMatrix& m = symbol.matrix;
    if (m.Columns() == 0 || m.Rows() == 0 || m.Height() <= 0.0) throw std::invalid_argument("empty module matrix");
    if (placement.moduleSize <= 0.0) throw std::invalid_argument("module size must be positive");
    Layout layout;
    // The grid rectangle, Columns() by Height() modules, maps onto the drawn corners.
    layout.drawnToImage = Homography::RectangleToQuad(m.Columns(), m.Height(), DrawnGridCorners(m, placement, cx, cy));
    const double q = placement.quietZone;
    // The label is the grid widened by q modules on every side and pushed through the same map
    // into pixels.
    const Point labelCorners[4] = {{-q, -q}, {m.Columns() + q, -q}, {m.Columns() + q, m.Height() + q}, {-q, m.Height() + q}};
    for (int i = 0; i < 4; ++i) layout.label[i] = layout.drawnToImage.Map(labelCorners[i]);
    return layout;
}

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Pixels per module along the label's shortest edge (the coarsest scale bound).
double SmallestScale(const Layout& layout, const ModuleMatrix& m, double quietZone) {
    // Module counts across each edge including both quiet zones; a 21-module grid with quiet zone
    // 4 whose edge spans 290 pixels gives 290 / 29 = 10 pixels per module.
    const double w = m.Columns() + 2 * quietZone, h = m.Height() + 2 * quietZone;
    const auto& q = layout.label;
    return std::min({Distance(q[0], q[1]) / w, Distance(q[3], q[2]) / w, Distance(q[0], q[3]) / h,
                     Distance(q[1], q[2]) / h});
}

class SymbolPainter {
public:
    // `drawn` is the matrix as it appears (mirrored already when it is).
    SymbolPainter(const ModuleMatrix& drawn, const Placement& placement, const Layout& layout)
        : sampler_(drawn, placement),
          imageToModule_(layout.drawnToImage.Inverse()),
          box_(BoundingBox(layout.label)),
          dark_(static_cast<float>(placement.inverted ? placement.lightLevel : placement.darkLevel)),
          light_(static_cast<float>(placement.inverted ? placement.darkLevel : placement.lightLevel)) {
        // Where features are at least 3 px, a pixel whose four corners agree
        // lies wholly inside one feature and needs no supersampling.
        cornersDecide_ =
            sampler_.SmallestFeature() * SmallestScale(layout, drawn, placement.quietZone) >= 3.0;
    }

    void Paint(Canvas& canvas) const {
        // Only pixels under the label's bounding box, clipped to the canvas, are visited.
        const int x0 = std::max(0, static_cast<int>(std::floor(box_.x0)));
        const int y0 = std::max(0, static_cast<int>(std::floor(box_.y0)));
        const int x1 = std::min(canvas.width, static_cast<int>(std::ceil(box_.x1)));
        const int y1 = std::min(canvas.height, static_cast<int>(std::ceil(box_.y1)));
        if (x0 >= x1 || y0 >= y1) return;
        // Coverage at pixel corners: x1 - x0 pixels need one more corner, and top and bottom swap
        // after each row, so each corner row is sampled once.
        std::vector<Coverage> top(static_cast<size_t>(x1 - x0 + 1)), bottom(top.size());
        CornerRow(x0, y0, top);
        for (int y = y0; y < y1; ++y) {
            CornerRow(x0, y + 1, bottom);
            float* row = canvas.Row(y);
            for (int x = x0; x < x1; ++x) {
                const size_t i = static_cast<size_t>(x - x0);
                const Coverage c = top[i];
                // When all four corners agree and features span at least 3 pixels, the whole pixel
                // shares that coverage.
                if (cornersDecide_ && top[i + 1] == c && bottom[i] == c && bottom[i + 1] == c) {
                    // Outside keeps whatever is there, so a symbol later in the list paints over
                    // earlier ones only within its label.
                    if (c != Coverage::kOutside) row[x] = Grey(c, row[x]);
                } else {
                    // Mixed pixels average 16 samples, and outside samples count as the existing
                    // value, so label edges blend into the background.
                    row[x] = Supersampled(x, y, row[x]);
                }
            }
            std::swap(top, bottom);
        }
    }

private:
    Coverage At(double x, double y) const {
        // Pixel coordinates go back to drawn module coordinates through the inverse of the layout
        // map.
        const Point m = imageToModule_.Map({x, y});
        return sampler_.At(m.x, m.y);
    }

    void CornerRow(int x0, int y, std::vector<Coverage>& out) const {
        // Corner i of the row is the pixel corner (x0 + i, y).
        for (size_t i = 0; i < out.size(); ++i) out[i] = At(x0 + static_cast<double>(i), y);
    }

    float Grey(Coverage c, float background) const {
        return c == Coverage::kDark ? dark_ : c == Coverage::kLight ? light_ : background;
    }

    float Supersampled(int x, int y, float background) const {
        float sum = 0.0f;
        for (int sy = 0; sy < kSubsamples; ++sy)
            for (int sx = 0; sx < kSubsamples; ++sx)
                sum += Grey(At(x + (sx + 0.5) / kSubsamples, y + (sy + 0.5) / kSubsamples), background);
        return sum / (kSubsamples * kSubsamples);
    }

    ModuleSampler sampler_;
    Homography imageToModule_;
    Box box_;
    float dark_, light_;
    bool cornersDecide_ = false;
};

// Maps u to columns - u, so the two edges swap: with 21 columns, u = 0 goes to 21.
Homography MirrorColumns(double columns) { return Homography::Affine(-1, 0, columns, 0, 1, 0); }

}  // namespace

Point RenderedSymbol::ModuleCentre(int row, int column) const {
    double top = 0.0;
    // Rows can differ in height, so the top is the sum of the heights above.
    for (int r = 0; r < row; ++r) top += symbol.matrix.RowHeight(r);
    return ModuleToImage(column + 0.5, top + symbol.matrix.RowHeight(row) / 2.0);
}

Scene Render(const std::vector<SymbolInScene>& symbols, const Effects& effects) {
    // Lay every symbol out; a scene without a size is fitted around the labels.
    const bool fit = effects.width <= 0 || effects.height <= 0;
    std::vector<Layout> layouts;
    // Starting from the extremes lets the first label's box replace them.
    Box extent{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
               std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const auto& s : symbols) {
        // A negative centre means unset and becomes the middle of a sized scene, or the origin
        // when fitting, where the shift below moves it anyway.
        const double cx = s.placement.centerX >= 0 ? s.placement.centerX : fit ? 0.0 : effects.width / 2.0;
        const double cy = s.placement.centerY >= 0 ? s.placement.centerY : fit ? 0.0 : effects.height / 2.0;
        layouts.push_back(LayOut(s.symbol, s.placement, cx, cy));
        const Box b = BoundingBox(layouts.back().label);
        extent = {std::min(extent.x0, b.x0), std::min(extent.y0, b.y0), std::max(extent.x1, b.x1), std::max(extent.y1, b.y1)};
    }
    int width = effects.width, height = effects.height;
    if (fit) {
        if (symbols.empty()) throw std::invalid_argument("a fitted scene needs a symbol");
        // ceil makes the canvas reach the far edges of the labels.
        width = static_cast<int>(std::ceil(extent.x1 - extent.x0));
        height = static_cast<int>(std::ceil(extent.y1 - extent.y0));
        // Moves the extent's top-left to pixel (0, 0); it is applied after each layout map, so
        // both the map and the label quad move.
        const Homography shift = Homography::Affine(1, 0, -extent.x0, 0, 1, -extent.y0);
        for (Layout& layout : layouts) {
            layout.drawnToImage = shift.Compose(layout.drawnToImage);
            for (Point& p : layout.label) p = shift.Map(p);
        }
    }

    // One seeded generator feeds clutter first and then noise, so the same seed and effects
    // reproduce the same image.
    Random random(effects.seed);
    Canvas canvas(width, height, static_cast<float>(effects.backgroundLevel));
    DrawClutter(canvas, effects.clutter, random);

    Scene scene;
    for (size_t i = 0; i < symbols.size(); ++i) {
        const SymbolInScene& s = symbols[i];
        // A mirrored symbol is drawn with its columns reversed.
        const ModuleMatrix drawn = s.placement.mirrored ? s.symbol.matrix.MirroredColumns() : s.symbol.matrix;
        SymbolPainter(drawn, s.placement, layouts[i]).Paint(canvas);
        RenderedSymbol truth;
        truth.symbol = s.symbol;
        // Composing with MirrorColumns makes the truth map take coordinates of the unmirrored
        // matrix, so module (r, c) of the symbol maps to where it was actually drawn.
        truth.moduleToImage = s.placement.mirrored
                                  ? layouts[i].drawnToImage.Compose(MirrorColumns(s.symbol.matrix.Columns()))
                                  : layouts[i].drawnToImage;
        const double w = s.symbol.matrix.Columns(), h = s.symbol.matrix.Height();
        // Corners follow the symbol's own module order (0,0), (w,0), (w,h), (0,h), so for a
        // mirrored symbol the first corner lies at the drawn top-right.
        truth.corners = {truth.ModuleToImage(0, 0), truth.ModuleToImage(w, 0), truth.ModuleToImage(w, h),
                         truth.ModuleToImage(0, h)};
        scene.symbols.push_back(std::move(truth));
    }

    // These effects run after painting in this order, so noise lands on the blurred image and is
    // not itself blurred.
    ApplyIllumination(canvas, effects.illuminationGradient, effects.gradientAngleDegrees, effects.vignette);
    GaussianBlur(canvas, effects.blurSigma);
    AddNoise(canvas, effects.noiseSigma, random);

    scene.image = Image(width, height);
    for (int y = 0; y < height; ++y) {
        const float* in = canvas.Row(y);
        unsigned char* out = scene.image.Row(y);
        // Clamping to 0..255 and adding 0.5 before truncation rounds to the nearest level: 127.6
        // becomes 128.
        for (int x = 0; x < width; ++x) out[x] = static_cast<unsigned char>(std::clamp(in[x], 0.0f, 255.0f) + 0.5f);
    }
    return scene;
}

Scene Render(const EncodedSymbol& symbol, const Placement& placement, const Effects& effects) {
    // A single symbol is rendered as a one-entry scene.
    return Render({SymbolInScene{symbol, placement}}, effects);
}

}  // namespace symtest

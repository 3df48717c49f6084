#include "aztec/bullseye_rings.h"

#include <algorithm>
#include <cmath>

namespace symdec::aztec {
namespace {

constexpr int kRaysPerOctant = kRayCount / 8;
constexpr int kMaxRaySteps = 512;
constexpr int kBorder = 2;

// Direction of ray i as a point on the square of half side 64, walked
// clockwise (y down) from (64, 0); the major axis component is +-64.
PointF RayDirection(int i) {
    const int o = i / kRaysPerOctant, j = i % kRaysPerOctant;
    const int s = kRaysPerOctant;
    static constexpr int kStart[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    static constexpr int kWalk[8][2] = {{0, 1}, {-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}, {1, 0}, {0, 1}};
    return {static_cast<float>(kStart[o][0] * s + kWalk[o][0] * j), static_cast<float>(kStart[o][1] * s + kWalk[o][1] * j)};
}

// The point between the centres of pixels (c0, r0) and (c1, r1) where the
// grey level, interpolated linearly, meets the threshold; the midpoint when
// it does not cross there.
PointF EdgeBetween(const GreyImage& grey, int c0, int r0, int c1, int r1) {
    const float g0 = grey.rows[r0][c0], g1 = grey.rows[r1][c1];
    const float threshold = static_cast<float>(grey.thresholds.At(r0, c0) + grey.thresholds.At(r1, c1)) / 2;
    float f = 0.5f;
    if ((g0 - threshold) * (g1 - threshold) < 0) f = (threshold - g0) / (g1 - g0);
    return {static_cast<float>(c0) + f * static_cast<float>(c1 - c0), static_cast<float>(r0) + f * static_cast<float>(r1 - r0)};
}

int Wrap(int ray) { return ((ray % kRayCount) + kRayCount) % kRayCount; }

// The median of seven finite values by a selection network of minima and
// maxima, which compile to branch-free instructions where a sort's
// comparisons of noisy distances mispredict.
float MedianOfSeven(std::array<float, 7> v) {
    auto order = [&](size_t i, size_t j) {
        const float low = std::min(v[i], v[j]);
        v[j] = std::max(v[i], v[j]);
        v[i] = low;
    };
    // A sorting network for seven with the exchanges that cannot move the
    // middle element left out.
    order(0, 6), order(2, 3), order(4, 5), order(0, 2), order(1, 4), order(3, 6), order(0, 1);
    order(2, 5), order(3, 4), order(1, 2), order(4, 6), order(2, 3), order(4, 5), order(3, 4);
    return v[3];
}

// One ring's boundary points, one per ray, with the rays that disagree with
// their neighbours (a noise speck shifts a ray's transitions by one ring)
// marked as outliers.
struct RingProfile {
    std::array<PointF, kRayCount> points;
    std::array<float, kRayCount> distance;
    std::array<bool, kRayCount> inlier;

    bool Load(const RayTable& rays, int k) {
        for (int ray = 0; ray < kRayCount; ++ray) {
            if (rays.counts[static_cast<size_t>(ray)] <= k) return false;
            const Transition& t = rays.transitions[static_cast<size_t>(ray)][static_cast<size_t>(k)];
            points[static_cast<size_t>(ray)] = t.boundary;
            distance[static_cast<size_t>(ray)] = t.distance;
        }
        for (int ray = 0; ray < kRayCount; ++ray) {
            std::array<float, 7> window;
            for (int j = -3; j <= 3; ++j) window[static_cast<size_t>(j + 3)] = D(ray + j);
            const float median = MedianOfSeven(window);
            inlier[static_cast<size_t>(ray)] = std::fabs(D(ray) - median) <= std::max(1.5f, 0.15f * median);
        }
        return true;
    }

    float D(int ray) const { return distance[static_cast<size_t>(Wrap(ray))]; }
    PointF P(int ray) const { return points[static_cast<size_t>(Wrap(ray))]; }
    bool Inlier(int ray) const { return inlier[static_cast<size_t>(Wrap(ray))]; }
};

// The rays of the four corners: the four highest maxima of the distance
// profile smoothed over 17 rays, each the highest within 32 rays either side.
bool CornerRays(const RingProfile& profile, std::array<int, 4>& corners) {
    constexpr int kSmooth = 8, kWindow = 32;
    // The inliers' distances (0 for an outlier, which leaves the non-negative
    // sums exact) and their count, by ray from -kSmooth to kRayCount +
    // kSmooth - 1, so that the windows need not wrap.
    std::array<float, kRayCount + 2 * kSmooth> inlierDistance;
    std::array<int, kRayCount + 2 * kSmooth> inlierCount;
    for (size_t i = 0; i < inlierDistance.size(); ++i) {
        const int ray = static_cast<int>(i) - kSmooth;
        inlierDistance[i] = profile.Inlier(ray) ? profile.D(ray) : 0.0f;
        inlierCount[i] = profile.Inlier(ray);
    }
    std::array<float, kRayCount> smooth{};
    for (size_t ray = 0; ray < smooth.size(); ++ray) {
        float sum = 0;
        int n = 0;
        for (size_t j = 0; j <= 2 * kSmooth; ++j) {
            sum += inlierDistance[ray + j];
            n += inlierCount[ray + j];
        }
        smooth[ray] = n > 0 ? sum / static_cast<float>(n) : 0;
    }
    auto s = [&](int ray) { return smooth[static_cast<size_t>(Wrap(ray))]; };
    std::array<int, kRayCount> maxima{};
    int count = 0;
    for (int ray = 0; ray < kRayCount; ++ray) {
        bool highest = s(ray) > 0;
        for (int j = 1; j <= kWindow && highest; ++j) highest = s(ray) > s(ray - j) && s(ray) >= s(ray + j);
        if (highest) maxima[static_cast<size_t>(count++)] = ray;
    }
    if (count < 4) return false;
    std::partial_sort(maxima.begin(), maxima.begin() + 4, maxima.begin() + count, [&](int a, int b) { return s(a) > s(b); });
    std::copy_n(maxima.begin(), 4, corners.begin());
    std::sort(corners.begin(), corners.end());
    return true;
}

// Orthogonal least-squares line through the inlier points of rays
// first..last whose distance from `previous` (when given) is within `band`.
bool FitRays(const RingProfile& profile, int first, int last, const Line* previous, float band, Line& line) {
    std::array<PointF, kRayCount> points;
    int n = 0;
    for (int ray = first; ray <= last && n < kRayCount; ++ray) {
        if (!profile.Inlier(ray)) continue;
        const PointF p = profile.P(ray);
        if (previous != nullptr && std::fabs(previous->SignedDistance(p)) > band) continue;
        points[static_cast<size_t>(n++)] = p;
    }
    return FitLine(points.data(), n, line);
}

// Fits each side between consecutive corner rays, leaving out a twelfth of
// the side at either end (those rays may see the rounded corner), once over
// all points and once over the points within a pixel of the first fit; the
// corners are the intersections of consecutive sides.
bool FitCorners(const RingProfile& profile, const std::array<int, 4>& cornerRays, std::array<PointF, 4>& corners) {
    std::array<Line, 4> sides;
    for (size_t j = 0; j < 4; ++j) {
        const int from = cornerRays[j];
        const int to = j + 1 < 4 ? cornerRays[j + 1] : cornerRays[0] + kRayCount;
        const int margin = (to - from) / 12;
        Line rough;
        if (!FitRays(profile, from + margin, to - margin, nullptr, 0, rough) ||
            !FitRays(profile, from + margin, to - margin, &rough, 1.0f, sides[j]))
            return false;
    }
    for (size_t j = 0; j < 4; ++j) {
        if (!Intersect(sides[(j + 3) % 4], sides[j], corners[j])) return false;
    }
    return true;
}

bool PassesSquareness(const std::array<PointF, 4>& corners) {
    std::array<float, 4> side{};
    for (size_t j = 0; j < 4; ++j) side[j] = Length(corners[(j + 1) % 4] - corners[j]);
    auto close = [](float a, float b) { return a > 0 && std::fabs(a - b) <= 0.3f * a; };
    return close(side[0], side[1]) && close(side[1], side[2]) && close(side[2], side[3]) && close(side[3], side[1]);
}

// Steps of `step` from `position` (whose rounding lies within kBorder ..
// size - kBorder - 1) that keep the rounded position there: a position
// between kBorder and size - kBorder - 1 rounds inside with half a pixel to
// spare, far more than the rounding of the step products.
float StepsInside(float position, float step, int size) {
    if (step > 0) return (static_cast<float>(size - kBorder - 1) - position) / step;
    if (step < 0) return (position - static_cast<float>(kBorder)) / -step;
    return static_cast<float>(kMaxRaySteps);
}

}  // namespace

void CastRays(const GreyImage& grey, const Plane& binary, PointF centre, RayTable& rays) {
    const int h = binary.height, w = binary.width;
    const int startColumn = RoundToInt(centre.x);
    const int startRow = RoundToInt(centre.y);
    rays.counts.fill(0);
    if (startColumn < kBorder || startRow < kBorder || startColumn >= w - kBorder || startRow >= h - kBorder) return;
    const bool centreDark = IsDark(binary.At(startRow, startColumn));
    for (int ray = 0; ray < kRayCount; ++ray) {
        const PointF step = RayDirection(ray) * (1.0f / kRaysPerOctant);
        bool dark = centreDark;
        int lastColumn = startColumn, lastRow = startRow;
        uint8_t& count = rays.counts[static_cast<size_t>(ray)];
        const float inside = std::min(StepsInside(centre.x, step.x, w), StepsInside(centre.y, step.y, h));
        for (int s = 1; s <= kMaxRaySteps && count < kRingCount; ++s) {
            const PointF p = centre + step * static_cast<float>(s);
            const int column = RoundToInt(p.x);
            const int row = RoundToInt(p.y);
            if (!(static_cast<float>(s) <= inside) &&  // checked on a NaN too
                (column < kBorder || row < kBorder || column >= w - kBorder || row >= h - kBorder))
                break;
            if (IsDark(binary.At(row, column)) != dark) {
                dark = !dark;
                Transition& t = rays.transitions[static_cast<size_t>(ray)][count++];
                t.boundary = EdgeBetween(grey, lastColumn, lastRow, column, row);
                t.distance = Length(t.boundary - centre);
            }
            lastColumn = column;
            lastRow = row;
        }
    }
}

const Ring& RingSet::Get(const RayTable& rays, int k) {
    Ring& ring = rings_[static_cast<size_t>(k)];
    if (measured_[static_cast<size_t>(k)]) return ring;
    measured_[static_cast<size_t>(k)] = true;
    ring = Ring{};
    RingProfile profile;
    std::array<int, 4> cornerRays{};
    ring.square = profile.Load(rays, k) && CornerRays(profile, cornerRays) && FitCorners(profile, cornerRays, ring.corners) &&
                  PassesSquareness(ring.corners);
    return ring;
}

}  // namespace symdec::aztec

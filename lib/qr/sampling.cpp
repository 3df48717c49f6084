#include "qr/sampling.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "qr/alignment_correction.h"
#include "qr/function_patterns.h"

namespace symdec::qr {
namespace {

constexpr int kFormatFailed = 3;
constexpr int kMaxVersionDistance = 6;

// Grey level an eighth of the way into the sorted values from the dark end
// and from the light end; their sum over 4 is half their midpoint. The two
// values are read off a histogram, which costs less than selecting them:
// value `eighth` of the sorted ones from either end is the first grey level
// whose count from that end passes `eighth`. The counts fit in a byte, as
// a line holds at most kMaxSize values.
int HalfMidpoint(const std::array<uint8_t, kMaxSize>& values, int n) {
    static_assert(kMaxSize <= 255);
    std::array<uint8_t, 256> histogram{};
    for (int i = 0; i < n; ++i) ++histogram[values[static_cast<size_t>(i)]];
    const int eighth = n / 8;
    int dark = 0;
    for (int count = histogram[0]; count <= eighth; count += histogram[static_cast<size_t>(dark)]) ++dark;
    int light = 255;
    for (int count = histogram[255]; count <= eighth; count += histogram[static_cast<size_t>(light)]) --light;
    return (dark + light) / 4;
}

// Modules of the timing line that break the alternation (dark at even
// positions), along row 6 or column 6 from 8 to n - 9.
int TimingErrors(const QrWorkspace& ws, bool alongRow) {
    int errors = 0;
    for (int k = 8; k <= ws.size - 9; ++k) {
        const uint8_t value = alongRow ? ws.modules.at(6, k) : ws.modules.at(k, 6);
        errors += value != (k % 2 == 0 ? 1 : 0);
    }
    return errors;
}

bool TimingPasses(const QrWorkspace& ws) {
    const int n = ws.size;
    if (n - 8 < 9) return true;
    return 4 * TimingErrors(ws, true) <= n - 16 || 4 * TimingErrors(ws, false) <= n - 16;
}

// Bit i of block 1 lies at (n - 11 + i mod 3, i div 3), block 2 is its
// transpose.
uint32_t VersionBits(const QrWorkspace& ws, int block) {
    uint32_t bits = 0;
    for (int i = 0; i < 18; ++i) {
        const int a = ws.size - 11 + i % 3, b = i / 3;
        const uint8_t value = block == 1 ? ws.modules.at(a, b) : ws.modules.at(b, a);
        bits |= static_cast<uint32_t>(value & 1u) << i;
    }
    return bits;
}

// Version from block 1, or from block 2 when block 1 failed or block 2 is
// closer. Returns 0 when neither block is readable.
int ReadVersion(QrWorkspace& ws) {
    const VersionRead first = DecodeVersionBits(VersionBits(ws, 1));
    VersionRead used = first;
    ws.versionBlock = first.version ? 1 : 0;
    if (first.version == 0 || first.distance > 0) {
        const VersionRead second = DecodeVersionBits(VersionBits(ws, 2));
        if (second.version && (first.version == 0 || second.distance < first.distance)) {
            used = second;
            ws.versionBlock = 2;
        }
    }
    return used.version;
}

// Accepts a candidate version: timing lines, version information and the
// fixed patterns agree with the grid sampled at that size.
bool AcceptVersion(const ImageRegion& region, QrWorkspace& ws, int version) {
    ws.version = version;
    ws.size = QrSymbolSize(version);
    Sample(region, ws, 0.0, 0.0);
    if (!TimingPasses(ws)) return false;
    ws.versionBlock = 0;
    if (version >= 7 && ReadVersion(ws) != version) return false;
    BuildFixedPatterns(ws);
    ws.fixedPatternErrors = CountFixedPatternErrors(ws);
    return 3 * ws.fixedPatternErrors <= ws.fixedModuleCount;
}

// Shifts of an eighth of a module tried by the retry, in order.
constexpr std::array<std::array<int, 2>, 12> kRetryShifts{{
    {-2, -1}, {-2, 0}, {-2, 1}, {-1, -2}, {-1, 2}, {0, -2}, {0, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 0}, {2, 1}}};

// When the first decoding fails, the grid is resampled with the shift that
// gives the fewest fixed-pattern errors and decoded once more.
int DecodeWithRetry(const ImageRegion& region, QrWorkspace& ws, VariantRange variants) {
    const int first = DecodeQrModules(ws, variants);
    if (first == 0) return 0;
    int fewest = ws.fixedPatternErrors;
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(kRetryShifts.size()) && fewest > 0; ++i) {
        Sample(region, ws, 0.125 * kRetryShifts[static_cast<size_t>(i)][0], 0.125 * kRetryShifts[static_cast<size_t>(i)][1]);
        const int errors = CountFixedPatternErrors(ws);
        if (errors < fewest) {
            fewest = errors;
            chosen = i;
        }
    }
    // No shift beats the unshifted grid: a second decoding would repeat the first.
    if (chosen < 0) return first;
    if (fewest > 0) {
        Sample(region, ws, 0.125 * kRetryShifts[static_cast<size_t>(chosen)][0],
               0.125 * kRetryShifts[static_cast<size_t>(chosen)][1]);
    }
    ws.fixedPatternErrors = fewest;
    const int second = DecodeQrModules(ws, variants);
    return second == 0 ? 0 : std::max(first, second);
}

// When the grid of the outline fails to decode, the grid mapped through the
// bottom-right alignment pattern is decoded as well (with its own retry).
// The first failure code stands when that fails too.
int DecodeWithAlignmentFallback(const ImageRegion& region, QrWorkspace& ws, const FinderTriple& triple,
                                VariantRange variants) {
    const int first = DecodeWithRetry(region, ws, variants);
    if (first == 0 || !CorrectByAlignmentPattern(region, ws, triple)) return first;
    Sample(region, ws, 0.0, 0.0);
    ws.fixedPatternErrors = CountFixedPatternErrors(ws);
    const int second = DecodeWithRetry(region, ws, variants);
    return second == 0 ? 0 : std::max(first, second);
}

}  // namespace

void MapOntoCorners(QrWorkspace& ws) {
    ws.transform = Perspective::SquareToQuad(ws.corners[1], ws.corners[2], ws.corners[3], ws.corners[0]);
}

void Sample(const ImageRegion& region, QrWorkspace& ws, double dx, double dy) {
    const int n = ws.size;
    ws.darkest = 255;
    ws.lightest = 0;
    ws.sampleSum = 0;
    // The same u for every row: computed once per column.
    std::array<double, kMaxSize> us{};
    for (int j = 0; j < n; ++j) us[static_cast<size_t>(j)] = (j + dx + 0.5) / n;
    for (int i = 0; i < n; ++i) {
        const double v = (i + dy + 0.5) / n;
        for (int j = 0; j < n; ++j) {
            const double u = us[static_cast<size_t>(j)];
            PointF p{0.0, 0.0};
            const double w = ws.transform.Denominator(u, v);
            if (!ws.transform.degenerate && w >= 0.8 && w <= 1.3) p = ws.transform.Map(u, v);
            const double x = p.x + 0.5, y = p.y + 0.5;
            int sample = 0;
            if (x > -1.0 && y > -1.0 && x < region.columnCount && y < region.rowCount) {
                const int column = static_cast<int>(x), row = static_cast<int>(y);
                if (region.Contains(row, column)) {
                    sample = region.At(row, column);
                    ws.darkest = std::min(ws.darkest, sample);
                    ws.lightest = std::max(ws.lightest, sample);
                    ws.sampleSum += sample;
                }
            }
            ws.samples.at(i, j) = static_cast<uint8_t>(sample);
        }
    }
    // A module's threshold is the sum of half the midpoints of its row and
    // its column (the midpoint between the grey an eighth into the dark end
    // and an eighth into the light end of the line's samples).
    std::array<int, kMaxSize> rowThreshold{}, columnThreshold{};
    std::array<uint8_t, kMaxSize> values{};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) values[static_cast<size_t>(j)] = ws.samples.at(i, j);
        rowThreshold[static_cast<size_t>(i)] = HalfMidpoint(values, n);
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = ws.samples.at(i, j);
        columnThreshold[static_cast<size_t>(j)] = HalfMidpoint(values, n);
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int threshold = rowThreshold[static_cast<size_t>(i)] + columnThreshold[static_cast<size_t>(j)];
            ws.modules.at(i, j) = ws.samples.at(i, j) <= threshold ? 1 : 0;
        }
    }
}

int EstimateVersion(const QrWorkspace& ws, const FinderTriple& triple) {
    auto centre = [](const FinderPattern& p) { return PointF{static_cast<double>(p.column), static_cast<double>(p.row)}; };
    const double distance =
        (Length(centre(triple.first) - centre(triple.corner)) + Length(centre(triple.third) - centre(triple.corner))) / 2.0;
    const double side = (Length(ws.corners[0] - ws.corners[1]) + Length(ws.corners[2] - ws.corners[1])) / 2.0;
    const double module = (side - distance) / 7.0;
    if (!(module > 0.0) || !std::isfinite(module)) return -1;
    const double estimate = (distance / module - 10.0) * 0.25 + 0.5;
    if (!std::isfinite(estimate) || estimate >= 43.0) return -1;
    return std::clamp(static_cast<int>(estimate), 1, kMaxVersion);
}

VersionRead DecodeVersionBits(uint32_t bits) {
    VersionRead best{0, 19};
    for (int version = 7; version <= kMaxVersion; ++version) {
        const int distance = std::popcount((bits ^ VersionCodeword(version)) & 0x3FFFFu);
        if (distance < best.distance) best = {version, distance};
    }
    if (best.distance > kMaxVersionDistance) best.version = 0;
    return best;
}

int DecodeFromTriple(const ImageRegion& region, QrWorkspace& ws, OutlineFitter& fitter, const FinderTriple& triple,
                     bool relaxedGeometry, VariantRange variants) {
    ws.micro = false;
    ws.version = ws.size = 0;
    Quad corners;
    if (const int code = fitter.FitTriple(region, triple, relaxedGeometry, corners); code != 0) return code;
    ws.corners = corners;
    MapOntoCorners(ws);
    const int estimate = EstimateVersion(ws, triple);
    if (estimate < 0) return kFormatFailed;
    static constexpr int kCandidateOffsets[7] = {0, -1, 1, -2, 2, -3, 3};
    for (int offset : kCandidateOffsets) {
        const int version = estimate + offset;
        if (version < 1 || version > kMaxVersion) continue;
        if (AcceptVersion(region, ws, version)) return DecodeWithAlignmentFallback(region, ws, triple, variants);
    }
    // No candidate fits the grid of the outline: each is tried once more on
    // the grid mapped through its bottom-right alignment pattern.
    for (int offset : kCandidateOffsets) {
        const int version = estimate + offset;
        if (version < 2 || version > kMaxVersion) continue;
        ws.corners = corners;
        MapOntoCorners(ws);
        ws.version = version;
        ws.size = QrSymbolSize(version);
        if (CorrectByAlignmentPattern(region, ws, triple) && AcceptVersion(region, ws, version)) {
            return DecodeWithRetry(region, ws, variants);
        }
    }
    ws.corners = corners;
    MapOntoCorners(ws);
    ws.version = ws.size = 0;
    return kFormatFailed;
}

}  // namespace symdec::qr

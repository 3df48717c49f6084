#include "qr/band_binarisation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace symdec::qr {
namespace {

constexpr int kNoiseMargin = 8;  // grey levels a local extreme must stand out by
constexpr int64_t kNoLink = 1048576;
constexpr int kMaxChains = 16;
constexpr int kDark = 0;
constexpr int kLight = 255;

// Least-squares line y = a x + c through points; false when all x coincide.
struct LineFit {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;

    void Add(double x, double y) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++n;
    }
    double Slope() const {
        const double d = n * sxx - sx * sx;
        return d == 0.0 ? 1e9 : (n * sxy - sx * sy) / d;
    }
    double Intercept() const { return (sy - Slope() * sx) / n; }
    double Distance(double x, double y) const {
        const double a = Slope();
        return std::abs(a * x - y + Intercept()) / std::sqrt(a * a + 1.0);
    }
};

}  // namespace

std::unique_ptr<BandBinariser> BandBinariser::Create(int maxRows, int maxColumns) {
    if (maxRows < 0 || maxColumns < 0) return nullptr;
    try {
        return std::unique_ptr<BandBinariser>(new BandBinariser(maxColumns));
    } catch (const std::exception&) {
        return nullptr;
    }
}

BandBinariser::BandBinariser(int maxColumns) {
    const size_t runs = static_cast<size_t>(maxColumns) / 2 + 2;  // ceil(maxColumns / 2) + 1
    previousRuns_.reserve(runs);
    currentRuns_.reserve(runs);
    regions_.resize(2 * runs);
    freeRegions_.reserve(2 * runs);
    liveRegions_.reserve(2 * runs);
    nextLive_.reserve(2 * runs);
    alive_.resize(2 * runs);
    rowThresholds_.resize(static_cast<size_t>(maxColumns) + 1);
    // Room for the blobs of a large symbol from the start; more as needed.
    blobs_.reserve((1u << 20) / sizeof(Blob));
    chains_.reserve(kMaxChains);
}

void BandBinariser::Run(const ImageRegion& region) {
    const int rows = region.rowCount, columns = region.columnCount;
    if (rows == 0 || columns == 0) return;
    const int bandStarts[4] = {0, rows / 3, 2 * rows / 3, rows};
    const int sampleRows[3][2] = {{rows / 4, rows / 3}, {rows / 3, 2 * rows / 3}, {2 * rows / 3, 11 * rows / 12}};
    for (int band = 0; band < 3; ++band) {
        const BandParameters parameters = Parameters(region, sampleRows[band][0], sampleRows[band][1]);
        for (int row = bandStarts[band]; row < bandStarts[band + 1]; ++row) BinariseRow(region.rows[row], columns, parameters);
    }
    if (!normalPolarity_) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) region.rows[row][column] = static_cast<unsigned char>(255 - region.rows[row][column]);
        }
    }
    CollectBlobs(region);
    LinkBlobs();
    FindChains();
    int side = 0;
    double angle = 0.0;
    if (ChooseChain(side, angle)) PaintSquares(region, side, angle);
}

// Grey levels of the band from the histogram of its middle: the light level
// covers the lightest 10 % (3 % for light modules on dark), the dark level
// the darkest 3 % (10 %).
BandBinariser::BandParameters BandBinariser::Parameters(const ImageRegion& region, int firstRow, int lastRow) const {
    std::array<int, 256> histogram{};
    int count = 0;
    for (int row = firstRow; row < lastRow; ++row) {
        for (int column = region.columnCount / 4; column < 3 * region.columnCount / 4; ++column) {
            ++histogram[region.At(row, column)];
            ++count;
        }
    }
    const double lightShare = normalPolarity_ ? 0.10 : 0.03;
    const double darkShare = normalPolarity_ ? 0.03 : 0.10;
    int light = 255;
    for (int covered = 0; light > 0; --light) {
        covered += histogram[static_cast<size_t>(light)];
        if (covered >= lightShare * count) break;
    }
    int dark = 0;
    for (int covered = 0; dark < 255; ++dark) {
        covered += histogram[static_cast<size_t>(dark)];
        if (covered >= darkShare * count) break;
    }
    BandParameters p{std::max(static_cast<int>(0.4 * (light - dark)), 26), (dark + light) / 2, 110, 100,
                     normalPolarity_ ? 180 : 170};
    if (!normalPolarity_) {
        if (light < 90) {
            p = {26, 110, 76, 70, p.upperClamp};
        } else if (light < 110) {
            p = {26, p.mid, 85, 75, p.upperClamp};
        } else if (light < 180) {
            p = {26, p.mid, 108, 80, p.upperClamp};
        }
    }
    return p;
}

// The row's local extremes (standing out by more than a small noise margin)
// pair up into transitions; a transition whose dark end is at most the mid
// level, whose light end reaches the light limit and whose swing is large
// enough sets the threshold between its two extremes (their midpoint,
// clamped). Pixels outside accepted transitions take the threshold of the
// nearest one before them (after them at the row's start); a row without any
// uses the band's mid level.
void BandBinariser::BinariseRow(unsigned char* row, int columns, const BandParameters& band) {
    constexpr int kUnset = -1;
    std::fill_n(rowThresholds_.begin(), columns, kUnset);
    int previousAt = 0, previousValue = row[0];
    bool previousIsMaximum = false;
    bool havePrevious = false;
    int candidate = 0;
    int trend = 0;  // +1 rising, -1 falling, 0 not yet known
    auto extreme = [&](int at, bool isMaximum) {
        if (havePrevious && isMaximum != previousIsMaximum) {
            const int dark = isMaximum ? previousValue : row[at];
            const int light = isMaximum ? row[at] : previousValue;
            if (light - dark > band.swing && dark <= band.mid && light >= band.lightLimit) {
                const int threshold = std::clamp((dark + light) / 2, band.lowerClamp, band.upperClamp);
                std::fill(rowThresholds_.begin() + previousAt, rowThresholds_.begin() + at + 1, threshold);
            }
        }
        previousAt = at;
        previousValue = row[at];
        previousIsMaximum = isMaximum;
        havePrevious = true;
    };
    int low = 0, high = 0;  // extremes before the first trend is known
    for (int i = 1; i < columns; ++i) {
        const int v = row[i];
        if (trend == 0) {
            if (v < row[low]) low = i;
            if (v > row[high]) high = i;
            if (row[high] - row[low] > kNoiseMargin) {
                trend = high > low ? 1 : -1;
                extreme(trend > 0 ? low : high, trend < 0);
                candidate = trend > 0 ? high : low;
            }
        } else if (trend > 0) {
            if (v > row[candidate]) {
                candidate = i;
            } else if (row[candidate] - v > kNoiseMargin) {
                extreme(candidate, true);
                trend = -1;
                candidate = i;
            }
        } else {
            if (v < row[candidate]) {
                candidate = i;
            } else if (v - row[candidate] > kNoiseMargin) {
                extreme(candidate, false);
                trend = 1;
                candidate = i;
            }
        }
    }
    if (trend != 0) extreme(candidate, trend > 0);

    int threshold = kUnset;
    for (int i = 0; i < columns && threshold == kUnset; ++i) threshold = rowThresholds_[static_cast<size_t>(i)];
    if (threshold == kUnset) threshold = std::clamp(band.mid, band.lowerClamp, band.upperClamp);
    for (int i = 0; i < columns; ++i) {
        if (rowThresholds_[static_cast<size_t>(i)] != kUnset) threshold = rowThresholds_[static_cast<size_t>(i)];
        row[i] = static_cast<unsigned char>(row[i] <= threshold ? kDark : kLight);
    }
}

// Connected dark regions from the runs of each row (8-connected). Small
// specks are erased; small compact regions become blobs.
void BandBinariser::CollectBlobs(const ImageRegion& region) {
    blobs_.clear();
    previousRuns_.clear();
    liveRegions_.clear();
    freeRegions_.clear();
    for (int id = static_cast<int>(regions_.size()) - 1; id >= 0; --id) freeRegions_.push_back(id);
    for (int row = 0; row < region.rowCount; ++row) {
        LinkRow(row, region.columnCount, region.rows[row]);
        // Regions no run of this row belongs to are finished.
        for (DarkRun& run : currentRuns_) {
            run.region = Find(run.region);
            alive_[static_cast<size_t>(run.region)] = 1;
        }
        nextLive_.clear();
        for (int id : liveRegions_) {
            if (alive_[static_cast<size_t>(id)]) continue;
            if (regions_[static_cast<size_t>(id)].parent == id) Finish(region, id);
            freeRegions_.push_back(id);
        }
        for (const DarkRun& run : currentRuns_) {
            if (alive_[static_cast<size_t>(run.region)] == 1) {
                nextLive_.push_back(run.region);
                alive_[static_cast<size_t>(run.region)] = 2;
            }
        }
        // Ids created in this row and merged away are free again too.
        for (int id : liveRegions_) alive_[static_cast<size_t>(id)] = 0;
        for (int id : nextLive_) alive_[static_cast<size_t>(id)] = 0;
        liveRegions_.swap(nextLive_);
        previousRuns_.swap(currentRuns_);
    }
    for (int id : liveRegions_) Finish(region, id);
}

void BandBinariser::LinkRow(int row, int columns, const unsigned char* pixels) {
    currentRuns_.clear();
    size_t previous = 0;
    for (int column = 0; column < columns;) {
        if (pixels[column] != kDark) {
            ++column;
            continue;
        }
        DarkRun run{column, 0, -1};
        while (column < columns && pixels[column] == kDark) ++column;
        run.last = column - 1;
        // Runs of the previous row that touch this one, diagonals included.
        while (previous < previousRuns_.size() && previousRuns_[previous].last + 1 < run.first) ++previous;
        for (size_t k = previous; k < previousRuns_.size() && previousRuns_[k].first <= run.last + 1; ++k) {
            const int other = Find(previousRuns_[k].region);
            if (run.region < 0) {
                run.region = other;
            } else if (other != run.region) {
                Unite(run.region, other);
                run.region = Find(run.region);
            }
        }
        if (run.region < 0) {
            run.region = NewRegion(row, run);
            if (run.region < 0) return;  // no record left: the rest of the row stays unlinked
        } else {
            Region& r = regions_[static_cast<size_t>(run.region)];
            r.lastRow = row;
            r.minColumn = std::min(r.minColumn, run.first);
            r.maxColumn = std::max(r.maxColumn, run.last);
            r.pixels += run.last - run.first + 1;
            r.lastRun = run;
            r.lastRunRow = row;
        }
        currentRuns_.push_back(run);
    }
}

int BandBinariser::NewRegion(int row, const DarkRun& run) {
    if (freeRegions_.empty()) return -1;
    const int id = freeRegions_.back();
    freeRegions_.pop_back();
    regions_[static_cast<size_t>(id)] =
        Region{id, row, row, run.first, run.last, run.last - run.first + 1, run, run, row, row};
    liveRegions_.push_back(id);
    return id;
}

int BandBinariser::Find(int region) {
    while (regions_[static_cast<size_t>(region)].parent != region) {
        Region& r = regions_[static_cast<size_t>(region)];
        r.parent = regions_[static_cast<size_t>(r.parent)].parent;
        region = r.parent;
    }
    return region;
}

// The region that started first keeps the merged record.
void BandBinariser::Unite(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return;
    if (regions_[static_cast<size_t>(b)].firstRow < regions_[static_cast<size_t>(a)].firstRow) std::swap(a, b);
    Region& into = regions_[static_cast<size_t>(a)];
    Region& from = regions_[static_cast<size_t>(b)];
    from.parent = a;
    into.lastRow = std::max(into.lastRow, from.lastRow);
    into.minColumn = std::min(into.minColumn, from.minColumn);
    into.maxColumn = std::max(into.maxColumn, from.maxColumn);
    into.pixels += from.pixels;
    if (from.lastRunRow > into.lastRunRow) {
        into.lastRun = from.lastRun;
        into.lastRunRow = from.lastRunRow;
    }
}

void BandBinariser::Finish(const ImageRegion& region, int id) {
    const Region& r = regions_[static_cast<size_t>(id)];
    const double height = r.lastRow - r.firstRow + 1;
    const double width = r.maxColumn - r.minColumn + 1;
    if (std::max(height / width, width / height) > 3.0) return;
    if (r.pixels < 6) {
        std::fill(region.rows[r.firstRunRow] + r.firstRun.first, region.rows[r.firstRunRow] + r.firstRun.last + 1, kLight);
        std::fill(region.rows[r.lastRunRow] + r.lastRun.first, region.rows[r.lastRunRow] + r.lastRun.last + 1, kLight);
    } else if (r.pixels <= 128) {
        const double x = ((r.firstRun.first + r.firstRun.last) / 2.0 + (r.lastRun.first + r.lastRun.last) / 2.0) / 2.0;
        const double y = (r.firstRow + r.lastRow) / 2.0;
        blobs_.push_back(Blob{x, y, -1, kNoLink, false});
    }
}

// Each blob links to the nearest blob found after it (the first of equally
// near ones), within the link limit. The blobs are filed in square cells so
// that the search looks at nearby cells only, ring by ring, until no cell
// further out can hold a nearer blob.
void BandBinariser::LinkBlobs() {
    constexpr int kCell = 32;
    if (blobs_.empty()) return;
    double maxX = 0, maxY = 0;
    for (const Blob& b : blobs_) {
        maxX = std::max(maxX, b.x);
        maxY = std::max(maxY, b.y);
    }
    const int cellsX = static_cast<int>(maxX) / kCell + 1, cellsY = static_cast<int>(maxY) / kCell + 1;
    cellStart_.assign(static_cast<size_t>(cellsX) * cellsY + 1, 0);
    auto cellOf = [&](const Blob& b) { return static_cast<int>(b.y) / kCell * cellsX + static_cast<int>(b.x) / kCell; };
    for (const Blob& b : blobs_) ++cellStart_[static_cast<size_t>(cellOf(b)) + 1];
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellBlobs_.resize(blobs_.size());
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < blobs_.size(); ++i) cellBlobs_[static_cast<size_t>(fill[static_cast<size_t>(cellOf(blobs_[i]))]++)] = static_cast<int>(i);

    const int maxRing = 1024 / kCell + 2;
    for (size_t i = 0; i < blobs_.size(); ++i) {
        Blob& b = blobs_[i];
        const int cx = static_cast<int>(b.x) / kCell, cy = static_cast<int>(b.y) / kCell;
        for (int ring = 0; ring <= maxRing; ++ring) {
            // Truncated differences are at most one short of the true ones.
            const int64_t nearest = std::max<int64_t>(0, static_cast<int64_t>(ring - 1) * kCell - 1);
            if (nearest * nearest > b.linkLength2) break;
            for (int y = cy - ring; y <= cy + ring; ++y) {
                if (y < 0 || y >= cellsY) continue;
                const int step = (y == cy - ring || y == cy + ring) ? 1 : 2 * ring;
                for (int x = cx - ring; x <= cx + ring; x += std::max(step, 1)) {
                    if (x < 0 || x >= cellsX) continue;
                    const size_t cell = static_cast<size_t>(y) * cellsX + x;
                    for (int k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
                        const int j = cellBlobs_[static_cast<size_t>(k)];
                        if (j <= static_cast<int>(i)) continue;
                        const int64_t dx = static_cast<int64_t>(blobs_[static_cast<size_t>(j)].x - b.x);
                        const int64_t dy = static_cast<int64_t>(blobs_[static_cast<size_t>(j)].y - b.y);
                        const int64_t d2 = dx * dx + dy * dy;
                        if (d2 < b.linkLength2 || (d2 == b.linkLength2 && b.link >= 0 && j < b.link)) {
                            b.linkLength2 = d2;
                            b.link = j;
                        }
                    }
                }
            }
        }
    }
}

// Chains of blobs linked at about the same spacing along a straight line:
// rows or columns of modules of a symbol.
void BandBinariser::FindChains() {
    chains_.clear();
    for (size_t i = 0; i < blobs_.size(); ++i) {
        const Blob& b = blobs_[i];
        if (b.removed || b.link < 0) continue;
        const int64_t s = b.linkLength2;
        const Blob& n = blobs_[static_cast<size_t>(b.link)];
        if (n.linkLength2 < s / 2 || n.linkLength2 > 1.5 * s) continue;
        LineFit fit;
        fit.Add(b.x, -b.y);
        fit.Add(n.x, -n.y);
        const double a0 = fit.Slope();
        const double lowSlope = a0 == 0.0 ? -57.0 : std::min(0.85 * a0, 1.15 * a0);
        const double highSlope = a0 == 0.0 ? 57.0 : std::max(0.85 * a0, 1.15 * a0);
        std::vector<int> members = {static_cast<int>(i), b.link};
        LineFit chainFit = fit;
        bool ends = false;
        for (int p = n.link; p >= 0 && blobs_[static_cast<size_t>(p)].linkLength2 <= 1.5 * s; p = blobs_[static_cast<size_t>(p)].link) {
            const Blob& next = blobs_[static_cast<size_t>(p)];
            LineFit trial = chainFit;
            trial.Add(next.x, -next.y);
            const double slope = trial.Slope();
            if (slope < lowSlope || slope > highSlope || trial.Distance(next.x, -next.y) >= 0.5 * std::sqrt(static_cast<double>(s))) {
                ends = true;
                break;
            }
            chainFit = trial;
            members.push_back(p);
        }
        if (!ends) continue;
        const int length = static_cast<int>(members.size());
        if (length >= 5) {
            if (static_cast<int>(chains_.size()) == kMaxChains) continue;
            const double angle = std::atan(chainFit.Slope());
            chains_.push_back(Chain{static_cast<int>(std::sqrt(static_cast<double>(s))) + 2, angle, angle, 0, 0.0, false});
        }
        if (length >= 3) {
            for (size_t m = 1; m < members.size(); ++m) blobs_[static_cast<size_t>(members[m])].removed = true;
        }
    }
}

// Chains at about the same angle support each other; the best supported
// chain with the most consistent angle gives the module size and direction.
bool BandBinariser::ChooseChain(int& side, double& angle) {
    if (chains_.empty()) return false;
    for (size_t k = 0; k < chains_.size(); ++k) {
        Chain& chain = chains_[k];
        if (chain.absorbed) continue;
        const double reference = std::abs(chain.initialAngle);
        for (size_t j = k + 1; j < chains_.size(); ++j) {
            Chain& other = chains_[j];
            const double a = std::abs(other.angle);
            if (other.absorbed || a <= 0.85 * reference || a >= 1.15 * reference) continue;
            ++chain.support;
            chain.side = (chain.side + other.side) / 2;
            chain.deviation = std::abs((reference - a) / 2.0);
            chain.angle = (chain.angle + other.angle) / 2.0;
            other.absorbed = true;
        }
    }
    const Chain* chosen = &chains_[0];
    bool supported = false;
    for (const Chain& chain : chains_) {
        if (chain.support >= 1 && (!supported || chain.deviation < chosen->deviation)) {
            chosen = &chain;
            supported = true;
        }
    }
    side = chosen->side;
    angle = chosen->angle;
    if (angle < 1.5708) angle = 3.1416 - (1.5708 - angle);
    return true;
}

// A dark square of the module size, turned to the grid's direction, at every
// blob whose square fits into the image.
void BandBinariser::PaintSquares(const ImageRegion& region, int side, double angle) {
    const int span = 2 * side;
    std::vector<uint8_t> mask(static_cast<size_t>(span) * span);
    // The fit was made with rows growing upwards: turn the other way here.
    const double c = std::cos(-angle), s = std::sin(-angle);
    for (int y = 0; y < span; ++y) {
        for (int x = 0; x < span; ++x) {
            const double dx = x + 0.5 - side, dy = y + 0.5 - side;
            const double u = dx * c + dy * s, v = -dx * s + dy * c;
            mask[static_cast<size_t>(y * span + x)] = std::abs(u) <= side / 2.0 && std::abs(v) <= side / 2.0;
        }
    }
    for (const Blob& b : blobs_) {
        const int left = static_cast<int>(b.x) - side, top = static_cast<int>(b.y) - side;
        if (left < 0 || top < 0 || left + span > region.columnCount || top + span > region.rowCount) continue;
        for (int y = 0; y < span; ++y) {
            for (int x = 0; x < span; ++x) {
                if (mask[static_cast<size_t>(y * span + x)]) region.rows[top + y][left + x] = kDark;
            }
        }
    }
}

}  // namespace symdec::qr

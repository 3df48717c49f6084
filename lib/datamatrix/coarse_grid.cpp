#include "datamatrix/coarse_grid.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "common/sse2.h"
#include "datamatrix/decoder_context.h"

namespace symdec::dm {
namespace {

struct Offset {
    int row;
    int column;
};

// Sample patterns around a cell's centre pixel.
constexpr Offset kDiagonalAndAxes[8] = {{-2, -2}, {-2, 2}, {2, -2}, {2, 2}, {-3, 0}, {3, 0}, {0, -3}, {0, 3}};
constexpr Offset kKnightMoves[8] = {{-2, -1}, {-2, 1}, {2, -1}, {2, 1}, {-1, -2}, {1, -2}, {-1, 2}, {1, 2}};
constexpr Offset kDirectNeighbours[4] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}};

// A sample pattern with its centre's weight, and the greys counted as dark
// (up to kDarkMaximum) and light (from kLightMinimum).
template <const Offset* kOffsets, int kSamples, int kCentreWeight, int kDarkMaximum, int kLightMinimum>
struct Sampling {
    static constexpr const Offset* offsets = kOffsets;
    static constexpr int samples = kSamples;
    static constexpr int centreWeight = kCentreWeight;
    static constexpr int darkMaximum = kDarkMaximum;
    static constexpr int lightMinimum = kLightMinimum;
};

// The binarised image's colours, and the pass-2 image's fixed levels.
using BinarisedSampling = Sampling<kDiagonalAndAxes, 8, 3, 0, 255>;
using BinarisedKnightSampling = Sampling<kKnightMoves, 8, 4, 0, 255>;
using Pass2Sampling = Sampling<kDiagonalAndAxes, 8, 3, 47, 208>;
using Pass2DirectSampling = Sampling<kDirectNeighbours, 4, 4, 47, 208>;

// Dark and light sample counts in one sum: dark in the low bits, light from
// kLightCountShift up (at most 4 + 8 of either per cell).
constexpr int kLightCountShift = 4;
constexpr int kDarkCountMask = (1 << kLightCountShift) - 1;

template <class S>
constexpr std::array<uint8_t, 256> kSampleCount = [] {
    std::array<uint8_t, 256> count{};
    for (int v = 0; v < 256; ++v) {
        if (v <= S::darkMaximum) count[static_cast<size_t>(v)] = 1;
        if (v >= S::lightMinimum) count[static_cast<size_t>(v)] = 1 << kLightCountShift;
    }
    return count;
}();

uint8_t Features(uint8_t classes, int polarity) {
    uint8_t features = 0;
    if ((classes & kCellDark) && polarity != 2) features |= kFeatureDark;
    if ((classes & kCellLight) && polarity != 1) features |= kFeatureLight;
    if (classes & kCellEdge) features |= kFeatureEdge;
    return features;
}

void ClearGrid(DmDecoder& d) {
    d.cellRows = std::min(d.image.height / 3, d.gridRows);
    d.cellColumns = std::min(d.image.width / 3, d.gridColumns);
    std::memset(d.grid.data(), 0, d.grid.size());
}

// How counts make classes: `colourMinimum` samples of a colour give the
// cell that colour; an edge needs both colours and four samples in all, or
// (with `fewMaximum` >= 0) either both colours or at most `fewMaximum` of each.
struct ClassRules {
    int colourMinimum;
    int fewMaximum;
};

// The classes and features of a cell from its sample counts (dark in the
// low bits, light from kLightCountShift up), for every possible sum.
using CountClasses = std::array<uint8_t, 256>;

CountClasses ClassesOfCounts(ClassRules rules, int polarity) {
    CountClasses table{};
    for (int counts = 0; counts < 256; ++counts) {
        const int dark = counts & kDarkCountMask;
        const int light = counts >> kLightCountShift;
        uint8_t classes = kCellVisited;
        if (light >= rules.colourMinimum) classes |= kCellLight;
        if (dark >= rules.colourMinimum) classes |= kCellDark;
        const bool both = dark > 0 && light > 0;
        const bool edge = rules.fewMaximum >= 0 ? both || (dark <= rules.fewMaximum && light <= rules.fewMaximum)
                                                : both && dark + light >= 4;
        if (edge) classes |= kCellEdge;
        table[static_cast<size_t>(counts)] = static_cast<uint8_t>(classes | Features(classes, polarity));
    }
    return table;
}

// The pixel rows sampled for one row of cells: the centres' row and the
// samples' rows, each advanced by its sample's column offset.
struct SampleRows {
    const unsigned char* centre;
    const unsigned char* samples[8];
};

template <class S>
SampleRows RowsOfCellRow(const WorkingImage& image, int i) {
    SampleRows rows{image.Row(3 * i), {}};
    for (int k = 0; k < S::samples; ++k) rows.samples[k] = image.Row(3 * i + S::offsets[k].row) + S::offsets[k].column;
    return rows;
}

// Sample counts of the cells whose centres are pixels first, first + 3, ...,
// last, stored at those columns of `counts`.
template <class S>
void CountSamplesAlongRow(const SampleRows& rows, int first, int last, uint8_t* counts) {
    for (int c = first; c <= last; c += 3) {
        int sum = S::centreWeight * kSampleCount<S>[rows.centre[c]];
        for (int k = 0; k < S::samples; ++k) sum += kSampleCount<S>[rows.samples[k][c]];
        counts[c] = static_cast<uint8_t>(sum);
    }
}

#ifdef SYMDEC64_SSE2
// The same counts for every pixel of the row from `first` to `last`, sixteen
// at a time (the last block overlapping the one before it). Every sum fits
// a byte: at most 12 dark and 12 light samples.
template <class S>
void CountSamplesAlongRowSse2(const SampleRows& rows, int first, int last, uint8_t* counts) {
    const __m128i darkMaximum = _mm_set1_epi8(static_cast<char>(S::darkMaximum));
    const __m128i lightMinimum = _mm_set1_epi8(static_cast<char>(S::lightMinimum));
    // All-ones bytes where the grey is dark, or light (unsigned comparisons
    // through the byte minimum and maximum).
    auto isDark = [&](__m128i v) {
        if constexpr (S::darkMaximum == 0) {
            return _mm_cmpeq_epi8(v, _mm_setzero_si128());
        } else {
            return _mm_cmpeq_epi8(_mm_min_epu8(v, darkMaximum), v);
        }
    };
    auto isLight = [&](__m128i v) {
        if constexpr (S::lightMinimum == 255) {
            return _mm_cmpeq_epi8(v, _mm_set1_epi8(-1));
        } else {
            return _mm_cmpeq_epi8(_mm_max_epu8(v, lightMinimum), v);
        }
    };
    const __m128i centreWeight = _mm_set1_epi8(S::centreWeight);
    const __m128i lightBits = _mm_set1_epi8(static_cast<char>(0xF0));
    auto block = [&](int c) {
        auto load = [c](const unsigned char* row) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c)); };
        const __m128i centre = load(rows.centre);
        __m128i dark = _mm_and_si128(isDark(centre), centreWeight);
        __m128i light = _mm_and_si128(isLight(centre), centreWeight);
        for (int k = 0; k < S::samples; ++k) {
            const __m128i v = load(rows.samples[k]);
            dark = _mm_sub_epi8(dark, isDark(v));
            light = _mm_sub_epi8(light, isLight(v));
        }
        const __m128i sum = _mm_or_si128(dark, _mm_and_si128(_mm_slli_epi16(light, kLightCountShift), lightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counts + c), sum);
    };
    int c = first;
    for (; c + 15 < last; c += 16) block(c);
    block(last - 15);
}
#endif

// The counts of the cells of row i, columns [firstColumn, endColumn), at
// pixel columns 3j of `counts`.
template <class S>
void CountCellRow(const WorkingImage& image, int i, int firstColumn, int endColumn, uint8_t* counts) {
    const SampleRows rows = RowsOfCellRow<S>(image, i);
    const int first = 3 * firstColumn;
    const int last = 3 * (endColumn - 1);
#ifdef SYMDEC64_SSE2
    if (last - first >= 15) return CountSamplesAlongRowSse2<S>(rows, first, last, counts);
#endif
    CountSamplesAlongRow<S>(rows, first, last, counts);
}

// Classifies the cells of rows [firstRow, endRow) and columns [firstColumn,
// endColumn): cells whose samples all lie in tiles mapped to one colour take
// that colour, the others their sample counts' classes.
template <bool kAlternative>
void ClassifyCells(DmDecoder& d, int polarity, int firstRow, int endRow, int firstColumn, int endColumn) {
    using S = std::conditional_t<kAlternative, BinarisedKnightSampling, BinarisedSampling>;
    const TileTables& t = d.tiles;
    const CountClasses classesOf = ClassesOfCounts({4, kAlternative ? 9 : -1}, polarity);
    const int16_t* tileLeft = d.cellTileColumns.data();
    const int16_t* tileRight = tileLeft + d.gridColumns;
    uint8_t* counts = d.rowBytes.data();
    for (int i = firstRow; i < endRow; ++i) {
        uint8_t* row = d.grid.data() + static_cast<size_t>(i) * static_cast<size_t>(d.gridColumns);
        CountCellRow<S>(d.image, i, firstColumn, endColumn, counts);
        if constexpr (!kAlternative) {
            // A tile of one colour gives its cells the classes that colour's
            // counts give: the counts alone classify every cell.
            for (int j = firstColumn; j < endColumn; ++j) row[j] = classesOf[counts[3 * j]];
            continue;
        }
        const int tileTop = std::clamp((3 * i - 3 - t.top) / t.size, 0, t.rows - 1);
        const int tileBottom = std::clamp((3 * i + 3 - t.top) / t.size, 0, t.rows - 1);
        // The tile rows of the cells' top and bottom samples.
        const int16_t* uniformTop = t.uniform.data() + t.Index(tileTop, 0);
        const int16_t* uniformBottom = t.uniform.data() + t.Index(tileBottom, 0);
        for (int j = firstColumn; j < endColumn; ++j) {
            const int left = tileLeft[j];
            const int right = tileRight[j];
            const int uniform = uniformTop[left];
            if (uniform >= 0 && uniform == uniformBottom[right] && uniform == uniformTop[right] &&
                uniform == uniformBottom[left]) {
                const uint8_t classes = uniform == 255 ? kCellVisited | kCellLight : uniform == 0 ? kCellVisited | kCellDark : kCellVisited;
                row[j] = static_cast<uint8_t>(classes | Features(classes, polarity));
                continue;
            }
            row[j] = classesOf[counts[3 * j]];
        }
    }
}

// Classifies the still non-zero cells again from their sample counts.
template <class S>
void ReclassifyCells(DmDecoder& d, ClassRules rules, int polarity) {
    const CountClasses classesOf = ClassesOfCounts(rules, polarity);
    uint8_t* counts = d.rowBytes.data();
    for (int i = 1; i + 1 < d.cellRows; ++i) {
        uint8_t* row = d.grid.data() + static_cast<size_t>(i) * static_cast<size_t>(d.gridColumns);
        CountCellRow<S>(d.image, i, 1, d.cellColumns - 1, counts);
        for (int j = 1; j + 1 < d.cellColumns; ++j) {
            if (row[j] != 0) row[j] = classesOf[counts[3 * j]];
        }
    }
}

}  // namespace

void ClassifyGrid(DmDecoder& d, int polarity) {
    ClearGrid(d);
    const TileTables& t = d.tiles;
    // Only the binarised area carries features: cells whose samples all lie
    // outside it are merely visited.
    const int firstRow = std::max(1, (t.mappedTop - 3 + 2) / 3);
    const int endRow = std::min(d.cellRows - 1, (t.mappedBottom + 3 + 2) / 3);
    const int firstColumn = std::max(1, (t.mappedLeft - 3 + 2) / 3);
    const int endColumn = std::min(d.cellColumns - 1, (t.mappedRight + 3 + 2) / 3);
    for (int i = 1; i + 1 < d.cellRows; ++i) {
        uint8_t* row = d.grid.data() + static_cast<size_t>(i) * static_cast<size_t>(d.gridColumns);
        std::fill(row + 1, row + std::max(1, d.cellColumns - 1), kCellVisited);
    }
    // Tile columns of each cell's leftmost and rightmost samples.
    int16_t* tileLeft = d.cellTileColumns.data();
    int16_t* tileRight = tileLeft + d.gridColumns;
    for (int j = firstColumn; j < endColumn; ++j) {
        tileLeft[j] = static_cast<int16_t>(std::clamp((3 * j - 3 - t.left) / t.size, 0, t.columns - 1));
        tileRight[j] = static_cast<int16_t>(std::clamp((3 * j + 3 - t.left) / t.size, 0, t.columns - 1));
    }
    if (d.options.refineTwice == 1) {
        ClassifyCells<true>(d, polarity, firstRow, endRow, firstColumn, endColumn);
    } else {
        ClassifyCells<false>(d, polarity, firstRow, endRow, firstColumn, endColumn);
    }
}

void ReclassifyGrid(DmDecoder& d, int polarity) {
    if (d.options.refineTwice == 1) {
        ReclassifyCells<Pass2DirectSampling>(d, {2, 6}, polarity);
    } else {
        ReclassifyCells<Pass2Sampling>(d, {5, -1}, polarity);
    }
}

}  // namespace symdec::dm

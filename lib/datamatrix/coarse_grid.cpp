#include "datamatrix/coarse_grid.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "datamatrix/decoder_context.h"
#include "datamatrix/sse2.h"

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

// Dark and light sample counts in one sum: dark in the low bits, light from
// kLightCountShift up (at most 4 + 8 of either per cell).
constexpr int kLightCountShift = 4;
constexpr int kDarkCountMask = (1 << kLightCountShift) - 1;
constexpr std::array<uint8_t, 256> kSampleCount = [] {
    std::array<uint8_t, 256> count{};
    count[0] = 1;
    count[255] = 1 << kLightCountShift;
    return count;
}();

uint8_t Features(uint8_t classes, int polarity) {
    uint8_t features = 0;
    if ((classes & kCellDark) && polarity != 2) features |= kFeatureDark;
    if ((classes & kCellLight) && polarity != 1) features |= kFeatureLight;
    if (classes & kCellEdge) features |= kFeatureEdge;
    return features;
}

struct Counts {
    int dark = 0;
    int light = 0;
};

template <class IsDark, class IsLight>
Counts CountSamples(const WorkingImage& image, int r, int c, int centreWeight, const Offset* offsets, int n,
                    IsDark isDark, IsLight isLight) {
    Counts counts;
    const int centre = image.At(r, c);
    if (isDark(centre)) counts.dark += centreWeight;
    if (isLight(centre)) counts.light += centreWeight;
    for (int k = 0; k < n; ++k) {
        const int v = image.At(r + offsets[k].row, c + offsets[k].column);
        counts.dark += isDark(v);
        counts.light += isLight(v);
    }
    return counts;
}

void ClearGrid(DmDecoder& d) {
    d.cellRows = std::min(d.image.height / 3, d.gridRows);
    d.cellColumns = std::min(d.image.width / 3, d.gridColumns);
    std::memset(d.grid.data(), 0, d.grid.size());
}

// The classes and features of a cell from its sample counts (dark in the
// low bits, light from kLightCountShift up), for every possible sum.
using CountClasses = std::array<uint8_t, 256>;

template <bool kAlternative>
CountClasses ClassesOfCounts(int polarity) {
    CountClasses table{};
    for (int counts = 0; counts < 256; ++counts) {
        const int dark = counts & kDarkCountMask;
        const int light = counts >> kLightCountShift;
        uint8_t classes = kCellVisited;
        if (light >= 4) classes |= kCellLight;
        if (dark >= 4) classes |= kCellDark;
        const bool both = dark > 0 && light > 0;
        const bool edge = kAlternative ? both || (dark <= 9 && light <= 9) : both && dark + light >= 4;
        if (edge) classes |= kCellEdge;
        table[static_cast<size_t>(counts)] = static_cast<uint8_t>(classes | Features(classes, polarity));
    }
    return table;
}

// The sample pattern of cells in pixel row `centre`: the centre row and the
// rows of the eight samples, each advanced by the sample's column offset.
struct SampleRows {
    const unsigned char* centre;
    const unsigned char* samples[8];
};

// Sample counts of the cells whose centres are pixels first, first + 3, ...,
// last, stored at those columns of `counts`.
template <int kCentreWeight>
void CountSamplesAlongRow(const SampleRows& rows, int first, int last, uint8_t* counts) {
    for (int c = first; c <= last; c += 3) {
        int sum = kCentreWeight * kSampleCount[rows.centre[c]];
        for (const unsigned char* sampleRow : rows.samples) sum += kSampleCount[sampleRow[c]];
        counts[c] = static_cast<uint8_t>(sum);
    }
}

#ifdef SYMDEC64_DM_SSE2
// The same counts for every pixel of the row from `first` to `last`, sixteen
// at a time (the last block overlapping the one before it). Every sum fits
// a byte: at most 12 dark and 12 light samples.
template <int kCentreWeight>
void CountSamplesAlongRowSse2(const SampleRows& rows, int first, int last, uint8_t* counts) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i white = _mm_set1_epi8(-1);
    const __m128i centreWeight = _mm_set1_epi8(kCentreWeight);
    const __m128i lightBits = _mm_set1_epi8(static_cast<char>(0xF0));
    auto block = [&](int c) {
        auto load = [c](const unsigned char* row) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c)); };
        const __m128i centre = load(rows.centre);
        __m128i dark = _mm_and_si128(_mm_cmpeq_epi8(centre, zero), centreWeight);
        __m128i light = _mm_and_si128(_mm_cmpeq_epi8(centre, white), centreWeight);
        for (const unsigned char* sampleRow : rows.samples) {
            const __m128i v = load(sampleRow);
            dark = _mm_sub_epi8(dark, _mm_cmpeq_epi8(v, zero));
            light = _mm_sub_epi8(light, _mm_cmpeq_epi8(v, white));
        }
        const __m128i sum = _mm_or_si128(dark, _mm_and_si128(_mm_slli_epi16(light, kLightCountShift), lightBits));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counts + c), sum);
    };
    int c = first;
    for (; c + 15 < last; c += 16) block(c);
    block(last - 15);
}
#endif

// Classifies the cells of rows [firstRow, endRow) and columns [firstColumn,
// endColumn): cells whose samples all lie in tiles mapped to one colour take
// that colour, the others their sample counts' classes.
template <bool kAlternative>
void ClassifyCells(DmDecoder& d, int polarity, int firstRow, int endRow, int firstColumn, int endColumn) {
    const WorkingImage& image = d.image;
    const TileTables& t = d.tiles;
    constexpr int kCentreWeight = kAlternative ? 4 : 3;
    constexpr const Offset* offsets = kAlternative ? kKnightMoves : kDiagonalAndAxes;
    const CountClasses classesOf = ClassesOfCounts<kAlternative>(polarity);
    const int16_t* tileLeft = d.cellTileColumns.data();
    const int16_t* tileRight = tileLeft + d.gridColumns;
    uint8_t* counts = d.rowBytes.data();
    const int first = 3 * firstColumn;
    const int last = 3 * (endColumn - 1);
    for (int i = firstRow; i < endRow; ++i) {
        uint8_t* row = d.grid.data() + static_cast<size_t>(i) * static_cast<size_t>(d.gridColumns);
        SampleRows rows{image.Row(3 * i), {}};
        for (int k = 0; k < 8; ++k) rows.samples[k] = image.Row(3 * i + offsets[k].row) + offsets[k].column;
#ifdef SYMDEC64_DM_SSE2
        if (last - first >= 15) {
            CountSamplesAlongRowSse2<kCentreWeight>(rows, first, last, counts);
        } else {
            CountSamplesAlongRow<kCentreWeight>(rows, first, last, counts);
        }
#else
        CountSamplesAlongRow<kCentreWeight>(rows, first, last, counts);
#endif
        const int tileTop = std::clamp((3 * i - 3 - t.top) / t.size, 0, t.rows - 1);
        const int tileBottom = std::clamp((3 * i + 3 - t.top) / t.size, 0, t.rows - 1);
        // The tile rows of the cells' top and bottom samples.
        const int16_t* uniformTop = t.uniform.data() + t.Index(tileTop, 0);
        const int16_t* uniformBottom = t.uniform.data() + t.Index(tileBottom, 0);
        if constexpr (!kAlternative) {
            // A tile of one colour gives its cells the classes that colour's
            // counts give: the counts alone classify every cell.
            for (int j = firstColumn; j < endColumn; ++j) row[j] = classesOf[counts[3 * j]];
            continue;
        }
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
    const WorkingImage& image = d.image;
    const bool alternative = d.options.refineTwice == 1;
    auto isDark = [](int v) { return v < 48; };
    auto isLight = [](int v) { return v > 207; };
    for (int i = 1; i + 1 < d.cellRows; ++i) {
        uint8_t* row = d.grid.data() + static_cast<size_t>(i) * static_cast<size_t>(d.gridColumns);
        for (int j = 1; j + 1 < d.cellColumns; ++j) {
            if (row[j] == 0) continue;
            uint8_t classes = kCellVisited;
            if (alternative) {
                const Counts n = CountSamples(image, 3 * i, 3 * j, 4, kDirectNeighbours, 4, isDark, isLight);
                if (n.light >= 2) classes |= kCellLight;
                if (n.dark >= 2) classes |= kCellDark;
                if ((n.dark > 0 && n.light > 0) || (n.dark <= 6 && n.light <= 6)) classes |= kCellEdge;
            } else {
                const Counts n = CountSamples(image, 3 * i, 3 * j, 3, kDiagonalAndAxes, 8, isDark, isLight);
                if (n.light >= 5) classes |= kCellLight;
                if (n.dark >= 5) classes |= kCellDark;
                if (n.dark > 0 && n.light > 0 && n.dark + n.light >= 4) classes |= kCellEdge;
            }
            row[j] = static_cast<uint8_t>(classes | Features(classes, polarity));
        }
    }
}

}  // namespace symdec::dm

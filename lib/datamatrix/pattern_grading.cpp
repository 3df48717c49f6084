#include "datamatrix/pattern_grading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "datamatrix/decoder_context.h"
#include "datamatrix/image_access.h"
#include "datamatrix/module_sampling.h"
#include "datamatrix/result_writer.h"

namespace symdec::dm {
namespace {

constexpr float kEdgeSearchFailed = 1.0f;

double IdealU(const Candidate& c, int column) { return (column + 0.5) / c.moduleColumns + c.du; }
double IdealW(const Candidate& c, int row) { return 1.0 - (row + 0.5) / c.moduleRows + c.dw; }

int Sections(int modules) { return modules < 32 ? 1 : modules < 64 ? 2 : modules < 120 ? 4 : 6; }

// Mean deviation per section of one alternating line (a module column, or a
// module row counted from the bottom), in pixels; false when an edge is missing.
bool LineDeviation(const DmDecoder& d, bool isColumn, int index, float& worst) {
    const Candidate& c = d.candidate;
    const int n = isColumn ? c.moduleRows : c.moduleColumns;
    const double span = 1.0 / n;
    std::array<double, kMaxSymbolModules + 1> edge{};
    for (int k = 0; k + 1 < n; ++k) {
        bool found = false;
        if (isColumn) {
            // Module rows from the bottom: w decreases upward.
            edge[static_cast<size_t>(k + 1)] =
                TraceEdge(d, true, IdealU(c, index), 1.0 - (k + 1) * span + c.dw, span, k % 2 == 1, &found);
        } else {
            edge[static_cast<size_t>(k + 1)] = TraceEdge(d, false, IdealW(c, index), (k + 1) * span + c.du, span, k % 2 == 0, &found);
        }
        if (!found) return false;
    }
    const int sections = Sections(n);
    for (int s = 0; s < sections; ++s) {
        const int first = std::max(1, s * n / sections);
        const int last = std::min(n - 1, (s + 1) * n / sections);
        double sum = 0.0;
        int count = 0;
        for (int k = first; k < last; ++k) {
            const double measured = (edge[static_cast<size_t>(k)] + edge[static_cast<size_t>(k + 1)]) / 2;
            const Point at = isColumn ? c.transform.Map(IdealU(c, index), measured) : c.transform.Map(measured, IdealW(c, index));
            const Point ideal = isColumn ? c.transform.Map(IdealU(c, index), IdealW(c, k)) : c.transform.Map(IdealU(c, k), IdealW(c, index));
            const Point along = isColumn ? c.transform.Map(IdealU(c, index), IdealW(c, k) - span) - ideal
                                         : c.transform.Map(IdealU(c, k) + span, IdealW(c, index)) - ideal;
            sum += Dot(at - ideal, along) / std::max(Length(along), 1e-3f);
            ++count;
        }
        if (count > 0) worst = std::max(worst, static_cast<float>(std::fabs(sum / count)));
    }
    return true;
}

// Grey of the caller's image at a point of the working image.
int CallerGrey(const DmDecoder& d, Point p) {
    const bool half = d.candidate.halfResolution;
    const int r = std::clamp(static_cast<int>(CallerPosition(d, p.row, half)), 0, d.caller.height - 1);
    const int c = std::clamp(static_cast<int>(CallerPosition(d, p.column, half)), 0, d.caller.width - 1);
    return d.caller.rows[r][c];
}

// Grey of module (row from the bottom, column), outside the grid too.
int ModuleGrey(const DmDecoder& d, int row, int column) {
    const Candidate& c = d.candidate;
    return CallerGrey(d, c.transform.Map(IdealU(c, column), IdealW(c, row)));
}

// Grade of a segment whose modules are `distance` grey levels from the
// opposite colour: the largest min(j, g_j) over the damage classes.
int SegmentGrade(const std::vector<int>& distance) {
    static constexpr int kClass[4] = {65, 77, 90, 102};
    const int n = static_cast<int>(distance.size());
    int grade = 0;
    for (int j = 1; j <= 4; ++j) {
        const int damaged = static_cast<int>(std::count_if(distance.begin(), distance.end(), [&](int v) { return v < kClass[j - 1]; }));
        int g = 4;
        if (damaged > 0) g = 100 * damaged <= 9 * n ? 3 : 100 * damaged <= 13 * n ? 2 : 100 * damaged <= 17 * n ? 1 : 0;
        grade = std::max(grade, std::min(j, g));
    }
    return grade;
}

struct References {
    int dark;
    int light;
};

// Dark and light references of the symbol: the 10th and 90th percentile of
// the module greys.
References ModuleReferences(const DmDecoder& d) {
    const Candidate& c = d.candidate;
    std::vector<int> greys;
    greys.reserve(static_cast<size_t>(c.moduleRows * c.moduleColumns));
    for (int r = 0; r < c.moduleRows; ++r) {
        for (int col = 0; col < c.moduleColumns; ++col) greys.push_back(ModuleGrey(d, r, col));
    }
    std::sort(greys.begin(), greys.end());
    const size_t n = greys.size();
    return {greys[n / 10], greys[n - 1 - n / 10]};
}

int ModuleGrade(float modulation) {
    return modulation >= 0.5f ? 4 : modulation >= 0.4f ? 3 : modulation >= 0.3f ? 2 : modulation >= 0.2f ? 1 : 0;
}

int ReserveGrade(float unused) {
    const int r = static_cast<int>(std::lround(100.0f * unused));
    return r >= 62 ? 4 : r >= 50 ? 3 : r >= 37 ? 2 : r >= 25 ? 1 : 0;
}

// Modulation: each codeword graded by its weakest module; at each grade
// level the codewords below it are taken as errors, and the level counts as
// far as the error correction left in reserve allows.
float ModulationGrade(const DmDecoder& d, const References& ref) {
    const SymbolWork& s = d.symbol;
    const SymbolAttributes& size = *s.size;
    const Candidate& c = d.candidate;
    const float contrast = static_cast<float>(std::max(ref.light - ref.dark, 1));
    const float mid = (ref.light + ref.dark) / 2.0f;
    std::vector<int> codewordGrade(static_cast<size_t>(s.codewordCount), 4);
    for (int i = 0; i < 8 * s.codewordCount; ++i) {
        const ModulePosition p = s.bitPositions[static_cast<size_t>(i)];
        // The placement refers to the decoded orientation; a mirrored symbol was transposed.
        const int row = s.mirrored ? p.column : p.row;
        const int column = s.mirrored ? p.row : p.column;
        if (row >= c.moduleRows || column >= c.moduleColumns) continue;
        const float modulation = 2.0f * std::fabs(static_cast<float>(ModuleGrey(d, row, column)) - mid) / contrast;
        int& g = codewordGrade[static_cast<size_t>(i / 8)];
        g = std::min(g, ModuleGrade(modulation));
    }
    const int blocks = size.blocks;
    const int dataCount = size.TotalDataCodewords();
    int best = 0;
    for (int level = 4; level >= 1; --level) {
        float unused = 1.0f;
        for (int b = 0; b < blocks; ++b) {
            int errors = 0;
            for (int i = b; i < dataCount; i += blocks) errors += codewordGrade[static_cast<size_t>(i)] < level;
            for (int i = dataCount + b; i < s.codewordCount; i += blocks) errors += codewordGrade[static_cast<size_t>(i)] < level;
            unused = std::min(unused, 1.0f - 2.0f * static_cast<float>(errors) / static_cast<float>(size.checkPerBlock));
        }
        best = std::max(best, std::min(level, ReserveGrade(std::max(unused, 0.0f))));
    }
    return static_cast<float>(best);
}

}  // namespace

float GridNonUniformity(const DmDecoder& d) {
    const Candidate& c = d.candidate;
    float worst = 0.0f;
    // Rows are counted from the bottom: the top timing row, and the
    // alignment row of the lower data regions.
    bool found = LineDeviation(d, true, c.moduleColumns - 1, worst) && LineDeviation(d, false, c.moduleRows - 1, worst);
    if (found && c.moduleColumns >= 32) found = LineDeviation(d, true, c.moduleColumns / 2 - 1, worst);
    if (found && c.moduleRows >= 32) found = LineDeviation(d, false, c.moduleRows - 1 - c.moduleRows / 2, worst);
    if (!found) return kEdgeSearchFailed;
    const float pitch = (c.pitchRows + c.pitchColumns) / 2;
    return pitch > 0.0f ? worst / pitch : kEdgeSearchFailed;
}

PrintGrowth MeasurePrintGrowth(const DmDecoder& d) {
    const Candidate& c = d.candidate;
    const Transform& t = c.transform;
    const float hu = 0.5f / static_cast<float>(c.moduleColumns);
    const float hw = 0.5f / static_cast<float>(c.moduleRows);
    const bool lightOnDark = c.polarity == kLightOnDark;
    auto growth = [&](Point from, Point to) {
        const int length = static_cast<int>(Length(to - from));
        if (length < 11) return 0.0f;
        const Point step = (to - from) * (1.0f / static_cast<float>(length));
        int dark = 0;
        for (int i = 0; i < length; ++i) {
            const int v = CallerGrey(d, from + step * static_cast<float>(i));
            dark += lightOnDark ? v > 127 : v <= 127;
        }
        return (100.0f * static_cast<float>(dark) / static_cast<float>(length) - 50.0f) / 15.0f;
    };
    const float topRow = growth(t.Map(hu, hw), t.Map(1 - hu, hw));
    const float rightColumn = growth(t.Map(1 - hu, 1 - hw), t.Map(1 - hu, hw));
    // A mirrored symbol was read transposed: its rows run along the image's columns.
    return c.mirrored ? PrintGrowth{rightColumn, topRow} : PrintGrowth{topRow, rightColumn};
}

PatternGrades GradeFixedPatterns(const DmDecoder& d, bool decoded) {
    const Candidate& c = d.candidate;
    const int rows = c.moduleRows;
    const int columns = c.moduleColumns;
    const References ref = ModuleReferences(d);
    // Distance of a module from the opposite colour's reference.
    auto distance = [&](int row, int column, bool dark) {
        const int grey = ModuleGrey(d, row, column);
        const bool lightOnDark = c.polarity == kLightOnDark;
        return dark != lightOnDark ? ref.light - grey : grey - ref.dark;
    };
    std::array<std::vector<int>, 5> segments;
    for (int r = 0; r < rows; ++r) {
        segments[0].push_back(distance(r, 0, true));                    // solid left column
        segments[3].push_back(distance(r, columns - 1, r % 2 == 0));  // right timing column
        segments[4].push_back(distance(r, -1, false));                 // quiet zone beside the L
    }
    for (int col = 0; col < columns; ++col) {
        segments[1].push_back(distance(0, col, true));                      // solid bottom row
        segments[2].push_back(distance(rows - 1, col, col % 2 == 0));      // top timing row
        segments[4].push_back(distance(-1, col, false));
    }
    int lowest = 4;
    int sum = 0;
    for (const auto& segment : segments) {
        const int grade = SegmentGrade(segment);
        lowest = std::min(lowest, grade);
        sum += grade;
    }
    PatternGrades grades;
    grades.damageAverage = static_cast<float>(sum) / 5.0f;
    const float a = grades.damageAverage;
    const int averageGrade = a >= 4.0f ? 4 : a >= 3.5f ? 3 : a >= 3.0f ? 2 : a >= 2.5f ? 1 : 0;
    grades.damageGrade = static_cast<float>(std::min(lowest, averageGrade));
    grades.modulationGrade = decoded ? ModulationGrade(d, ref) : 0.0f;
    return grades;
}

}  // namespace symdec::dm

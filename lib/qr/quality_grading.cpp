/*
 * Grades a decoded symbol's print quality from the grey samples, module values and unit-square
 * mapping held in the workspace. The Grader derives one global threshold (the mean sample), the
 * contrast between the lightest and darkest samples, and margin levels a_2 to a_5 from that
 * contrast. Fill then runs each measure in turn, writing a value and a grade into the quality
 * block. Fixed-pattern grading chains the finder, timing and alignment checks and stops at the
 * first zero, and the overall grade is the lowest of the nine grades.
 */
#include "qr/quality_grading.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <vector>

#include "qr/codeword_placement.h"
#include "qr/format_information.h"
#include "qr/function_patterns.h"

namespace symdec::qr {
namespace {

// SampleAt returns this for points off the image; the pattern checks skip such samples, while the
// grid measure stops at the first one.
constexpr int kOutside = -1;

// Grade of a percentage by the lower bounds of grades 4, 3, 2 and 1.
int GradeAtLeast(double value, double a, double b, double c, double d) {
    // Example: 45 against bounds 70, 55, 40 and 20 fails the first two and passes 40, giving grade
    // 2.
    return value >= a ? 4 : value >= b ? 3 : value >= c ? 2 : value >= d ? 1 : 0;
}

// Stored values are whole percentages as fractions.
float Hundredths(long percent) { return static_cast<float>(percent) / 100.0f; }

class Grader {
public:
    Grader(const ImageRegion& region, const QrWorkspace& ws)
        : region_(region), ws_(ws), n_(ws.size), contrast_(ws.lightest - ws.darkest) {
        // The sum holds only in-image samples but is divided by all n squared positions.
        threshold_ = static_cast<double>(ws.sampleSum) / (static_cast<double>(n_) * n_);
        // Integer levels: with contrast 200, a_2 to a_5 come out as 20, 30, 40 and 50; level_[0]
        // and level_[1] stay zero and unused.
        for (int k = 2; k <= 5; ++k) level_[k] = contrast_ * k / 20;
    }

    void Fill(QrQualityBlock& q) {
        // Every value not reached below keeps this reset state, including when the early return
        // for zero contrast is taken.
        q = QrQualityBlock{};
        // The contrast in grey levels is scaled to a percentage of 255, so 200 gives 78.4 and
        // grade 4.
        const double c = contrast_ * 100.0 / 255.0;
        q.symbolContrast = static_cast<float>(c);
        q.symbolContrastGrade = static_cast<float>(GradeAtLeast(c, 70, 55, 40, 20));
        // Without contrast no margin or modulation can be measured, so only the contrast grade,
        // which is 0 here, sets the overall grade.
        if (c <= 0.0) {
            q.overallGrade = std::min(q.symbolContrastGrade, 4.0f);
            return;
        }
        AxialNonUniformity(q);
        q.modulationGrade = static_cast<float>(Modulation());
        UnusedErrorCorrection(q);
        q.fixedPatternGrade = static_cast<float>(FixedPatterns());
        GridNonUniformity(q);
        q.formatInformationGrade = static_cast<float>(FormatInformation());
        q.versionInformationGrade = static_cast<float>(VersionInformation());
        // A non-negative corrected count earns the full decode grade and a negative one earns 0.
        q.decodeGrade = ws_.correctedCount >= 0 ? 4.0f : 0.0f;
        q.overallGrade = std::min({q.symbolContrastGrade, q.axialNonUniformityGrade, q.gridNonUniformityGrade,
                                   q.unusedErrorCorrectionGrade, q.modulationGrade, q.fixedPatternGrade,
                                   q.formatInformationGrade, q.versionInformationGrade, q.decodeGrade});
    }

private:
    // Grey value at module coordinates (u across, v down, in modules) through
    // the mapping, or kOutside beyond the image.
    int SampleAt(double u, double v) const {
        // Module coordinates are divided by n to reach the unit square. The map is applied only
        // when it is not degenerate and w lies between 0.8 and 1.3; otherwise p stays at the
        // origin.
        PointF p{0.0, 0.0};
        const double w = ws_.transform.Denominator(u / n_, v / n_);
        if (!ws_.transform.degenerate && w >= 0.8 && w <= 1.3) p = ws_.transform.Map(u / n_, v / n_);
        // Adding 0.5 before truncating picks the nearest pixel, and negative coordinates fail the
        // bounds check and give kOutside.
        const double x = p.x + 0.5, y = p.y + 0.5;
        if (!(x >= 0.0 && y >= 0.0 && x < region_.columnCount && y < region_.rowCount)) return kOutside;
        return region_.At(static_cast<int>(y), static_cast<int>(x));
    }
    // Samples the centre of the module at (row, column).
    int ModuleSample(int row, int column) const { return SampleAt(column + 0.5, row + 0.5); }

    // Distance of a sample from the global threshold, positive on the side of
    // the expected colour.
    double Margin(int sample, bool dark) const { return dark ? threshold_ - sample : sample - threshold_; }
    // A sample exactly at the threshold counts as wrong for either colour.
    bool Wrong(int sample, bool dark) const { return dark ? sample >= threshold_ : sample <= threshold_; }

    void AxialNonUniformity(QrQualityBlock& q) const {
        // d1 and d2 are the two sides that meet at corner 1. A side shorter than a pixel stores -1
        // and leaves the grade at 0.
        const double d1 = Length(ws_.corners[0] - ws_.corners[1]);
        const double d2 = Length(ws_.corners[2] - ws_.corners[1]);
        if (d1 < 1.0 || d2 < 1.0) {
            q.axialNonUniformity = -1.0f;
            return;
        }
        // Example: sides of 100 and 94 pixels differ by 6 over a mean of 97, which is 6.19
        // percent, rounded to 6 and graded 4.
        const long p = std::lround(std::abs(d1 - d2) / ((d1 + d2) / 2.0) * 100.0);
        q.axialNonUniformity = Hundredths(p);
        q.axialNonUniformityGrade = static_cast<float>(p <= 6 ? 4 : p <= 8 ? 3 : p <= 10 ? 2 : p <= 12 ? 1 : 0);
    }

    // Per block: the codewords whose weakest module is too close to the
    // threshold eat into the block's correction capacity.
    int Modulation() const {
        std::array<std::array<int, 5>, kMaxBlocks> gradeCounts{};  // codewords per grade, per block
        int bit = 0;
        // Codeword bits sit consecutively in bitOrigins, so bit advances by each codeword's width
        // to reach the next codeword's modules.
        for (int index = 0; index < ws_.codewordCount; ++index) {
            const int width = CodewordBits(ws_, index);
            int weakest = 255;
            for (int k = 0; k < width; ++k) {
                const ModulePosition m = ws_.bitOrigins[static_cast<size_t>(bit + k)];
                weakest = std::min(weakest, static_cast<int>(std::abs(ws_.samples.at(m.row, m.column) - threshold_)));
            }
            bit += width;
            // A codeword is as weak as its module closest to the threshold; twice that distance
            // over the contrast is its modulation, graded against bounds from 0.5 down to 0.2.
            const double modulation = 2.0 * weakest / contrast_;
            // codewordBlock numbers blocks from 1.
            const int block = ws_.codewordBlock[static_cast<size_t>(index)] - 1;
            ++gradeCounts[static_cast<size_t>(block)][static_cast<size_t>(GradeAtLeast(modulation, 0.5, 0.4, 0.3, 0.2))];
        }
        int grade = 4;
        for (int b = 0; b < ws_.blockCount; ++b) {
            const int t = ws_.blocks[static_cast<size_t>(b)].capacity;
            // A block without correction capacity makes the whole grade 0.
            if (t < 1) return 0;
            int blockGrade = 0, below = 0;
            // below counts the block's codewords graded under the level. Each level is credited
            // with the smaller of itself and the grade of the capacity left after those codewords,
            // and the best level wins. Example: capacity 10 with one codeword at grade 1, two at 2
            // and one at 3 leaves 100, 90, 70 and 60 percent at levels 1 to 4, scoring 1, 2, 3 and
            // 3, so the block grades 3.
            for (int level = 1; level <= 4; ++level) {
                below += gradeCounts[static_cast<size_t>(b)][static_cast<size_t>(level - 1)];
                // Once the codewords under a level outnumber the capacity, no higher level can
                // score, because below only grows.
                if (t - below < 0) break;
                const double unused = (t - below) * 100.0 / t;
                blockGrade = std::max(blockGrade, std::min(level, GradeAtLeast(unused, 62, 50, 37, 25)));
            }
            grade = std::min(grade, blockGrade);
        }
        return grade;
    }

    void UnusedErrorCorrection(QrQualityBlock& q) const {
        // The weakest block decides. A block with no capacity or a negative corrected count has
        // nothing left, and with no blocks the value stays 1. Example: 3 corrections out of 10
        // leave 0.7, which is 70 percent and grade 4.
        double value = 1.0;
        for (int b = 0; b < ws_.blockCount; ++b) {
            const BlockCorrection& block = ws_.blocks[static_cast<size_t>(b)];
            const double unused = block.capacity < 1 || block.corrected < 0
                                      ? 0.0
                                      : 1.0 - static_cast<double>(block.corrected) / block.capacity;
            value = std::min(value, unused);
        }
        const long p = std::lround(value * 100.0);
        q.unusedErrorCorrection = Hundredths(p);
        q.unusedErrorCorrectionGrade = static_cast<float>(GradeAtLeast(static_cast<double>(p), 62, 50, 37, 25));
    }

    // Counts of margins below a_2 .. a_5 give a grade through the ratings of
    // `rate`: the first level whose rating falls below it ends the walk.
    template <class Rating>
    int MarginWalk(const std::vector<double>& margins, Rating rate) const {
        // Step g counts the margins under a_(g+2). A rating of 0 at a_3 ends the walk with 0, a
        // rating under 2 at a_4 ends it with 1, and one under 3 at a_5 ends it with 2; otherwise
        // the rating at a_5 is returned. The rating at a_2 never ends the walk, since the ratings
        // used are never negative.
        int rating = 4;
        for (int g = 0; g <= 3; ++g) {
            const long count = std::count_if(margins.begin(), margins.end(), [&](double m) { return m < level_[g + 2]; });
            rating = rate(count);
            if (rating < g) return g - 1;
        }
        return rating;
    }

    int FixedPatterns() const {
        int grade = FinderSegments();
        if (grade == 0) return 0;
        grade = std::min(grade, Timing());
        // Micro symbols skip the alignment grade.
        if (grade == 0 || ws_.micro) return grade;
        return std::min(grade, Alignment());
    }

    // The finder patterns with their separators, the quiet zone around them
    // and its strips along the two outer sides.
    int FinderSegments() const {
        const int last = n_ - 1;
        struct Corner {
            int row, column, rowStep, columnStep;
        };
        // Each corner's steps point into the symbol, so (a, b) counts modules inward from the
        // top-left, top-right and bottom-left corners alike.
        const Corner qr[3] = {{0, 0, 1, 1}, {0, last, 1, -1}, {last, 0, -1, 1}};
        const Corner micro[1] = {{0, 0, 1, 1}};
        const int quiet = ws_.micro ? 2 : 4;
        const int reach = ws_.micro ? 8 : 10;
        int grade = 4;
        for (const Corner& c : ws_.micro ? std::span<const Corner>(micro) : std::span<const Corner>(qr)) {
            int wrong = 0;
            auto check = [&](int a, int b, bool dark) {
                const int sample = ModuleSample(c.row + c.rowStep * a, c.column + c.columnStep * b);
                if (sample != kOutside && Wrong(sample, dark)) ++wrong;
            };
            // Offsets from -quiet to 7 cover the quiet zone, the 7 by 7 finder and its separator;
            // only finder modules within 0..6 are expected dark.
            for (int a = -quiet; a <= 7; ++a) {
                for (int b = -quiet; b <= 7; ++b) check(a, b, a >= 0 && b >= 0 && a <= 6 && b <= 6 && FinderModule(a, b));
            }
            // Light quiet-zone strips continue past the separator up to module 10 (8 for micro)
            // along both outer sides.
            for (int a = -quiet; a < 0; ++a) {
                for (int b = 8; b <= reach; ++b) {
                    check(a, b, false);
                    check(b, a, false);
                }
            }
            // Each wrong module costs one grade, so four or more give 0 for that corner; off-image
            // samples are not counted.
            grade = std::min(grade, std::max(4 - wrong, 0));
        }
        return grade;
    }

    // Timing lines: two wrong modules among any five consecutive ones fail
    // the fixed patterns; otherwise the margins are graded line by line.
    int Timing() const {
        // The line is row or column 6 (0 for micro), read from module 8 to n - 9 (n - 1 for
        // micro); span is the number of modules in that range.
        const int line = ws_.micro ? 0 : 6;
        const int last = ws_.micro ? n_ - 1 : n_ - 9;
        const int span = ws_.micro ? n_ - 8 : n_ - 16;
        int grade = 4;
        for (int direction = 0; direction < 2; ++direction) {
            std::vector<double> margins;
            std::vector<int> wrong;
            for (int k = 8; k <= last; ++k) {
                const int sample = direction == 0 ? ModuleSample(line, k) : ModuleSample(k, line);
                // Off-image modules are dropped, so the five-module windows below run over
                // consecutive kept modules and shorten at the end of the list.
                if (sample == kOutside) continue;
                const bool dark = k % 2 == 0;
                margins.push_back(Margin(sample, dark));
                wrong.push_back(Wrong(sample, dark) ? 1 : 0);
            }
            for (size_t i = 0; i < wrong.size(); ++i) {
                int inWindow = 0;
                for (size_t k = i; k < std::min(wrong.size(), i + 5); ++k) inWindow += wrong[k];
                if (inWindow >= 2) return 0;
            }
            grade = std::min(grade, MarginWalk(margins, [&](long c) {
                                // Each rating compares the count under a level with a share of
                                // span: 7, 11 and 14 percent for grades 3 to 1, or 30 percent for
                                // grade 2 on micro. Example: n = 57 gives a span of 41, and two
                                // margins under the level stay within 7 percent, as 200 <= 287.
                                if (c == 0) return 4;
                                if (ws_.micro) return 100 * c <= 30L * span ? 2 : 0;
                                return 100 * c <= 7L * span ? 3 : 100 * c <= 11L * span ? 2 : 100 * c <= 14L * span ? 1 : 0;
                            }));
        }
        return grade;
    }

    int Alignment() const {
        const AlignmentCentres centres = AlignmentPatternCentres(ws_.version);
        std::vector<double> margins;
        int patterns = 0;
        for (int i = 0; i < centres.count; ++i) {
            for (int j = 0; j < centres.count; ++j) {
                const int lastIndex = centres.count - 1;
                // The top-left, top-right and bottom-left combinations of the centre list are
                // skipped.
                if ((i == 0 && j == 0) || (i == 0 && j == lastIndex) || (i == lastIndex && j == 0)) continue;
                ++patterns;
                const int row = centres.position[static_cast<size_t>(i)], column = centres.position[static_cast<size_t>(j)];
                // Each remaining pattern adds margins for the 5 by 5 modules around its centre,
                // dark where AlignmentModule says so.
                for (int a = 0; a < 5; ++a) {
                    for (int b = 0; b < 5; ++b) {
                        const int sample = ModuleSample(row - 2 + a, column - 2 + b);
                        if (sample != kOutside) margins.push_back(Margin(sample, AlignmentModule(a, b)));
                    }
                }
            }
        }
        // With no pattern to grade, the full grade stands.
        if (patterns == 0) return 4;
        return MarginWalk(margins, [&](long c) {
            // The bounds scale with the pattern count: at most 1.75, 2.75 or 3.5 margins per
            // pattern under a level rate 3, 2 or 1. Example: one pattern with counts 0, 0, 1 and 2
            // under a_2 to a_5 rates 4, 4, 3 and then 2 at a_5, so the walk returns 2.
            return c == 0 ? 4 : 100 * c <= 175L * patterns ? 3 : 100 * c <= 275L * patterns ? 2 : 100 * c <= 350L * patterns ? 1 : 0;
        });
    }

    // Shifts along the timing lines at which the module reads entirely in
    // the opposite colour across the line.
    void GridNonUniformity(QrQualityBlock& q) const {
        const int line = ws_.micro ? 0 : 6;
        // k runs along the timing line from 7 to n - 8 (n - 1 for micro), and even k is expected
        // dark.
        const int last = ws_.micro ? n_ - 1 : n_ - 8;
        std::array<int, 9> histogram{};
        bool outside = false;
        for (int direction = 0; direction < 2 && !outside; ++direction) {
            for (int k = 7; k <= last && !outside; ++k) {
                const bool dark = k % 2 == 0;
                int wrongShifts = 0;
                // Each module is probed at eight shifts of an eighth of a module along the line,
                // each shift at 0.3, 0.5 and 0.7 across it. A shift counts when all three probes
                // read the opposite colour, so wrongShifts runs from 0 to 8.
                for (int s = 0; s < 8 && !outside; ++s) {
                    int opposite = 0;
                    for (double across : {0.3, 0.5, 0.7}) {
                        const double along = k + s / 8.0;
                        const int sample = direction == 0 ? SampleAt(along, line + across) : SampleAt(line + across, along);
                        // A single off-image probe abandons the measure, leaving value 1, which is
                        // 100 percent and grade 0.
                        if (sample == kOutside) {
                            outside = true;
                            break;
                        }
                        // Here a sample below the threshold reads dark, so a probe exactly at the
                        // threshold reads light.
                        opposite += (sample < threshold_) != dark;
                    }
                    wrongShifts += opposite == 3;
                }
                ++histogram[static_cast<size_t>(wrongShifts)];
            }
        }
        double value = 1.0;
        if (!outside) {
            long modules = 0, weighted = 0;
            // The worst modules are gathered from 8 wrong shifts downward, a whole bin at a time,
            // until at least five are held; their mean count over 8 is the value. Example: two
            // modules at 3 and four at 2 give 14 over 6 modules, 0.29 after dividing by 8, and
            // grade 4.
            for (int count = 8; count >= 0 && modules < 5; --count) {
                modules += histogram[static_cast<size_t>(count)];
                weighted += static_cast<long>(count) * histogram[static_cast<size_t>(count)];
            }
            value = weighted == 0 || modules == 0 ? 0.0 : static_cast<double>(weighted) / modules / 8.0;
        }
        const long p = std::lround(value * 100.0);
        q.gridNonUniformity = Hundredths(p);
        q.gridNonUniformityGrade = static_cast<float>(p <= 38 ? 4 : p <= 50 ? 3 : p <= 63 ? 2 : p <= 75 ? 1 : 0);
    }

    // Margins of the modules of a block of fixed bits.
    int MarginGrade(const std::vector<double>& margins) const {
        // Example: one margin under a_5 that is also under a_4, with none under a_3, gives grade
        // 3.
        int below3 = 0, below4 = 0, below5 = 0;
        for (double m : margins) {
            below3 += m < level_[3];
            below4 += m < level_[4];
            below5 += m < level_[5];
        }
        if (below5 == 0) return 4;
        if (below5 <= 1 && below4 <= 2 && below3 <= 3) return 3;
        if (below4 <= 2 && below3 <= 3) return 2;
        return below3 <= 3 ? 1 : 0;
    }

    // Format copies: the printed bits are the codeword with its mask.
    int FormatInformation() const {
        const unsigned mask = ws_.micro ? kMicroFormatMask : kQrFormatMask;
        // printed holds the expected colour of each of the 15 modules; bit i set means dark.
        const unsigned printed = static_cast<unsigned>(ws_.formatValue) ^ mask;
        const int copies = ws_.micro ? 1 : 2;
        int errors[2], grades[2];
        for (int copy = 0; copy < copies; ++copy) {
            // errors counts the bits in which a stored copy differs from formatValue, and more
            // than 3 grade that copy 0.
            errors[copy] = std::popcount((ws_.formatCopies[static_cast<size_t>(copy)] ^ static_cast<unsigned>(ws_.formatValue)) & 0x7FFFu);
            std::vector<double> margins;
            for (int i = 0; i < 15; ++i) {
                const ModulePosition m = FormatModule(copy, i);
                const int sample = ModuleSample(m.row, m.column);
                if (sample != kOutside) margins.push_back(Margin(sample, printed >> i & 1u));
            }
            grades[copy] = errors[copy] > 3 ? 0 : MarginGrade(margins);
        }
        if (ws_.micro) return grades[0];
        if (errors[0] > 4 && errors[1] > 4) return 0;
        // When at least one copy is within 4 errors, the two grades are averaged rounding up, so 3
        // and 2 give 3.
        return (grades[0] + grades[1] + 1) / 2;
    }

    // Copy 0 runs down column 8 from row 0, skipping row 6, passes (8, 8), then goes left along
    // row 8, skipping column 6. Copy 1 runs left along row 8 from column n - 1 for bits 0 to 7,
    // then down column 8 from row n - 7. Micro bits run down column 8 from row 1, then left along
    // row 8 from column 7.
    ModulePosition FormatModule(int copy, int i) const {
        auto at = [](int row, int column) { return ModulePosition{static_cast<uint8_t>(row), static_cast<uint8_t>(column)}; };
        if (ws_.micro) return i <= 7 ? at(1 + i, 8) : at(8, 15 - i);
        if (copy == 1) return i <= 7 ? at(8, n_ - 1 - i) : at(n_ - 15 + i, 8);
        if (i <= 5) return at(i, 8);
        if (i <= 8) return i == 6 ? at(7, 8) : i == 7 ? at(8, 8) : at(8, 7);
        return at(8, 14 - i);
    }

    int VersionInformation() const {
        // Micro symbols and versions below 7 get the full grade; when neither block was read,
        // versionBlock 0 gives 0.
        if (ws_.micro || ws_.version < 7) return 4;
        if (ws_.versionBlock == 0) return 0;
        const uint32_t bits = VersionCodeword(ws_.version);
        std::vector<double> margins;
        for (int i = 0; i < 18; ++i) {
            // Bit i of block 1 sits at row n - 11 + i mod 3 and column i div 3, block 2 swaps the
            // two, and the block graded is the one recorded in versionBlock.
            const int a = n_ - 11 + i % 3, b = i / 3;
            const int sample = ws_.versionBlock == 1 ? ModuleSample(a, b) : ModuleSample(b, a);
            if (sample != kOutside) margins.push_back(Margin(sample, bits >> i & 1u));
        }
        return MarginGrade(margins);
    }

    const ImageRegion& region_;
    const QrWorkspace& ws_;
    int n_;
    // Lightest minus darkest sample, in grey levels.
    int contrast_;
    double threshold_ = 0.0;
    std::array<int, 6> level_{};  // a_k = SC k / 20 for k = 2 .. 5
};

}  // namespace

// The grader holds only references to the region and the workspace and lives for this call alone.
void GradeSymbol(const ImageRegion& region, const QrWorkspace& workspace, QrQualityBlock& quality) {
    Grader(region, workspace).Fill(quality);
}

}  // namespace symdec::qr

// Start and stop pattern matching on edge lists, hits gathered into
// columns, and the line step's effect on a low symbol.
#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "pdf417/decoder_state.h"
#include "pdf417/pattern_search.h"
#include "pdf417/pdf417_decoder.h"
#include "pdf417/scan_lines.h"
#include "support/renderer.h"

namespace {

using namespace symdec::pdf417;

// Edges of a light stretch of `quiet` samples followed by elements of the
// given widths (in modules) at `module` samples each; the list begins at
// the first bar.
std::vector<Edge> EdgesOf(int quiet, std::initializer_list<int> widths, int module) {
    std::vector<Edge> edges;
    int position = quiet;
    int previous = 0;
    for (const int w : widths) {
        edges.push_back({position, position - previous});
        previous = position;
        position += w * module;
    }
    edges.push_back({position, position - previous});
    return edges;
}

int Match(const std::vector<Edge>& edges, int i, const PatternTemplate& pattern) {
    return MatchPatternAt(ForwardEdges(edges.data()), static_cast<int>(edges.size()), i, pattern);
}

TEST(PatternMatch, StartPatternFromOneSamplePerModule) {
    const auto start = EdgesOf(2, {8, 1, 1, 1, 1, 1, 1, 3, 2}, 1);
    EXPECT_EQ(Match(start, 0, kStartTemplate), 17);
    EXPECT_EQ(Match(start, 0, kStopTemplate), 0);
    const auto stop = EdgesOf(3, {7, 1, 1, 3, 1, 1, 1, 2, 1}, 3);
    EXPECT_EQ(Match(stop, 0, kStopTemplate), 51);
    EXPECT_EQ(Match(stop, 0, kStartTemplate), 0);
}

// The quiet zone before a start pattern is 1.8 modules at least, before a
// stop pattern 0.9; the light stretch before a line's first edge counts.
TEST(PatternMatch, QuietZoneBeforeThePattern) {
    const int module = 10;
    EXPECT_GT(Match(EdgesOf(18, {8, 1, 1, 1, 1, 1, 1, 3, 2}, module), 0, kStartTemplate), 0);
    EXPECT_EQ(Match(EdgesOf(17, {8, 1, 1, 1, 1, 1, 1, 3, 2}, module), 0, kStartTemplate), 0);
    EXPECT_GT(Match(EdgesOf(9, {7, 1, 1, 3, 1, 1, 1, 2, 1}, module), 0, kStopTemplate), 0);
    EXPECT_EQ(Match(EdgesOf(8, {7, 1, 1, 3, 1, 1, 1, 2, 1}, module), 0, kStopTemplate), 0);
    // After a bar the quiet zone is the space element before the pattern.
    const auto narrow = EdgesOf(40, {2, 1, 8, 1, 1, 1, 1, 1, 1, 3, 2}, module);
    EXPECT_EQ(Match(narrow, 2, kStartTemplate), 0);
    const auto wide = EdgesOf(40, {2, 2, 8, 1, 1, 1, 1, 1, 1, 3, 2}, module);
    EXPECT_EQ(Match(wide, 2, kStartTemplate), 17 * module);
}

TEST(PatternMatch, WidthDeviationsAreToleratedWithinLimits) {
    // Every element one sample off at 6 samples a module still matches;
    // a pattern whose second pair is doubled does not.
    std::vector<Edge> edges = EdgesOf(20, {8, 1, 1, 1, 1, 1, 1, 3, 2}, 6);
    for (size_t i = 1; i < edges.size(); i += 2) ++edges[i].position;
    EXPECT_GT(Match(edges, 0, kStartTemplate), 0);
    EXPECT_EQ(Match(EdgesOf(20, {8, 1, 3, 1, 1, 1, 1, 3, 2}, 6), 0, kStartTemplate), 0);
}

// Hits on consecutive scanned lines close to one straight line form a
// column; a hit off that line, or too far, starts another.
// A reversed pass reuses the forward edges of each line: mirrored, they are
// the edges found on the line read backwards, whatever the line begins or
// ends with, as long as the noise stays within the swing.
TEST(EdgeFinding, MirroredEdgesAreThoseOfTheReversedLine) {
    std::mt19937 rng(17);
    for (int trial = 0; trial < 200; ++trial) {
        const int length = 40 + static_cast<int>(rng() % 300);
        const int swing = trial % 2 == 0 ? 6 : 40;
        std::vector<int> profile;
        bool dark = rng() % 2 == 0;
        while (static_cast<int>(profile.size()) < length) {
            const int width = 1 + static_cast<int>(rng() % 12);
            const int level = dark ? 30 + static_cast<int>(rng() % 40) : 180 + static_cast<int>(rng() % 60);
            for (int k = 0; k < width && static_cast<int>(profile.size()) < length; ++k) {
                profile.push_back(level + static_cast<int>(rng() % 5) - 2);
            }
            dark = !dark;
        }
        std::vector<Edge> forward(profile.size() + 1), backward(profile.size());
        EdgeEnds ends;
        const int count = FindEdges(profile.data(), length, swing, forward.data(), &ends);
        const MirroredEdges mirrored(forward.data(), count, ends, length);
        const std::vector<int> reversed(profile.rbegin(), profile.rend());
        const int backwardCount = FindEdges(reversed.data(), length, swing, backward.data());
        if (count == 0) {
            EXPECT_EQ(backwardCount, 0) << "trial " << trial;
            continue;
        }
        ASSERT_EQ(mirrored.count(), backwardCount) << "trial " << trial;
        for (int i = 0; i < backwardCount; ++i) {
            ASSERT_EQ(mirrored[i], backward[i].position) << "trial " << trial << " edge " << i;
        }
    }
}

// Where the noise stays within the smallest swing and every transition
// exceeds the largest, all swings find the same extremes and so the same
// edges: small swings follow a line without branches, large ones with them.
TEST(EdgeFinding, SmallAndLargeSwingsAgreeOnCleanTransitions) {
    std::mt19937 rng(23);
    for (int trial = 0; trial < 200; ++trial) {
        const int length = 40 + static_cast<int>(rng() % 300);
        std::vector<int> profile;
        bool dark = rng() % 2 == 0;
        while (static_cast<int>(profile.size()) < length) {
            const int width = 1 + static_cast<int>(rng() % 12);
            const int level = dark ? 30 + static_cast<int>(rng() % 40) : 180 + static_cast<int>(rng() % 60);
            // A blurred transition sample now and then, between the levels.
            if (!profile.empty() && rng() % 2 == 0) profile.push_back(120 + static_cast<int>(rng() % 20));
            // Noise up to the smallest swing, which it must not exceed.
            for (int k = 0; k < width; ++k) profile.push_back(level + static_cast<int>(rng() % 3));
            dark = !dark;
        }
        profile.resize(static_cast<size_t>(length));
        std::vector<Edge> reference(profile.size());
        EdgeEnds referenceEnds;
        const int referenceCount = FindEdges(profile.data(), length, 40, reference.data(), &referenceEnds);
        for (const int swing : {2, 6, 12}) {
            std::vector<Edge> edges(profile.size());
            EdgeEnds ends;
            ASSERT_EQ(FindEdges(profile.data(), length, swing, edges.data(), &ends), referenceCount)
                << "trial " << trial << " swing " << swing;
            for (int i = 0; i < referenceCount; ++i) {
                ASSERT_EQ(edges[i].position, reference[i].position) << "trial " << trial << " edge " << i;
                ASSERT_EQ(edges[i].width, reference[i].width) << "trial " << trial << " edge " << i;
            }
            EXPECT_EQ(ends.firstIsMirrored, referenceEnds.firstIsMirrored) << "trial " << trial;
            ASSERT_EQ(ends.lastRising, referenceEnds.lastRising) << "trial " << trial;
            if (ends.lastRising) {
                EXPECT_EQ(ends.last.position, referenceEnds.last.position) << "trial " << trial;
            }
        }
    }
}

// Two lines whose edges, or extremes, are found side by side give what each
// gives alone: lines whose first peak comes earlier or later than the
// other's, or never (a line that only falls), at small and large swings;
// so do their edges followed side by side over their smallest-swing
// extremes.
TEST(EdgeFinding, TwoLinesAtOnceAsEachAlone) {
    std::mt19937 rng(29);
    auto noisyLine = [&](int length) {
        std::vector<int> profile;
        bool dark = rng() % 2 == 0;
        while (static_cast<int>(profile.size()) < length) {
            const int width = 1 + static_cast<int>(rng() % 12);
            const int level = dark ? 30 + static_cast<int>(rng() % 60) : 150 + static_cast<int>(rng() % 90);
            for (int k = 0; k < width; ++k) profile.push_back(level + static_cast<int>(rng() % 15) - 7);
            dark = !dark;
        }
        profile.resize(static_cast<size_t>(length));
        return profile;
    };
    for (int trial = 0; trial < 300; ++trial) {
        const int length = 20 + static_cast<int>(rng() % 300);
        const int swing = std::array<int, 3>{2, 6, 40}[trial % 3];
        std::vector<int> lines[2] = {noisyLine(length), noisyLine(length)};
        if (trial % 10 == 0) {
            for (int i = 0; i < length; ++i) lines[trial % 20 == 0 ? 0 : 1][i] = 250 - i / 2;
        }
        const int* profiles[2] = {lines[0].data(), lines[1].data()};
        std::vector<Edge> together[2] = {std::vector<Edge>(lines[0].size()), std::vector<Edge>(lines[1].size())};
        Edge* edges[2] = {together[0].data(), together[1].data()};
        EdgeEnds ends[2];
        int counts[2];
        FindEdgesOfTwo(profiles, length, swing, edges, ends, counts);
        std::vector<Edge> extremesTogether[2] = {std::vector<Edge>(lines[0].size() + 1),
                                                 std::vector<Edge>(lines[1].size() + 1)};
        Edge* extremes[2] = {extremesTogether[0].data(), extremesTogether[1].data()};
        ExtremeRun runs[2];
        FindExtremesOfTwo(profiles, length, swing, extremes, runs);
        for (int k = 0; k < 2; ++k) {
            std::vector<Edge> alone(lines[k].size() + 1);
            const ExtremeRun run = FindExtremes(profiles[k], length, swing, alone.data());
            ASSERT_EQ(runs[k].count, run.count) << "trial " << trial << " line " << k;
            EXPECT_EQ(runs[k].prefixLow, run.prefixLow) << "trial " << trial << " line " << k;
            for (int i = 0; i < run.count; ++i) {
                ASSERT_EQ(extremes[k][i].position, alone[i].position) << "trial " << trial << " extreme " << i;
            }
        }
        std::vector<Edge> smallest[2] = {std::vector<Edge>(lines[0].size() + 1),
                                         std::vector<Edge>(lines[1].size() + 1)};
        const Edge* smallestExtremes[2] = {smallest[0].data(), smallest[1].data()};
        Edge* smallestOut[2] = {smallest[0].data(), smallest[1].data()};
        FindExtremesOfTwo(profiles, length, 2, smallestOut, runs);
        std::vector<Edge> derived[2] = {std::vector<Edge>(lines[0].size() + 1),
                                        std::vector<Edge>(lines[1].size() + 1)};
        Edge* derivedEdges[2] = {derived[0].data(), derived[1].data()};
        EdgeEnds derivedEnds[2];
        int derivedCounts[2];
        EdgesFromExtremesOfTwo(profiles, smallestExtremes, runs, swing, derivedEdges, derivedEnds, derivedCounts);
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(derivedCounts[k], counts[k]) << "trial " << trial << " line " << k;
            for (int i = 0; i < counts[k]; ++i) {
                ASSERT_EQ(derived[k][i].position, together[k][i].position) << "trial " << trial << " edge " << i;
                ASSERT_EQ(derived[k][i].width, together[k][i].width) << "trial " << trial << " edge " << i;
            }
            EXPECT_EQ(derivedEnds[k].firstIsMirrored, ends[k].firstIsMirrored) << "trial " << trial;
            ASSERT_EQ(derivedEnds[k].lastRising, ends[k].lastRising) << "trial " << trial;
            EXPECT_EQ(derivedEnds[k].last.position, ends[k].last.position) << "trial " << trial;
        }
        for (int k = 0; k < 2; ++k) {
            std::vector<Edge> alone(lines[k].size());
            EdgeEnds aloneEnds;
            ASSERT_EQ(counts[k], FindEdges(profiles[k], length, swing, alone.data(), &aloneEnds))
                << "trial " << trial << " line " << k;
            for (int i = 0; i < counts[k]; ++i) {
                ASSERT_EQ(together[k][i].position, alone[i].position)
                    << "trial " << trial << " line " << k << " edge " << i;
                ASSERT_EQ(together[k][i].width, alone[i].width)
                    << "trial " << trial << " line " << k << " edge " << i;
            }
            EXPECT_EQ(ends[k].firstIsMirrored, aloneEnds.firstIsMirrored) << "trial " << trial;
            ASSERT_EQ(ends[k].lastRising, aloneEnds.lastRising) << "trial " << trial;
            if (ends[k].lastRising) {
                EXPECT_EQ(ends[k].last.position, aloneEnds.last.position) << "trial " << trial;
            }
        }
    }
}

// Edges at a swing found from the extremes at a smaller swing are those
// found on the samples: on noisy bars, on slow random walks with long
// plateaus, on a few grey levels only (ties everywhere), and on lines that
// only rise or fall.
TEST(EdgeFinding, LargerSwingsFromSmallerSwingExtremes) {
    std::mt19937 rng(31);
    auto random = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto line = [&](int kind, int length) {
        std::vector<int> profile(static_cast<size_t>(length));
        int level = 128;
        bool dark = random(2) == 0;
        for (int i = 0; i < length;) {
            const int width = 1 + random(12);
            const int base = dark ? 30 + random(60) : 150 + random(90);
            for (int k = 0; k < width && i < length; ++k, ++i) {
                if (kind == 0) profile[i] = base + random(15) - 7;
                if (kind == 1) profile[i] = level = std::clamp(level + (random(3) == 0 ? random(9) - 4 : 0), 0, 255);
                if (kind == 2) profile[i] = 40 * random(4) + random(3);
                if (kind == 3) profile[i] = dark ? 250 - i / 3 : i / 3;
            }
            dark = !dark;
        }
        return profile;
    };
    const std::array<std::array<int, 2>, 8> swings{{{2, 2}, {2, 3}, {2, 6}, {2, 7}, {2, 24}, {2, 40}, {3, 6}, {6, 40}}};
    for (int trial = 0; trial < 800; ++trial) {
        const int length = 2 + random(400);
        const std::vector<int> profile = line(trial % 4, length);
        const auto [smaller, swing] = swings[static_cast<size_t>(trial / 4 % swings.size())];
        std::vector<Edge> extremes(profile.size() + 1), derived(profile.size() + 1), direct(profile.size() + 1);
        const ExtremeRun run = FindExtremes(profile.data(), length, smaller, extremes.data());
        EdgeEnds derivedEnds, directEnds;
        const int count = EdgesFromExtremes(profile.data(), extremes.data(), run, swing, derived.data(), &derivedEnds);
        ASSERT_EQ(count, FindEdges(profile.data(), length, swing, direct.data(), &directEnds)) << "trial " << trial;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(derived[i].position, direct[i].position) << "trial " << trial << " edge " << i;
            ASSERT_EQ(derived[i].width, direct[i].width) << "trial " << trial << " edge " << i;
        }
        EXPECT_EQ(derivedEnds.firstIsMirrored, directEnds.firstIsMirrored) << "trial " << trial;
        ASSERT_EQ(derivedEnds.lastRising, directEnds.lastRising) << "trial " << trial;
        EXPECT_EQ(derivedEnds.last.position, directEnds.last.position) << "trial " << trial;
    }
}

TEST(GatherColumns, HitsAlongALine) {
    BoundedList<Hit, kMaxHitsPerPass> hits;
    for (int line = 0; line < 40; line += 2) hits.Push({line, 100.0f + 0.5f * static_cast<float>(line), 60});
    for (int line = 0; line < 10; line += 2) hits.Push({line, 300, 50});
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.line < b.line; });
    BoundedList<Column, kMaxColumns> columns;
    GatherColumns(hits, 4, columns);
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].hitCount, 20);
    EXPECT_FLOAT_EQ(columns[0].first.row, 0);
    EXPECT_FLOAT_EQ(columns[0].last.row, 38);
    EXPECT_FLOAT_EQ(columns[0].last.col, 119);
    EXPECT_FLOAT_EQ(columns[0].MeanWidth(), 60);
    EXPECT_EQ(columns[1].hitCount, 5);
    // With a scan parameter of 2, hits two lines apart are too far.
    GatherColumns(hits, 2, columns);
    EXPECT_EQ(columns.size(), 0);
}

// A symbol 6 pixels high: scanned every 4th line its columns span too few
// lines; scanned every line it is found.
TEST(PatternSearch, LowSymbolNeedsDenseLines) {
    symtest::SymbolSpec spec;
    spec.symbology = BARCODE_PDF417;
    spec.data = "Low";
    spec.option1 = 0;
    spec.option2 = 1;
    symtest::EncodedSymbol symbol = symtest::Encode(spec);
    for (int r = 0; r < symbol.matrix.Rows(); ++r) symbol.matrix.SetRowHeight(r, 2.0 / symbol.matrix.Rows());
    symtest::Placement at;
    at.moduleSize = 3;  // 2 modules high: 6 pixels
    symtest::Scene scene = symtest::Render(symbol, at);
    for (const int step : {4, 1}) {
        const Pdf417Options options = {1, 1, 0, 0, 0, 0, step};
        pdf417test::Decoder decoder(scene.image.Height(), scene.image.Width(), &options);
        decoder.Decode(scene.image);
        EXPECT_EQ(decoder.Result()->located, step == 1 ? 1 : 0) << "line step " << step;
    }
}

// Three rows tilted by 15-20 degrees, scanned every 4th line: the start and
// stop patterns cross only two or three of those lines, and the lines
// skipped next to their hits make the columns.
struct TiltedCase {
    bool compact;
    double angle;
    double moduleSize;
};

class LowTiltedSymbols : public ::testing::TestWithParam<TiltedCase> {};

TEST_P(LowTiltedSymbols, AreReadWithTheDemonstrationLineStep) {
    const TiltedCase c = GetParam();
    symtest::SymbolSpec spec;
    spec.symbology = c.compact ? BARCODE_PDF417COMP : BARCODE_PDF417;
    spec.data = "Low and tilted: three rows";
    spec.option1 = 2;
    spec.option2 = 8;
    const symtest::EncodedSymbol symbol = symtest::Encode(spec);
    ASSERT_EQ(symbol.matrix.Rows(), 3);
    symtest::Placement at;
    at.moduleSize = c.moduleSize;
    at.angleDegrees = c.angle;
    at.quietZone = 3;
    symtest::Effects fx;
    fx.blurSigma = 0.15 * c.moduleSize;
    fx.noiseSigma = 2;
    symtest::Scene scene = symtest::Render(symbol, at, fx);
    const Pdf417Options options = {1, 0, 0, 2, 0, 0, 4};
    pdf417test::Decoder decoder(scene.image.Height(), scene.image.Width(), &options);
    ASSERT_EQ(decoder.Decode(scene.image), 1) << decoder.Result()->message;
    EXPECT_EQ(decoder.Text(), symbol.text);
}

INSTANTIATE_TEST_SUITE_P(Renders, LowTiltedSymbols,
                         ::testing::Values(TiltedCase{false, 17.5, 3.0}, TiltedCase{false, -17, 3.6},
                                           TiltedCase{false, 197, 2.5}, TiltedCase{false, 107, 3.0},
                                           TiltedCase{true, 19, 3.6}, TiltedCase{true, 287, 2.5}));

}  // namespace

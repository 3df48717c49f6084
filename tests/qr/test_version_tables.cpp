/*
 * Checks the QR and Micro QR layout tables: alignment centres and version codewords against known
 * values, and the fixed-pattern module count against the codeword capacity it leaves. For each
 * version the test sets micro, version and size on a workspace, calls BuildFixedPatterns, and then
 * reads fixedModuleCount and the reference matrix.
 */
#include <gtest/gtest.h>

#include <vector>

#include "qr/function_patterns.h"
#include "qr/matrix_decoding.h"
#include "qr/version_tables.h"

namespace {

using namespace symdec::qr;

std::vector<int> Centres(int version) {
    const AlignmentCentres c = AlignmentPatternCentres(version);
    // Only the first count entries of position are in use.
    return {c.position.begin(), c.position.begin() + c.count};
}

TEST(QrVersionTables, AlignmentCentresFollowTheStandardLayout) {
    EXPECT_TRUE(Centres(1).empty());
    EXPECT_EQ(Centres(2), (std::vector<int>{6, 18}));
    EXPECT_EQ(Centres(7), (std::vector<int>{6, 22, 38}));
    EXPECT_EQ(Centres(32), (std::vector<int>{6, 34, 60, 86, 112, 138}));
    EXPECT_EQ(Centres(40), (std::vector<int>{6, 30, 58, 86, 114, 142, 170}));
}

TEST(QrVersionTables, VersionInformationCodewords) {
    EXPECT_EQ(VersionCodeword(7), 0x07C94u);
    EXPECT_EQ(VersionCodeword(40), 0x28C69u);
}

TEST(QrVersionTables, FixedPatternListCountsEachModuleOnce) {
    auto ws = qrtest::NewWorkspace();
    // Fixed-pattern module counts for versions 1 to 3.
    const int expectedFirst[] = {202, 235, 243};
    for (int version = 1; version <= kMaxVersion; ++version) {
        ws->micro = false;
        ws->version = version;
        ws->size = QrSymbolSize(version);
        BuildFixedPatterns(*ws);
        if (version <= 3) {
            EXPECT_EQ(ws->fixedModuleCount, expectedFirst[version - 1]);
        }
        // Everything else but the 31 format modules (two copies and the dark
        // module) and up to 7 remainder bits carries codewords.
        const int free = ws->size * ws->size - ws->fixedModuleCount - 31;
        EXPECT_EQ(free / 8, QrTotalCodewords(version)) << version;
        // Every level's block layout must add up to the same total, because levels only split the
        // words between data and check.
        for (int level = 0; level < 4; ++level) EXPECT_EQ(QrBlockLayout(version, level).TotalWords(), QrTotalCodewords(version));
    }
    EXPECT_EQ(QrTotalCodewords(1), 26);
    EXPECT_EQ(QrTotalCodewords(40), 3706);
}

TEST(QrVersionTables, MicroLayoutHasOneFinderAndTimingAlongTheEdges) {
    auto ws = qrtest::NewWorkspace();
    const int expectedWords[] = {5, 10, 17, 24};
    for (int version = 1; version <= kMaxMicroVersion; ++version) {
        ws->micro = true;
        ws->version = version;
        ws->size = MicroSymbolSize(version);
        BuildFixedPatterns(*ws);
        // An 8 by 8 corner for finder and separator, plus a timing row and a timing column over
        // the rest of each edge: M1 at 11 modules gives 64 + 6 = 70.
        EXPECT_EQ(ws->fixedModuleCount, 64 + 2 * (ws->size - 8));
        EXPECT_EQ(ws->reference.at(0, ws->size - 1), 1);  // timing ends dark
        EXPECT_EQ(ws->reference.at(7, 0), 0);  // separator
        EXPECT_EQ(ws->reference.at(8, 0), 1);  // timing starts dark
        // 15 format modules; rounding up counts a half-width last word as a whole one, so M1's 121
        // - 70 - 15 = 36 bits make 5 words.
        const int free = ws->size * ws->size - ws->fixedModuleCount - 15;
        EXPECT_EQ((free + 7) / 8, expectedWords[version - 1]);
        EXPECT_EQ(MicroBlockLayout(version, 0).TotalWords(), expectedWords[version - 1]);
    }
}

}  // namespace

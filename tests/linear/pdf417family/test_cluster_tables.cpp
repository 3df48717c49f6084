/*
 * Checks the PDF417 codeword tables and the pattern lookup built from them. kClusterWidths holds,
 * for each of the three clusters, 929 codewords packed as eight 4-bit element widths, with the
 * first element in the top nibble. PatternOfWidths turns such widths into a 15-bit module pattern.
 * LookupPattern maps that pattern back to an entry that EntryValue and EntryCluster unpack.
 */
#include <gtest/gtest.h>

#include <set>

#include "linear/pdf417family/cluster_tables.h"
#include "linear/pdf417family/pattern_lookup.h"

namespace {

using namespace symdec::pdf417family;

// Element 0 sits in bits 28..31 and element 7 in bits 0..3.
int Width(uint32_t packed, int element) { return static_cast<int>((packed >> (4 * (7 - element))) & 0xF); }

TEST(ClusterTables, EveryCodewordHasEightElementsOfSeventeenModules) {
    for (int k = 0; k < kClusterCount; ++k) {
        std::set<uint32_t> distinct;
        for (int value = 0; value < kCodewordValues; ++value) {
            const uint32_t packed = kClusterWidths[k][value];
            int sum = 0;
            for (int e = 0; e < 8; ++e) {
                ASSERT_GE(Width(packed, e), 1);
                ASSERT_LE(Width(packed, e), 6);
                sum += Width(packed, e);
            }
            ASSERT_EQ(sum, 17);
            // This is the PDF417 cluster formula (b1 − b3 + b5 − b7 + 9) mod 9; for 3 1 1 1 1 1 3
            // 6 it gives (3 − 1 + 1 − 3 + 9) % 9 = 0.
            const int cluster = (Width(packed, 0) - Width(packed, 2) + Width(packed, 4) - Width(packed, 6) + 9) % 9;
            ASSERT_EQ(cluster, 3 * k) << "cluster " << 3 * k << " value " << value;
            distinct.insert(packed);
        }
        // All 929 patterns within a cluster must differ, or lookup could not tell codewords apart.
        EXPECT_EQ(distinct.size(), 929u);
    }
    EXPECT_EQ(kClusterWidths[0][0], 0x31111136u);  // 3 1 1 1 1 1 3 6 is codeword 0 of cluster 0
}

TEST(PatternLookup, InvertsTheClusterTables) {
    int valid = 0;
    for (const uint16_t entry : CodewordPatternTable()) valid += entry != kInvalidPattern;
    // Exactly 3 × 929 = 2787 entries are valid, so no pattern maps to two codewords.
    EXPECT_EQ(valid, 3 * 929);
    for (int k = 0; k < kClusterCount; ++k) {
        for (int value = 0; value < kCodewordValues; ++value) {
            const uint16_t entry = LookupPattern(PatternOfWidths(kClusterWidths[k][value]));
            ASSERT_EQ(EntryValue(entry), value);
            ASSERT_EQ(EntryCluster(entry), 3 * k);
        }
    }
    // 3 1 1 1 1 1 3 6 as modules: 111 0 1 0 1 0 111 000000; modules 2..16.
    EXPECT_EQ(PatternOfWidths(0x31111136), 0b110101011100000);
    EXPECT_EQ(LookupPattern(0b110101011100000), 0);
    EXPECT_EQ(LookupPattern(-1), kInvalidPattern);
    // 1 << 15 is past the 15-bit range, so it is refused, as are -1 and the all-space pattern 0.
    EXPECT_EQ(LookupPattern(1 << 15), kInvalidPattern);
    EXPECT_EQ(LookupPattern(0), kInvalidPattern);
}

}  // namespace

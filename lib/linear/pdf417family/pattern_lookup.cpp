/*
 * Computes, at compile time, the inverse of the cluster width tables, mapping each 15-bit module
 * pattern to its codeword value and cluster; lookups then check the range before reading it.
 */
#include "linear/pdf417family/pattern_lookup.h"

#include "linear/pdf417family/cluster_tables.h"

namespace symdec::pdf417family {
namespace {

constexpr PatternTable BuildPatternTable() {
    PatternTable table{};
    // Patterns that no codeword produces keep this marker.
    for (auto& entry : table) entry = kInvalidPattern;
    for (int cluster = 0; cluster < kClusterCount; ++cluster) {
        for (int value = 0; value < kCodewordValues; ++value) {
            const int pattern = PatternOfWidths(kClusterWidths[cluster][value]);
            // The cluster index 0, 1 or 2 is stored as 0, 3 or 6 in bits 13-15. For example,
            // cluster 2, value 5 gives 5 | (6 << 13) = 49157.
            table[pattern] = static_cast<uint16_t>(value | ((3 * cluster) << 13));
        }
    }
    return table;
}

constexpr PatternTable kPatternTable = BuildPatternTable();

}  // namespace

const PatternTable& CodewordPatternTable() { return kPatternTable; }

uint16_t LookupPattern(int pattern) {
    if (pattern < 0 || pattern >= kPatternCount) return kInvalidPattern;
    return kPatternTable[pattern];
}

}  // namespace symdec::pdf417family

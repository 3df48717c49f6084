/*
 * Checks ModuleMatrix parsing from strings and back, its reflections, rotation, inversion and
 * transposition on small patterns, and that row heights move with their rows.
 */
#include <gtest/gtest.h>

#include "support/module_matrix.h"

namespace symtest {
namespace {

const std::vector<std::string> kPattern = {"##.", "#..", "..."};

TEST(ModuleMatrix, StringsRoundTripAndPadShortRows) {
    // 1, #, X and x read as dark, 0, . and space as light; the short row is padded light to 7
    // columns, and two rows of default height give 2.
    const ModuleMatrix m = ModuleMatrix::FromStrings({"1#Xx0. ", "#"});
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.Columns(), 7);
    EXPECT_EQ(m.ToStrings(), (std::vector<std::string>{"####...", "#......"}));
    EXPECT_DOUBLE_EQ(m.Height(), 2.0);
}

TEST(ModuleMatrix, ReflectionsAndRotation) {
    const ModuleMatrix m = ModuleMatrix::FromStrings(kPattern);
    // kPattern is symmetric about its main diagonal, so transposing leaves it unchanged and a
    // clockwise turn equals a column mirror.
    EXPECT_EQ(m.Transposed().ToStrings(), (std::vector<std::string>{"##.", "#..", "..."}));
    EXPECT_EQ(m.MirroredColumns().ToStrings(), (std::vector<std::string>{".##", "..#", "..."}));
    EXPECT_EQ(m.MirroredRows().ToStrings(), (std::vector<std::string>{"...", "#..", "##."}));
    EXPECT_EQ(m.RotatedClockwise().ToStrings(), (std::vector<std::string>{".##", "..#", "..."}));
    EXPECT_EQ(m.Inverted().ToStrings(), (std::vector<std::string>{"..#", ".##", "###"}));
    EXPECT_EQ(m.RotatedClockwise().RotatedClockwise().RotatedClockwise().RotatedClockwise(), m);

    const ModuleMatrix wide = ModuleMatrix::FromStrings({"#..#.", "....#"});
    EXPECT_EQ(wide.Transposed().Rows(), 5);
    EXPECT_EQ(wide.Transposed().Transposed(), wide);
}

TEST(ModuleMatrix, RowHeightsFollowTheirRows) {
    ModuleMatrix m = ModuleMatrix::FromStrings({"#.", ".#"});
    m.SetRowHeight(0, 3.0);
    m.Toggle(1, 0);
    EXPECT_TRUE(m.Dark(1, 0));
    const ModuleMatrix flipped = m.MirroredRows();
    // Row 0's height 3 moves to row 1 under MirroredRows; the total is 3 + 1.
    EXPECT_DOUBLE_EQ(flipped.RowHeight(1), 3.0);
    EXPECT_DOUBLE_EQ(flipped.RowHeight(0), 1.0);
    EXPECT_DOUBLE_EQ(flipped.Height(), 4.0);
}

}  // namespace
}  // namespace symtest

/*
 * Tests the grey pixel operations: Otsu binarization, fixed brightness reduction and automatic
 * brightness reduction. The binarization threshold is checked against ExactOtsu, a reference that
 * uses exact integer arithmetic, on hand-made images and on random two-cluster images. The tests
 * also cover in-place use and empty or null inputs, and a pixel count above the 32-bit signed
 * range. The brightness tests cover clamping at 0 and 255 and extreme amounts. The automatic
 * reduction subtracts six tenths of the threshold, truncated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "qorvixTools.h"
#include "tools/bmp_fixture.h"

namespace {

using tooltest::GreyImage;

// An image whose pixels cycle through `levels`.
GreyImage LevelsImage(int width, int height, const std::vector<int>& levels) {
    // The index runs across the whole image in row order, so the cycle continues from one row into
    // the next. For example, 9 × 4 with {40, 200, 200} gives 12 pixels of 40 and 24 of 200.
    GreyImage image(width, height);
    size_t i = 0;
    for (auto& row : image.pixels)
        for (auto& pixel : row) pixel = static_cast<unsigned char>(levels[i++ % levels.size()]);
    return image;
}

// The Otsu threshold by its definition, in exact integer arithmetic: the
// first level k, over the levels where both classes are non-empty, whose
// between-class variance (N·S(k) − n(k)·S)² / (n(k)·(N − n(k))) is greater
// than at every earlier level; 0 when none is positive.
int ExactOtsu(const GreyImage& image) {
    int64_t histogram[256] = {};
    for (const auto& row : image.pixels)
        for (unsigned char pixel : row) ++histogram[pixel];
    int64_t total = 0, sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
        sum += i * histogram[i];
    }
    // The best variance is kept as a fraction, starting at 0/1, so only a positive variance can
    // replace it; that is why the result is 0 when no split separates two levels.
    __int128 bestNumerator = 0, bestDenominator = 1;
    int best = 0;
    int64_t count = 0, moment = 0;
    for (int k = 0; k < 256; ++k) {
        count += histogram[k];
        moment += k * histogram[k];
        // When one class is empty the denominator is zero and the split means nothing, so the
        // level is skipped.
        if (count == 0 || count == total) continue;
        // The products are formed in 128 bits so that squaring the spread stays exact.
        const __int128 spread = static_cast<__int128>(total) * moment - static_cast<__int128>(count) * sum;
        const __int128 numerator = spread * spread;
        const __int128 denominator = static_cast<__int128>(count) * (total - count);
        // Comparing cross-multiplied fractions avoids division, and the strict comparison keeps
        // the earliest level when variances tie.
        if (numerator * bestDenominator > bestNumerator * denominator) {
            bestNumerator = numerator;
            bestDenominator = denominator;
            best = k;
        }
    }
    return best;
}

// With a single level, every k leaves one class empty, so the threshold is 0. Only level 0 is not
// above 0, so the output is all 0 for level 0 and all 255 otherwise; the 0x77 fill shows that
// every pixel is written.
TEST(Binarization, OneGreyLevelGivesThresholdZero) {
    for (int level : {0, 1, 100, 255}) {
        GreyImage image = LevelsImage(7, 3, {level});
        GreyImage out(7, 3, 0x77);
        EXPECT_EQ(qorvix_ImageBinarization(image.data(), out.data(), 7, 3), 0);
        EXPECT_EQ(out.pixels, LevelsImage(7, 3, {level > 0 ? 255 : 0}).pixels) << "level " << level;
    }
}

TEST(Binarization, TwoLevelsSplitAtTheLowerLevel) {
    // Every k from 40 to 199 gives the same split, {40} against {200}, and hence the same
    // variance, so the first such level, 40, is returned.
    GreyImage image = LevelsImage(9, 4, {40, 200, 200});
    GreyImage out(9, 4);
    EXPECT_EQ(qorvix_ImageBinarization(image.data(), out.data(), 9, 4), 40);
    EXPECT_EQ(out.pixels, LevelsImage(9, 4, {0, 255, 255}).pixels);
}

TEST(Binarization, ThresholdMaximisesTheBetweenClassVariance) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 12; ++trial) {
        // Two noisy clusters of random centres, spreads and proportions.
        std::normal_distribution<double> dark(random() % 128, 1 + random() % 30);
        std::normal_distribution<double> light(128 + random() % 128, 1 + random() % 30);
        // The dark cluster takes on average darkShare tenths of the pixels, from 1 to 9.
        const unsigned darkShare = 1 + random() % 9;
        GreyImage image(31, 17);
        for (auto& row : image.pixels)
            for (auto& pixel : row) {
                const double value = random() % 10 < darkShare ? dark(random) : light(random);
                // Normal samples can fall outside 0..255, so they are clamped before the narrowing
                // cast.
                pixel = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
            }
        GreyImage out(31, 17);
        const int threshold = qorvix_ImageBinarization(image.data(), out.data(), 31, 17);
        EXPECT_EQ(threshold, ExactOtsu(image)) << "trial " << trial;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 31; ++x) ASSERT_EQ(out.pixels[y][x], image.pixels[y][x] > threshold ? 255 : 0);
    }
}

TEST(Binarization, WorksInPlace) {
    // The best split is {10, 20} against {220, 230}. It first appears at k = 20, and the rows are
    // used as both source and destination.
    GreyImage image = LevelsImage(5, 5, {10, 20, 220, 230});
    const int threshold = qorvix_ImageBinarization(image.data(), image.data(), 5, 5);
    EXPECT_EQ(threshold, 20);
    EXPECT_EQ(image.pixels, LevelsImage(5, 5, {0, 0, 255, 255}).pixels);
}

TEST(Binarization, EmptyImageGivesThresholdZeroAndWritesNothing) {
    GreyImage image = LevelsImage(4, 4, {10, 200});
    GreyImage out(4, 4, 0x77);
    // Zero or negative sizes and a null source all return 0.
    EXPECT_EQ(qorvix_ImageBinarization(image.data(), out.data(), 0, 4), 0);
    EXPECT_EQ(qorvix_ImageBinarization(image.data(), out.data(), 4, 0), 0);
    EXPECT_EQ(qorvix_ImageBinarization(image.data(), out.data(), -4, -4), 0);
    EXPECT_EQ(qorvix_ImageBinarization(nullptr, out.data(), 4, 4), 0);
    // A null destination still yields the threshold, 10 for levels {10, 200}, but writes nothing,
    // so out keeps its 0x77 fill.
    EXPECT_EQ(qorvix_ImageBinarization(image.data(), nullptr, 4, 4), 10);
    EXPECT_EQ(out.pixels, GreyImage(4, 4, 0x77).pixels);
}

TEST(Binarization, ImagesOfMoreThanTwoBillionPixelsAreCountedExactly) {
    // 65536 × 32769 pixels: every row points to the same two-level row.
    std::vector<unsigned char> row(65536, 200);
    for (size_t x = 0; x < row.size(); x += 4) row[x] = 40;
    std::vector<unsigned char*> rows(32769, row.data());
    // Threshold only: no destination is written.
    EXPECT_EQ(qorvix_ImageBinarization(rows.data(), nullptr, 65536, 32769), 40);
}

TEST(BrightnessReduction, SubtractsAndStopsAtBlack) {
    // 10 − 30 and 30 − 30 both clamp to 0, while 200 and 255 drop to 170 and 225.
    GreyImage image = LevelsImage(4, 2, {10, 200, 30, 255});
    GreyImage out(4, 2);
    qorvix_ImageBrightnessReduction(image.data(), out.data(), 30, 4, 2);
    EXPECT_EQ(out.pixels, LevelsImage(4, 2, {0, 170, 0, 225}).pixels);
}

TEST(BrightnessReduction, NegativeAmountBrightensAndStopsAtWhite) {
    GreyImage image = LevelsImage(4, 2, {0, 100, 225, 250});
    qorvix_ImageBrightnessReduction(image.data(), image.data(), -30, 4, 2);
    EXPECT_EQ(image.pixels, LevelsImage(4, 2, {30, 130, 255, 255}).pixels);
}

TEST(BrightnessReduction, ExtremeAmountsSaturate) {
    const struct {
        int amount;
        int result;
    } cases[] = {{0, 77}, {255, 0}, {65536 + 10, 0}, {INT_MAX, 0}, {-65536 - 10, 255}, {INT_MIN, 255}};
    for (const auto& c : cases) {
        GreyImage image = LevelsImage(3, 1, {77});
        qorvix_ImageBrightnessReduction(image.data(), image.data(), c.amount, 3, 1);
        EXPECT_EQ(image.pixels[0][0], c.result) << "amount " << c.amount;
    }
}

TEST(BrightnessReduction, EmptyImageIsLeftAlone) {
    GreyImage out(2, 2, 0x77);
    // A null source, a zero width and a negative height must each leave the destination untouched.
    qorvix_ImageBrightnessReduction(nullptr, out.data(), 5, 2, 2);
    qorvix_ImageBrightnessReduction(out.data(), out.data(), 5, 0, 2);
    qorvix_ImageBrightnessReduction(out.data(), out.data(), 5, 2, -1);
    EXPECT_EQ(out.pixels, GreyImage(2, 2, 0x77).pixels);
}

TEST(AutomaticReduction, SubtractsSixTenthsOfTheThreshold) {
    GreyImage image = LevelsImage(6, 3, {100, 220});
    GreyImage out(6, 3);
    // The threshold is 100, and 0.6 × 100 = 60 is subtracted: 100 becomes 40 and 220 becomes 160.
    EXPECT_EQ(qorvix_ImageBrightnessAutoReduction(image.data(), out.data(), 6, 3), 60);
    EXPECT_EQ(out.pixels, LevelsImage(6, 3, {40, 160}).pixels);
}

TEST(AutomaticReduction, TruncatesTheAmount) {
    GreyImage image = LevelsImage(4, 4, {57, 180});  // threshold 57: 34.2 subtracted as 34
    EXPECT_EQ(qorvix_ImageBrightnessAutoReduction(image.data(), image.data(), 4, 4), 34);
    EXPECT_EQ(image.pixels, LevelsImage(4, 4, {23, 146}).pixels);
}

TEST(AutomaticReduction, EmptyImageSubtractsNothing) {
    GreyImage out(2, 2, 0x77);
    // A 0 × 0 image has threshold 0, so the amount is 0 and nothing is written.
    EXPECT_EQ(qorvix_ImageBrightnessAutoReduction(out.data(), out.data(), 0, 0), 0);
    EXPECT_EQ(out.pixels, GreyImage(2, 2, 0x77).pixels);
}

}  // namespace

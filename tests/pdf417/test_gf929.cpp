/*
 * Checks the GF(929) tables and the Reed–Solomon decoder RsDecode929 on random blocks. RandomBlock
 * draws data codewords and appends check codewords from pdf417test::CheckCodewords. DecodeDamaged
 * reverses that block, changes or zeroes codewords at shuffled positions, and passes the reversed
 * buffer and its erased positions to RsDecode929. It then reverses the repaired buffer back. The
 * tests compare the return value with the number of codewords actually changed, and cover refused
 * requests, damage beyond capacity and an expiring stop check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "pdf417/gf929.h"
#include "pdf417/gf929_encoder.h"

namespace {

using namespace symdec::pdf417;

TEST(Gf929, TablesAreTheCyclicGroupOfThree) {
    EXPECT_EQ(kGf929.power[0], 1);
    EXPECT_EQ(kGf929.logarithm[1], 928);  // log 1 is stored as the group order
    std::vector<bool> seen(929, false);
    // Every nonzero value must come up exactly once over the group order; a repeat means the
    // powers of 3 close into a shorter cycle. The logarithm check starts at i = 1 because log 1 is
    // stored as 928, not 0.
    for (int i = 0; i < kGf929Order; ++i) {
        const int v = kGf929.power[i];
        ASSERT_GT(v, 0);
        ASSERT_FALSE(seen[v]) << "3 is not primitive";
        seen[v] = true;
        if (i > 0) {
            EXPECT_EQ(kGf929.logarithm[v], i);
        }
        EXPECT_EQ(Gf929Mul(v, Gf929Inverse(v)), 1);
    }
    // A negative exponent must land on the inverse: 3 to the power −1 is the value that multiplies
    // 3 to 1.
    EXPECT_EQ(Gf929Power(-1), Gf929Inverse(3));
}

struct Block {
    std::vector<int> reading;  // data then check codewords
    int dataCount;
    int ecCount;
};

Block RandomBlock(std::mt19937& rng, int dataCount, int ecCount) {
    std::uniform_int_distribution<int> value(0, 928);
    Block block{{}, dataCount, ecCount};
    for (int i = 0; i < dataCount; ++i) block.reading.push_back(value(rng));
    const auto check = pdf417test::CheckCodewords(block.reading, ecCount);
    block.reading.insert(block.reading.end(), check.begin(), check.end());
    return block;
}

// Damages `errors` codewords and erases `erasures` others; decodes and
// returns the result, the block decoded in reading order in `decoded`.
int DecodeDamaged(std::mt19937& rng, const Block& block, int errors, int erasures, std::vector<int>& decoded,
                  int* predicted = nullptr) {
    const int n = block.dataCount + block.ecCount;
    std::vector<int> positions(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) positions[static_cast<size_t>(i)] = i;
    std::shuffle(positions.begin(), positions.end(), rng);
    // The decoder works on the block in reversed order, so the damaged positions and the erasure
    // list both index this reversed copy, and the result is reversed back for comparison.
    std::vector<int> reversed(block.reading.rbegin(), block.reading.rend());
    std::vector<int> erasureList;
    int changed = 0;
    for (int i = 0; i < errors; ++i) {
        const int p = positions[static_cast<size_t>(i)];
        // Adding 1..928 modulo 929 always gives a different value, so each error really changes
        // its codeword; for example 928 + 1 wraps to 0.
        reversed[static_cast<size_t>(p)] = (reversed[static_cast<size_t>(p)] + 1 + static_cast<int>(rng() % 928)) % 929;
        ++changed;
    }
    // Erasures take the positions after the errors in the shuffled list, so no codeword is both.
    for (int i = errors; i < errors + erasures; ++i) {
        const int p = positions[static_cast<size_t>(i)];
        // The decoder is expected to count only codewords it changes, so erasing one that already
        // held 0 is not counted.
        if (reversed[static_cast<size_t>(p)] != 0) ++changed;
        reversed[static_cast<size_t>(p)] = 0;
        erasureList.push_back(p);
    }
    if (predicted) *predicted = changed;
    Rs929Workspace work;
    const int result = RsDecode929(block.dataCount, block.ecCount, reversed.data(), erasureList.data(),
                                   static_cast<int>(erasureList.size()), work);
    decoded.assign(reversed.rbegin(), reversed.rend());
    return result;
}

TEST(RsDecode929, CorrectsErrorsAndErasuresWithinCapacity) {
    std::mt19937 rng(929);
    struct Shape {
        int data, ec;
    };
    for (const Shape shape : {Shape{1, 2}, Shape{10, 8}, Shape{40, 16}, Shape{300, 64}, Shape{400, 512},
                              Shape{5, 7}}) {
        // The even part of ec is the capacity 2t used here: 7 check words give 6.
        const int twoT = shape.ec & ~1;
        for (int trial = 0; trial < 6; ++trial) {
            const Block block = RandomBlock(rng, shape.data, shape.ec);
            const int erasures = static_cast<int>(rng() % static_cast<unsigned>(twoT + 1));
            // Each error costs two check words and each erasure one, so 2·errors + erasures stays
            // within 2t; with 2t = 16 and 5 erasures, 5 errors use 15.
            const int errors = (twoT - erasures) / 2;
            std::vector<int> decoded;
            int predicted = 0;
            const int result = DecodeDamaged(rng, block, errors, erasures, decoded, &predicted);
            ASSERT_EQ(result, predicted) << shape.data << "+" << shape.ec << " errors " << errors << " erasures "
                                         << erasures;
            EXPECT_EQ(decoded, block.reading);
        }
    }
}

TEST(RsDecode929, CleanBlockNeedsNoCorrection) {
    std::mt19937 rng(1);
    const Block block = RandomBlock(rng, 20, 8);
    std::vector<int> decoded;
    EXPECT_EQ(DecodeDamaged(rng, block, 0, 0, decoded), 0);
    EXPECT_EQ(decoded, block.reading);
}

TEST(RsDecode929, RefusesBeyondCapacity) {
    std::mt19937 rng(7);
    int failures = 0;
    for (int trial = 0; trial < 20; ++trial) {
        const Block block = RandomBlock(rng, 30, 8);
        std::vector<int> decoded;
        // Six errors against 8 check words exceed the 4 that can be located; a miscorrection to
        // another valid block is tolerated, but at least 18 of the 20 trials must be reported as
        // failures.
        const int result = DecodeDamaged(rng, block, 6, 0, decoded);
        EXPECT_TRUE(result < 0 || decoded != block.reading);
        if (result == kRs929LocatorFailure || result == kRs929VerifyFailure) ++failures;
    }
    EXPECT_GE(failures, 18);
}

TEST(RsDecode929, RejectsMalformedRequests) {
    Rs929Workspace work;
    std::vector<int> words(1000, 0);
    const int erasure = 5;
    const int tooFar = 40;
    EXPECT_EQ(RsDecode929(900, 100, words.data(), nullptr, 0, work), kRs929Refused);   // more than 928 words
    EXPECT_EQ(RsDecode929(10, 0, words.data(), nullptr, 0, work), kRs929Refused);      // no check words
    EXPECT_EQ(RsDecode929(10, 4, words.data(), &tooFar, 1, work), kRs929Refused);      // erasure outside
    std::vector<int> many{1, 2, 3, 4, 5};
    EXPECT_EQ(RsDecode929(10, 4, words.data(), many.data(), 5, work), kRs929Refused);  // beyond 2t
    EXPECT_EQ(RsDecode929(10, 4, words.data(), &erasure, 1, work), 0);                 // all-zero block
}

TEST(RsDecode929, StopsWhenTheCheckExpires) {
    std::mt19937 rng(3);
    const Block block = RandomBlock(rng, 50, 16);
    std::vector<int> reversed(block.reading.rbegin(), block.reading.rend());
    reversed[3] = (reversed[3] + 1) % 929;
    int calls = 0;
    // The stop check counts its calls through the context pointer and asks to stop on the third,
    // so the decoder must consult it exactly three times.
    StopCheck stop{[](void* context) { return ++*static_cast<int*>(context) >= 3; }, &calls};
    Rs929Workspace work;
    EXPECT_EQ(RsDecode929(50, 16, reversed.data(), nullptr, 0, work, stop), kRs929Timeout);
    EXPECT_EQ(calls, 3);
}

}  // namespace

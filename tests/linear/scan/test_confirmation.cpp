// Slot lines and the agreement test of repeated reads.
#include <gtest/gtest.h>

#include <cstring>

#include "linear/scan/confirmation.h"
#include "linear/scan/profile_fixture.h"
#include "linear/scan/raster_scan.h"

namespace {

using namespace symdec::linear;
using lineartest::ProfileFixture;

TEST(Confirmation, SlotLinesSpanTheSymbolAroundTheRead) {
    ProfileFixture f(400, 200);
    auto& s = f.state();
    // Bars from x = 10 to 210, 110 pixels high; the read runs along y = 60.
    const Quad quad{{{10, 10}, {10, 120}, {210, 120}, {210, 10}}};
    const int slot = assignSlot(s, {10, 60}, {210, 60}, quad, 11);
    ASSERT_EQ(slot, 4);
    for (int k = 0; k < kReadSlots; ++k) {
        EXPECT_EQ(s.slotStart[k].x, 10);
        EXPECT_EQ(s.slotStart[k].y, 20 + 10 * k) << k;
        EXPECT_EQ(s.slotEnd[k].x, 210);
        EXPECT_EQ(s.slotEnd[k].y, 20 + 10 * k) << k;
    }
    // A side shorter than 4 pixels, or a slot line outside the image, fails.
    EXPECT_EQ(assignSlot(s, {10, 11}, {210, 11}, Quad{{{10, 10}, {10, 13}, {210, 13}, {210, 10}}}, 11), -1);
    EXPECT_EQ(assignSlot(s, {10, 60}, {390, 60}, Quad{{{10, 10}, {10, 300}, {390, 300}, {390, 10}}}, 11), -1);
}

// A read whose two ends fall on one point has no direction to follow its
// outer bars in: it is dropped rather than outlined.
TEST(Confirmation, ReadWithCoincidentEndsIsDropped) {
    ProfileFixture f(400, 200);
    Quad quad;
    EXPECT_EQ(placeRead(f.state(), kCode128, {50, 60}, {50, 60}, {50, 60}, 1.0, 0.0, false, 2.0f, &quad),
              ReadPlacement::kOverlap);
    EXPECT_EQ(f.state().wrongBoxCount, 0);
}

class Reads : public ::testing::Test {
protected:
    Reads() : f_(400, 200), s_(f_.state()) {
        std::strcpy(s_.referenceData, "12345678");
        s_.referenceLength = 8;
        s_.referenceSlot = 4;
        add(4, 0, true, true);
    }

    // A successful read in `slot`, `shift` pixels across the bars from the reference.
    void add(int slot, int shift, bool quietZone, bool checkOk, const char* text = "12345678") {
        ReadSlot& r = s_.results[0].reads[slot];
        r.used = true;
        std::strcpy(r.data, text);
        r.length = static_cast<int>(std::strlen(text));
        r.start = {10, 60 + shift};
        r.end = {210, 60 + shift};
        r.quietZone = quietZone;
        r.checkOk = checkOk;
        r.measurement[0] = 4.0f;
    }

    int confirm(int id, bool checkRequired = true, int bars = 20) { return confirmReads(s_, id, checkRequired, bars); }

    ProfileFixture f_;
    LinearDecoderState& s_;
};

TEST_F(Reads, OneReadIsNeverEnough) { EXPECT_EQ(confirm(kCode128), kConfirmLater); }

TEST_F(Reads, AgreeingReadsConfirm) {
    add(7, 30, false, true);
    EXPECT_EQ(confirm(kCode128), 0);
}

TEST_F(Reads, ReadsMustLieHalfABarPitchApart) {
    add(5, 4, false, true);  // 200 pixels, 20 bars: half a pitch is 5 pixels
    EXPECT_EQ(confirm(kCode128), kConfirmLater);
    add(6, 5, false, true);
    EXPECT_EQ(confirm(kCode128), 0);
}

TEST_F(Reads, ADisagreeingReadBlocksConfirmation) {
    add(7, 30, false, true, "12345679");
    EXPECT_EQ(confirm(kCode128), kConfirmLater);
}

TEST_F(Reads, NoQuietZoneOnAnyReadIsFlagged) {
    s_.results[0].reads[4].quietZone = 0;
    add(8, 40, false, true);
    EXPECT_EQ(confirm(kCode128), kNoQuietZone);
}

TEST_F(Reads, FailedChecksAreFlaggedOrRejectedBySymbology) {
    s_.results[0].reads[4].checkOk = 0;
    add(8, 40, true, false);
    EXPECT_EQ(confirm(kCode39), kCheckFailed);
    EXPECT_EQ(confirm(kCode39, false), 0);
    for (int id : {kCode128, kEan13, kUpcE, kEan13AddOn, kUpcEAddOn}) EXPECT_EQ(confirm(id), kConfirmLater) << id;
}

TEST_F(Reads, InterleavedReadsFromAdjacentSlotsAreNotConfirmed) {
    add(5, 20, true, true);
    EXPECT_EQ(confirm(kInterleaved2of5), kNotConfirmed);
    add(6, 30, true, true);
    EXPECT_EQ(confirm(kInterleaved2of5), 0);
}

// Without start and stop characters a run of bars is not set apart from the
// strokes around it: slot lines beside a read that left a tilted row of bars
// through their ends all end where it did, and count as the same read.
TEST_F(Reads, UnframedReadsMeetingAtOneEndAreNotDisplaced) {
    for (int slot : {5, 6, 7, 8}) {
        add(slot, 10 * (slot - 3), true, true);
        s_.results[0].reads[slot].end = {210, 60};
    }
    EXPECT_EQ(confirm(kCode128, true, 8), 0);
    for (int id : {kInterleaved2of5, kPharmacode}) EXPECT_EQ(confirm(id, true, 8), kConfirmLater) << id;
}

TEST_F(Reads, PharmacodeNeedsMoreAgreeingReads) {
    for (int slot : {5, 6, 7}) add(slot, 10 * (slot - 3), true, true);
    EXPECT_EQ(confirm(kPharmacode, true, 8), kConfirmLater);  // up to 8 bars: 4 other reads
    add(8, 60, true, true);
    EXPECT_EQ(confirm(kPharmacode, true, 8), 0);
    EXPECT_EQ(confirm(kPharmacode, true, 13), 0);
}

}  // namespace

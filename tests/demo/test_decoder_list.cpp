/*
 * Tests symdemo::DecoderList, the seven-slot list of decoders that the demo tries on each image.
 * Walk runs an attempt callback on the slots in trial order, calls a restore callback between
 * failed attempts and returns the index of the slot that decoded, or -1. A success moves that slot
 * to the front and keeps the others in their relative order, so the next image tries the last
 * successful decoder first. The tests read the order back as slot indices and as the kind letter
 * of each slot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder_list.h"

namespace {

using symdemo::DecoderList;
using symdemo::DecoderSlot;

// Trial order as slot indices.
std::vector<int> Order(const DecoderList& list) { return list.Order(); }

// The kinds of the slots in trial order.
std::string Kinds(const DecoderList& list) {
    std::string kinds;
    for (int index : list.Order()) kinds += list.Slot(index).kind;
    return kinds;
}

DecoderList DemoList() { return symdemo::DemoDecoderList({}); }

// Walks `list` with an attempt that decodes when the slot's index is
// `decodingSlot`, recording the slots tried and the restores between them.
struct WalkRecord {
    std::vector<int> tried;
    int restores = 0;
    int result = -2;
};

WalkRecord WalkDecodingAt(DecoderList& list, int decodingSlot) {
    WalkRecord record;
    record.result = list.Walk(
        [&](const DecoderSlot& slot) {
            // The slot's index comes from its pointer's distance to slot 0, so Slot must return
            // references into one contiguous array.
            const int index = static_cast<int>(&slot - &list.Slot(0));
            record.tried.push_back(index);
            return index == decodingSlot;
        },
        [&] { ++record.restores; });
    return record;
}

TEST(DecoderList, StartsWithLinearADataMatrixQrCodeLinearBLinearCPdf417Aztec) {
    const DecoderList list = DemoList();
    // The kinds follow the same order: linear at slot 0, Data Matrix at 3, QR Code at 4, and so
    // on.
    EXPECT_EQ(Order(list), (std::vector<int>{0, 3, 4, 1, 2, 5, 6}));
    EXPECT_EQ(Kinds(list), "LDQLLPA");
}

TEST(DecoderList, HoldsEachOptionSetInItsSlot) {
    symdemo::DemoOptionSets sets;
    // Integer-made pointers are never dereferenced, only compared to show that each handle lands
    // in its own slot.
    sets.linearA = reinterpret_cast<LinearOptionSet*>(0x10);
    sets.linearC = reinterpret_cast<LinearOptionSet*>(0x30);
    sets.qrCode = reinterpret_cast<QrOptionSet*>(0x40);
    sets.aztec = reinterpret_cast<AzOptionSet*>(0x70);
    const DecoderList list = symdemo::DemoDecoderList(sets);
    EXPECT_EQ(std::get<LinearOptionSet*>(list.Slot(0).handle), sets.linearA);
    EXPECT_EQ(std::get<LinearOptionSet*>(list.Slot(2).handle), sets.linearC);
    EXPECT_EQ(std::get<QrOptionSet*>(list.Slot(4).handle), sets.qrCode);
    EXPECT_EQ(std::get<AzOptionSet*>(list.Slot(6).handle), sets.aztec);
}

TEST(DecoderList, AfterAQrCodeSuccessTheNextImageTriesQrCodeFirst) {
    DecoderList list = DemoList();
    const WalkRecord first = WalkDecodingAt(list, 4);
    EXPECT_EQ(first.result, 4);
    EXPECT_EQ(first.tried, (std::vector<int>{0, 3, 4}));
    // A restore follows each of the two failed attempts, but none follows the success.
    EXPECT_EQ(first.restores, 2);
    // Slot 4 moves to the front; 0, 3, 1, 2, 5 and 6 keep their order behind it.
    EXPECT_EQ(Kinds(list), "QLDLLPA");

    // Nothing reads the next image: QR Code, linear A, Data Matrix, linear B, ...
    const WalkRecord second = WalkDecodingAt(list, -1);
    EXPECT_EQ(second.result, -1);
    EXPECT_EQ(second.tried, (std::vector<int>{4, 0, 3, 1, 2, 5, 6}));
    // Seven attempts give six restores, because none follows the last failure; with no success the
    // order stays as it was.
    EXPECT_EQ(second.restores, 6);
    EXPECT_EQ(Order(list), (std::vector<int>{4, 0, 3, 1, 2, 5, 6}));
}

TEST(DecoderList, TheLastSlotMovesToTheFrontAndTheListStaysWhole) {
    DecoderList list = DemoList();
    EXPECT_EQ(WalkDecodingAt(list, 6).result, 6);
    // Moving the last slot to the front shifts every other slot back by one, and all seven indices
    // remain.
    EXPECT_EQ(Order(list), (std::vector<int>{6, 0, 3, 4, 1, 2, 5}));
    EXPECT_EQ(WalkDecodingAt(list, 5).result, 5);
    EXPECT_EQ(Order(list), (std::vector<int>{5, 6, 0, 3, 4, 1, 2}));
}

TEST(DecoderList, SuccessAtTheHeadChangesNothing) {
    DecoderList list = DemoList();
    const WalkRecord record = WalkDecodingAt(list, 0);
    // Success at the first attempt needs no restore and leaves the order unchanged.
    EXPECT_EQ(record.tried, (std::vector<int>{0}));
    EXPECT_EQ(record.restores, 0);
    EXPECT_EQ(Order(list), (std::vector<int>{0, 3, 4, 1, 2, 5, 6}));
}

TEST(DecoderList, WalkStopsAfterSevenAttempts) {
    DecoderList list;
    for (int i = 0; i < DecoderList::kSlotCount; ++i) list.Set(i, 'L', i + 1, static_cast<LinearOptionSet*>(nullptr));
    // Slot 8 does not exist, so nothing decodes, and each of the seven slots is tried exactly
    // once.
    const WalkRecord record = WalkDecodingAt(list, 8);
    EXPECT_EQ(record.result, -1);
    EXPECT_EQ(record.tried, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(record.restores, 6);
}

}  // namespace

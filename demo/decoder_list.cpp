/*
 * Keeps the trial order as indices chained through the fixed slot array. Set links the slots, Walk
 * follows next from head_ and offers each slot to the caller's attempt, and MoveToFront relinks
 * the winning slot so the next walk starts there.
 */
#include "decoder_list.h"

namespace symdemo {

void DecoderList::Set(int index, char kind, int next, OptionSetHandle handle) {
    DecoderSlot& slot = slots_[static_cast<size_t>(index)];
    // A slot is counted only while its kind is still 0, so filling the same slot again does not
    // raise used_, which MoveToFront checks.
    if (slot.kind == 0) ++used_;
    slot = {kind, next, handle};
}

std::vector<int> DecoderList::Order() const {
    std::vector<int> order;
    // The size cap ends the walk after kSlotCount entries, whatever the next links hold.
    for (int index = head_; index < kSlotCount && order.size() < static_cast<size_t>(kSlotCount);
         index = Slot(index).next)
        order.push_back(index);
    return order;
}

void DecoderList::MoveToFront(int index) {
    if (index == head_ || used_ < 2) return;
    for (int previous = head_; previous < kSlotCount; previous = Slot(previous).next) {
        DecoderSlot& before = slots_[static_cast<size_t>(previous)];
        if (before.next == index) {
            // The predecessor takes over the slot's successor before the slot points at the old
            // head; doing it the other way round would cut off the rest of the chain.
            before.next = Slot(index).next;
            slots_[static_cast<size_t>(index)].next = head_;
            head_ = index;
            return;
        }
    }
}

int DecoderList::Walk(const std::function<bool(const DecoderSlot&)>& attempt,
                      const std::function<void()>& restoreImage) {
    int index = head_;
    for (int tried = 0; tried < kMaxAttempts && index < kSlotCount; ++tried) {
        if (tried > 0) restoreImage();
        if (attempt(Slot(index))) {
            MoveToFront(index);
            return index;
        }
        index = Slot(index).next;
    }
    return -1;
}

DecoderList DemoDecoderList(const DemoOptionSets& sets) {
    DecoderList list;
    list.Set(0, 'L', 3, sets.linearA);
    list.Set(1, 'L', 2, sets.linearB);
    list.Set(2, 'L', 5, sets.linearC);
    list.Set(3, 'D', 4, sets.dataMatrix);
    list.Set(4, 'Q', 1, sets.qrCode);
    list.Set(5, 'P', 6, sets.pdf417);
    list.Set(6, 'A', DecoderList::kEnd, sets.aztec);
    return list;
}

}  // namespace symdemo

// The adaptive trial order of symdemo: a linked list of decoder slots in a
// fixed array. Each image is offered to the slots from the head on; the slot
// that decodes it moves to the front, so the next image tries the last
// successful decoder first.
#pragma once

#include <array>
#include <functional>
#include <variant>
#include <vector>

#include "symdec64.h"

namespace symdemo {

// An option set of one of the five families.
using OptionSetHandle = std::variant<LinearOptionSet*, DmOptionSet*, QrOptionSet*, Pdf417OptionSet*, AzOptionSet*>;

struct DecoderSlot {
    char kind = 0;   // 'L', 'D', 'Q', 'P' or 'A'
    int next = 10;   // index of the next slot; above 9 ends the list
    OptionSetHandle handle;
};

class DecoderList {
public:
    static constexpr int kSlotCount = 10;
    static constexpr int kEnd = 10;
    // Attempts per image: one per slot the demo uses.
    static constexpr int kMaxAttempts = 7;

    // Fills slot `index` (0..9) and counts it as used.
    void Set(int index, char kind, int next, OptionSetHandle handle);

    int Head() const { return head_; }
    const DecoderSlot& Slot(int index) const { return slots_[static_cast<size_t>(index)]; }
    // Slot indices in trial order, from the head.
    std::vector<int> Order() const;

    // Unlinks `index` from its predecessor and makes it the head; nothing
    // changes when it already is the head or fewer than two slots are used.
    void MoveToFront(int index);

    // Offers an image to the slots from the head, at most kMaxAttempts of
    // them, until `attempt` reports a decode; `restoreImage` runs before
    // every attempt but the first. The decoding slot moves to the front.
    // Returns its index, or -1 when no slot decoded the image.
    int Walk(const std::function<bool(const DecoderSlot&)>& attempt, const std::function<void()>& restoreImage);

private:
    std::array<DecoderSlot, kSlotCount> slots_{};
    int head_ = 0;
    int used_ = 0;
};

// The demo's seven option sets.
struct DemoOptionSets {
    LinearOptionSet* linearA = nullptr;
    LinearOptionSet* linearB = nullptr;
    LinearOptionSet* linearC = nullptr;
    DmOptionSet* dataMatrix = nullptr;
    QrOptionSet* qrCode = nullptr;
    Pdf417OptionSet* pdf417 = nullptr;
    AzOptionSet* aztec = nullptr;
};

// The initial list: linear A, Data Matrix, QR Code, linear B, linear C,
// PDF417, Aztec (slots 0, 3, 4, 1, 2, 5, 6).
DecoderList DemoDecoderList(const DemoOptionSets& sets);

}  // namespace symdemo

// The fixed order in which a segment is offered to the symbology decoders.
// A slot whose decoder does not exist yet holds nullptr and is skipped.
// Keep one comment line between entries: each entry is filled in on its own.
#include "linear/scan/symbology_decoder.h"

namespace symdec::linear {

const DecoderSlot kDecoderOrder[kDecoderSlotCount] = {
    // 1: Code 128
    {symbologyBit(kCode128), kCode128, decodeCode128, SlotRule::kPlain},
    // 2: Code 39
    {symbologyBit(kCode39), kCode39, decodeCode39, SlotRule::kPlain},
    // 3: Codabar
    {symbologyBit(kCodabar), kCodabar, decodeCodabar, SlotRule::kPlain},
    // 4: Interleaved 2 of 5
    {symbologyBit(kInterleaved2of5), kInterleaved2of5, decodeInterleaved, SlotRule::kPlain},
    // 5: EAN-8
    {symbologyBit(kEan8), kEan8, decodeEan8, SlotRule::kPlain},
    // 6: Code 93
    {symbologyBit(kCode93), kCode93, decodeCode93, SlotRule::kPlain},
    // 7: EAN-13 with add-on
    {symbologyBit(kEan13AddOn), kEan13AddOn, decodeEan13AddOn, SlotRule::kPlain},
    // 8: EAN-13 and UPC-A
    {symbologyBit(kEan13), kEan13, decodeEan13, SlotRule::kPlain},
    // 9: UPC-E with add-on
    {symbologyBit(kUpcEAddOn), kUpcEAddOn, decodeUpcEAddOn, SlotRule::kPlain},
    // 10: UPC-E
    {symbologyBit(kUpcE), kUpcE, decodeUpcE, SlotRule::kPlain},
    // 11: POSTNET
    {symbologyBit(kPostnet), kPostnet, nullptr, SlotRule::kPlain},
    // 12: Intelligent Mail
    {symbologyBit(kIntelligentMail), kIntelligentMail, nullptr, SlotRule::kPlain},
    // 13: four-state code
    {symbologyBit(kFourState), kFourState, nullptr, SlotRule::kPlain},
    // 14: Pharmacode
    {symbologyBit(kPharmacode), kPharmacode, decodePharmacode, SlotRule::kPlain},
    // 15: DataBar composite component (its rows carry no identifier of their own)
    {kDataBarSymbologies, 0, nullptr, SlotRule::kComposite},
    // 16: DataBar Omnidirectional (also enabled by the Limited bit)
    {symbologyBit(kDataBarOmni) | symbologyBit(kDataBarLimited), kDataBarOmni, nullptr,
     SlotRule::kDataBarOmni},
    // 17: DataBar Limited
    {symbologyBit(kDataBarLimited), kDataBarLimited, nullptr, SlotRule::kPlain},
    // 18: DataBar Expanded
    {symbologyBit(kDataBarExpanded), kDataBarExpanded, nullptr, SlotRule::kPlain},
};

const DecoderSlot* decoderSlotFor(int symbology) {
    for (const DecoderSlot& slot : kDecoderOrder)
        if (slot.symbology == symbology) return &slot;
    return nullptr;
}

}  // namespace symdec::linear

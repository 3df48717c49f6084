/*
 * Builds "]" + letter + modifier from a decoder's return value; unknown symbologies get letter
 * 'X', and the EAN/UPC family and Interleaved 2 of 5 replace the decoder's modifier with a fixed
 * one.
 */
#include "linear/scan/symbology_identifier.h"

#include "linear/scan/symbology_decoder.h"

namespace symdec::linear {

void writeSymbologyIdentifier(int value, int length, char* out) {
    const char modifier = "0123456789ABCDEF"[modifierOf(value)];
    char letter = 'X';
    char fixed = 0;  // modifier fixed by the symbology
    switch (symbologyOf(value)) {
        case kCode128: letter = 'C'; break;
        case kCode39: letter = 'A'; break;
        case kCodabar: letter = 'F'; break;
        // Fourteen data characters give modifier '1', any other length '0'.
        case kInterleaved2of5: letter = 'I', fixed = length == 14 ? '1' : '0'; break;
        case kEan13:
        case kUpcE: letter = 'E', fixed = '0'; break;
        case kEan8: letter = 'E', fixed = '4'; break;
        case kEan13AddOn:
        case kUpcEAddOn: letter = 'E', fixed = '3'; break;
        case kDataBarOmni:
        case kDataBarLimited:
        case kDataBarExpanded: letter = 'e'; break;
        default: break;
    }
    out[0] = ']';
    out[1] = letter;
    // Only three characters are written, with no terminator.
    out[2] = fixed ? fixed : modifier;
}

}  // namespace symdec::linear

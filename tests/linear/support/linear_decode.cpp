/*
 * Fills the test decoder's default options and runs a decode. The chosen option set and the image
 * rows go to Decode_L_Bits. Only when that returns 1 is each result listed by the image info
 * copied into a Read, with the whole result record kept for later grading checks.
 */
#include "linear/support/linear_decode.h"

namespace lineartest {

LinearOptions Decoder::Defaults() {
    LinearOptions o{};
    o.maxResults = 1;
    o.symbology = -1;
    o.grading = 1;
    o.quietZoneRatio = -1;
    o.imbRepairCount = 2;
    o.scanDirections = 2;
    o.scanLineDistance = 8;
    o.roiFirstColumn = o.roiLastColumn = o.roiFirstRow = o.roiLastRow = -1;
    o.fourStateBarCount = 65;
    o.fourStatePolarity = 3;
    return o;
}

std::vector<Read> Decoder::Decode(symtest::Image& image, LinearOptionSet* set) {
    if (set == nullptr) set = handle_;
    std::vector<Read> reads;
    if (Decode_L_Bits(set, image.Height(), image.Width(), image.Rows()) != 1) return reads;
    const LinearImageInfo* info = GetL_ImageInfo(set);
    for (int i = 0; i < info->count; ++i) {
        const LinearResult* r = GetL_Info(set, i);
        Read read;
        // The identifier is taken from the three bytes just before the result text.
        read.identifier.assign(r->data - 3, 3);
        read.text.assign(r->data, r->length);
        read.status = r->status;
        read.symbology = r->symbology;
        read.record = *r;
        reads.push_back(read);
    }
    return reads;
}

}  // namespace lineartest

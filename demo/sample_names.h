// The sample files symdemo reads from its Samples folder, in order. Names
// are case-sensitive and kept exactly.
#pragma once

namespace symdemo {

inline constexpr const char* kSampleNames[] = {
    "UPCE_Addon.bmp", "20MIL_5.BMP", "cb_2.bmp", "4-1.bmp",    "QR_v3.bmp",  "nzp-n.BMP",
    "nzp.BMP",        "PDF1.bmp",    "PDF2.bmp", "R_A_2_.BMP", "R_B_7_.BMP", "Aztec sample.bmp",
};

}  // namespace symdemo

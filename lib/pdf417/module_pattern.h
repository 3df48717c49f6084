// The module pattern of one codeword from its 17 module samples.
#pragma once

namespace symdec::pdf417 {

inline constexpr int kModulesPerCodeword = 17;

// Turns the samples of modules 1..17 into the 15-bit pattern of modules
// 2..16 (module 2 in bit 14, 1 = dark): the turning points of the samples,
// merged down to at most eight (one per element) by removing the neighbouring
// pair that differs least, give a local threshold between each two of them.
// `contrast` receives the smallest difference between neighbouring turning
// points in percent of 255.
int ModulePattern(const int samples[kModulesPerCodeword], float& contrast);

}  // namespace symdec::pdf417

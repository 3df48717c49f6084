// Whether a Reed-Solomon correction of a symbol's data codewords is borne
// out by the image it was read from.
#pragma once

#include "aztec/codewords.h"
#include "aztec/grey_image.h"
#include "aztec/layer_geometry.h"
#include "aztec/module_sampling.h"

namespace symdec::aztec {

// The chance that a block of n random words of `wordBits` bits lies within
// `corrected` words of a codeword with `checkWords` check words, so that a
// decoder "corrects" it: the blocks within that distance of each codeword,
// summed over the codewords, over all blocks.
double MiscorrectionChance(int n, int checkWords, int corrected, int wordBits);

// A correction that random words would pass often (a symbol filled to
// capacity, with few check words) is accepted only when the modules it
// changed were read close to their threshold, as genuinely misread modules
// of a blurred symbol are: their mean distance from the threshold must stay
// below a fraction of the symbol's contrast. The words of a grid misplaced
// over the symbol, which a correction turns into some codeword, change
// modules read as plainly as any other. `block` holds the corrected words
// as CorrectCodewords leaves them; the modules are read again through
// `sampling` to find the ones it changed.
bool CorrectionBorneOut(const GreyImage& grey, const SamplingTable& sampling, SymbolKind kind, bool lightOnDark,
                        const CodewordBlock& block, int dataCodewords, int corrected);

}  // namespace symdec::aztec

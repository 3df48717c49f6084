// Print-quality measures over the module grid: grid non-uniformity, print
// growth, fixed-pattern damage and modulation.
#pragma once

#include "symdec64.h"

namespace symdec::dm {

// Largest deviation of the measured module centres along the timing and
// alignment lines from the fitted grid, in module pitches (sections of a
// line averaged); 1.0 when an edge of those lines cannot be found.
float GridNonUniformity(const DmDecoder& decoder);

struct PrintGrowth {
    float horizontal;  // along the top timing row of the symbol as decoded
    float vertical;    // along its right timing column
};
PrintGrowth MeasurePrintGrowth(const DmDecoder& decoder);

struct PatternGrades {
    float damageAverage;  // mean grade of the five fixed-pattern segments
    float damageGrade;
    float modulationGrade;
};

// Fixed-pattern damage of the L, the timing patterns and the quiet zone
// along the L, and the modulation of the codeword modules (with the error
// correction's reserve, when the symbol decoded), from the caller's image.
PatternGrades GradeFixedPatterns(const DmDecoder& decoder, bool decoded);

}  // namespace symdec::dm

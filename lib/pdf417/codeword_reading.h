// Reading the codewords of a located symbol column by column, correcting
// them and interpreting them.
#pragma once

#include "pdf417/decoder_state.h"
#include "pdf417/row_indicators.h"

namespace symdec::pdf417 {

// Samples the 17 modules of a codeword on a segment: at each module centre
// a weighted mean of pixels along and across the segment (rowHeight is the
// row height in module widths).
void SampleModules(const Raster& raster, const Segment& segment, float rowHeight, int samples[17]);

// Reads one codeword of `cluster` (0, 3 or 6; negative: any cluster, one
// attempt) between the segment's ends, trying displaced segments; returns its
// 15-bit pattern and moves the segment to where it was read, or returns -1
// and leaves the segment. A `graded` reading updates the grading values.
int ReadCodeword(DecoderState& state, int cluster, float rowHeight, float step, Segment& segment, bool graded = true);

// The edge contrast of a line: the mean grey on its +n side minus the mean
// on its -n side (n its unit normal (d_col, -d_row)), 0.8 unit apart.
int LineScore(const Raster& raster, const Segment& line, float unit);

// Moves and tilts a line by up to K steps of sigma x unit at each end to the
// highest edge contrast; false on time-out.
bool SearchLine(DecoderState& state, Segment& line, float unit, float sigma, int reach);

struct MatrixReading {
    bool firstRowAtP1 = false;  // the row-direction flag
    CorrectionReport report;
};

// Reads, corrects and interprets the candidate (image coordinates) with the
// dimensions from its row indicators. A one-sided candidate gets its stop
// side placed here. Returns kDecoded or the failure code.
int ReadCodewordMatrix(DecoderState& state, Candidate& candidate, const SymbolDimensions& dimensions,
                       MatrixReading& reading);

}  // namespace symdec::pdf417

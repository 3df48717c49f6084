// The single-line strategies' edge finder: a threshold detector on raw
// image lines whose parameters are tuned per line from its grey levels, and
// the windows of a line where edges crowd together.
#pragma once

#include <cstdint>

namespace symdec::linear {

// Pixels of one raw line (an image row or column, or a digital line).
inline constexpr int kMaxRawLine = 8001;

// The detector's parameters for one line.
struct ThresholdParameters {
    int white = 255;  // grey level of the line's brightest 10 % (3 % for light bars)
    int black = 0;    // grey level of its darkest 3 % (10 % for light bars)
    int secondaryLight = -1;  // a second paper level well below white, or -1
    int minimumSwing = 24;    // grey levels a transition must exceed
    // level[0]: a swing of 45 or more rising from below it is accepted;
    // level[1]: a swing below 45 from an extremum above it is ignored;
    // level[2]: depth below which a light gap between bars is shallow.
    // level[3]: grey level a light gap reaching it is never shallow.
    int level[4] = {-1, 256, 0, 256};
    float riseMultiplier = 1.15f;  // crossing level of a rise: minimum x this
    float fallMultiplier = 0.9f;   // crossing level of a fall: maximum x this
    bool saturation = false;       // the paper is blown out to 255
    bool cleanUpGaps = false;      // remove shallow light gaps between bars
    bool raiseLowSwing = true;     // swings from extrema above 110 need 24
};

// Edges found on a raw line, and the extremes of the elements between them.
struct ThresholdEdges {
    float position[kMaxRawLine] = {};  // sub-pixel positions, increasing
    int count = 0;
    bool firstFalling = true;  // the first edge runs from light to dark
    // Extremum of every element, edge k joining extremum k and k + 1.
    int extremumIndex[kMaxRawLine] = {};
    int extremumValue[kMaxRawLine] = {};
    int extremumCount = 0;
};

// Chooses the parameters of a line of `n` pixels from its grey levels.
// `lightBars` exchanges the two tail percentages (light bars on dark).
ThresholdParameters tuneThresholdParameters(const unsigned char* line, int n, bool lightBars);

// Finds the transitions of line[0..n) with `parameters`.
void detectThresholdEdges(const unsigned char* line, int n, const ThresholdParameters& parameters,
                          ThresholdEdges& edges);

// Counts the edges per window of `windowLength` pixels along a line of `n`
// pixels into windowEdges[0..windows); a window keeps its count only when it
// holds more than half of the largest count, and the largest must be at
// least 5. Returns the number of windows (0 when none is a candidate).
int listCandidateWindows(const ThresholdEdges& edges, int n, int windowLength, int* windowEdges,
                         int maxWindows);

}  // namespace symdec::linear

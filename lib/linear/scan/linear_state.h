// The linear family's working store: one block per context, allocated when
// the context is connected, so that decoding allocates nothing.
#pragma once

#include <cstdint>

#include "linear/scan/single_line_decode.h"
#include "linear/scan/symbology_decoder.h"

namespace symdec::linear {

inline constexpr int kMaxImageSide = 8000;
inline constexpr int kMaxSamples = 16000;       // samples of one profile
inline constexpr int kMaxStrongEdges = 298;     // entries of the strong-edge list
inline constexpr int kMaxResults = 100;
inline constexpr int kReadSlots = 10;           // scan-line reads per result
inline constexpr int kCoverageStride = 2001;    // cells of 4 x 4 pixels per map row
inline constexpr int kCoverageRows = 2001;
inline constexpr int kWindowsPerLine = 4;
inline constexpr int kMaxWrongBoxes = 99;
inline constexpr int kMaxRuns = kMaxImageSide + 1;
inline constexpr int kMeasurementValues = 13;
inline constexpr int kGradeValues = 10;

struct Point {
    int x = 0;
    int y = 0;
};

// A symbol's outline: corners 0..3 in the order of the result record.
struct Quad {
    Point corner[4];
};

// A grey-level profile along one scan line (values are grey x 5 x L).
struct Profile {
    int value[kMaxSamples];
    int x[kMaxSamples];
    int y[kMaxSamples];
    int count = 0;
    int length = 0;              // L
    bool startsOnBorder = false; // first sample lies on the image border
    bool endsOnBorder = false;
    // Every local extremum met by the edge extraction, in order (kept for
    // the grading: with grading off only the first is recorded).
    int extremumIndex[kMaxSamples];
    int extremumValue[kMaxSamples];
    int extremumCount = 0;
};

// Sub-pixel edges of one profile and their split into strong and weak.
struct EdgeTable {
    float position[kMaxEdges];   // -1 when the swing was too small to place
    int strength[kMaxEdges];
    int weakRank[kMaxEdges];     // place in the weak stack, or -1
    uint8_t strong[kMaxEdges];
    int count = 0;
    bool firstEdgeFalling = true;  // edge 0 runs light to dark
    // Edge indices in increasing order; position parity equals edge parity,
    // a leading -1 stands in for an odd first edge.
    int strongList[kMaxStrongEdges];
    int strongCount = 0;
    // Weak edges by strength, weakest first.
    int weakStack[kMaxEdges];
    int weakCount = 0;
};

// One coarse line's bar-like windows.
struct WindowTable {
    int activity[kWindowsPerLine];
    int contrast[kWindowsPerLine];
    int extrema[kWindowsPerLine];
    int count = 0;
};

// Runs of similar grey level along a stretch of a coarse line.
struct RunList {
    int start[kMaxRuns];
    int length[kMaxRuns];
    uint8_t dark[kMaxRuns];
    uint8_t extreme[kMaxRuns];  // darkest grey of a dark run, lightest of a light one
    int count = 0;
};

// One scan-line read of the symbol being confirmed.
struct ReadSlot {
    bool used = false;
    char data[kMaxDecodedLength + 1] = {};
    int length = 0;
    Point start;
    Point end;
    uint8_t quietZone = 0;
    uint8_t checkOk = 0;
    float measurement[kMeasurementValues] = {};
    float grades[kGradeValues] = {};
};

// A reported symbol, with the reads that confirmed it.
struct ResultRecord {
    int status = 0;
    int symbology = 0;
    // "]Xm" followed by the data and a zero byte.
    char text[3 + kMaxDecodedLength + 1] = {};
    int length = 0;
    Quad corners;
    int reportedRead = 0;
    ReadSlot reads[kReadSlots];
    float averageGrades[kGradeValues] = {};
    bool graded = false;
};

struct LinearDecoderState {
    // --- the decode ---
    EffectiveOptions options;
    uint32_t activeMask = 0;           // mask of the current attempt (narrowed for re-scans)
    unsigned char** rows = nullptr;
    int width = 0;
    int height = 0;
    int resultCount = 0;
    int imageStatus = 1;
    unsigned char sharedArea[kSharedAreaSize] = {};

    // --- sampling and edges ---
    WindowTable windows;
    int histogram[256] = {};
    int histogramBanks[2][256] = {};   // counters of a coarse-line window, zero between windows
    RunList runs[3];                   // the coarse line and its two neighbours, or its strong runs
    unsigned char lineBuffer[kMaxImageSide];    // a coarse line stretch being segmented
    unsigned char columnBuffer[kMaxImageSide];  // a coarse image column being scanned
    // The column and rows whose pixels columnBuffer holds (at their own
    // indices), so that segmenting a stretch of it needs no second copy.
    int gatheredColumn = -1;
    int gatheredFrom = 0;
    int gatheredTo = -1;
    bool narrowElements = false;
    Point scanStart;                   // current scan line
    Point scanEnd;
    Profile profile;
    EdgeTable edges;
    int workValues[kMaxSamples];       // profile with reported symbols flattened

    // --- dispatch ---
    SegmentContext segment;
    float elementWidths[kMaxEdges];
    float previousWidths[kMaxEdges];
    int previousCount = 0;
    float edgePositions[kMaxEdges + 1];
    int segmentEdgeIndex[kMaxEdges + 1];  // edge-table index of each segment edge
    float scratchWidths[kMaxEdges];
    int symbolEdgeCount = 0;           // entries of edgePositions after a decode
    float minimumWidth = 0;            // m of the current pass
    int splitRatio = 10;               // R
    int splitRatioOther = 10;          // R'
    bool firstElementDark = true;      // polarity byte of the decoded symbol
    bool extentTestArmed = false;
    int boundsMinX = 10000, boundsMinY = 10000, boundsMaxX = 0, boundsMaxY = 0;
    float dataBarWindowStart = 0, dataBarWindowEnd = 16000;
    int compositeState = 0;
    bool dataBarAccumulateMode = false;

    // --- grading: element extremes of the current read (reflectance units) ---
    int gradingMin = 0;                // Rmin
    int gradingMax = 0;                // Rmax
    int characteristic[kMaxEdges + 2]; // a bar's lowest value, a space's highest
    int opposite[kMaxEdges + 2];       // a bar's highest value, a space's lowest
    int extremeCount = 0;

    // --- raster scan and confirmation ---
    int regionLeft = 0, regionRight = 0, regionTop = 0, regionBottom = 0;
    int windowContrast = 0;            // c of the current candidate window
    int referenceSlot = 0;             // slot of the reference read
    Quad wrongBoxes[kMaxWrongBoxes];
    int wrongBoxCount = 0;
    Point slotStart[kReadSlots];
    Point slotEnd[kReadSlots];
    char referenceData[kMaxDecodedLength + 1] = {};
    int referenceLength = 0;
    bool referenceChecked = false;
    ResultRecord results[kMaxResults];
    bool anyCoverage = false;          // some cell of the coverage map is marked
    // Cells that may be marked: only these are cleared for the next decode.
    int markedLeft = kCoverageStride, markedRight = -1, markedTop = kCoverageRows, markedBottom = -1;
    uint8_t coverage[kCoverageRows * kCoverageStride];

    // --- single-line strategies ---
    SingleLineState singleLine;
};

}  // namespace symdec::linear

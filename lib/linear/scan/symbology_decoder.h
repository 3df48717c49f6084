// The call form shared by every linear symbology decoder, and the fixed
// order in which the dispatcher offers a segment to the decoders.
//
// A scan line's strong edges are cut into segments of element widths; the
// dispatcher fills a `SegmentContext` with one segment and calls the enabled
// decoders in `kDecoderOrder`. A decoder reads the segment and the effective
// options, writes its outputs into the same context and returns:
//   > 0   success: bits 0..7 the symbology identifier, bits 8..11 the
//         modifier of the symbology identifier string ("]C1": modifier 1);
//   -1    not this decoder's symbology: the dispatcher tries the next one;
//   0 or < -1  stop: no further decoder is tried on this segment and the
//         value is handed to the strategy (the composite-component decoder's
//         32 is handed over at once as well).
//
// Element and edge indices. Element k of the segment lies between edge k and
// edge k + 1, so `edgePositions[k]` is the leading and `edgePositions[k + 1]`
// the trailing edge of element k (positions in profile samples, increasing).
// A decoder reports the symbol it found as EDGE indices in segment order,
// whatever the reading direction:
//   symbolFirstElement = index of the symbol's first edge
//                      = index of its first element;
//   symbolLastElement  = index of the symbol's last edge
//                      = index of its last element + 1.
// So a symbol occupying elements 3..61 reports 3 and 62, and a reversed read
// reports the same pair with `readReversed` set. The quiet-zone test reads
// the symbol's outer edges as edgePositions[symbolFirstElement] and
// edgePositions[symbolLastElement].
#pragma once

#include <cstdint>

namespace symdec::linear {

// ---------------------------------------------------------------------------
// Symbology identifiers and the symbology mask.

inline constexpr int kCode128 = 1;
inline constexpr int kCode39 = 2;
inline constexpr int kCodabar = 3;
inline constexpr int kInterleaved2of5 = 4;
inline constexpr int kEan13 = 5;
inline constexpr int kEan8 = 6;
inline constexpr int kUpcE = 7;
inline constexpr int kPostnet = 8;
inline constexpr int kIntelligentMail = 9;
inline constexpr int kPharmacode = 10;
inline constexpr int kDataBarOmni = 11;
inline constexpr int kDataBarLimited = 12;
inline constexpr int kDataBarExpanded = 13;
inline constexpr int kEan13AddOn = 14;
inline constexpr int kUpcEAddOn = 15;
inline constexpr int kCode93 = 16;
inline constexpr int kFourState = 17;

// `symbologyMask` bit of a symbology: bit 8 + identifier.
constexpr uint32_t symbologyBit(int id) { return 1u << (8 + id); }

inline constexpr uint32_t kDefaultSymbologies = 0x1C0FE00;  // ids 1..7, 14, 15, 16
inline constexpr uint32_t kDataBarSymbologies = 0x380000;   // ids 11..13
inline constexpr uint32_t kPostalSymbologies = 0x2030000;   // ids 8, 9, 17

// Return value of a successful decoder: identifier plus identifier modifier.
constexpr int decoderSuccess(int id, int modifier = 0) { return id | (modifier << 8); }
constexpr int symbologyOf(int decoderValue) { return decoderValue & 0xFF; }
constexpr int modifierOf(int decoderValue) { return (decoderValue >> 8) & 15; }

// Return value meaning "not this symbology".
inline constexpr int kNotThisSymbology = -1;

// ---------------------------------------------------------------------------
// Capacities.

inline constexpr int kMaxEdges = 8000;                 // edges of one scan line
inline constexpr int kMaxElements = kMaxEdges - 1;     // elements of one segment
// Characters one read may hold: the result records carry lengths in 8 bits.
inline constexpr int kMaxDecodedLength = 255;
inline constexpr int kSharedAreaSize = 7752;           // four-state result block

// ---------------------------------------------------------------------------
// The options of the current decode after mapping and clamping (the option
// set keeps what the caller gave). Decoders read the fields of their own
// symbology; they never write here.
struct EffectiveOptions {
    int maxResults = 1;                 // field 0: 1..100
    uint32_t symbologyMask = kDefaultSymbologies;  // field 1, mapped
    int singleSymbology = 0;            // field 1: the one identifier, 0 for a set
    bool gradingEnabled = true;         // field 3 == 1
    bool i25CheckRequired = false;      // field 4 == 1
    bool code39CheckRequired = false;   // field 5 == 1
    int quietZoneRatio = -1;            // field 6: 4..18, else -1 (automatic)
    int maxStartOffset = 0;             // field 7
    int imbRepairCount = 2;             // field 8 (the decoder clamps it)
    int pharmacodeOption = 0;           // field 9: 0..5
    int scanDirections = 2;             // field 10: 0 columns, 1 rows, 2 both
    int scanLineDistance = 8;           // field 11: 1..20
    bool codabarCheckRequired = false;  // field 12 == 1
    bool code39FullAscii = false;       // field 13 == 1
    int regionLeft = 0;                 // fields 14..17, clamped to the image,
    int regionRight = 0;                //   left <= right, top <= bottom
    int regionTop = 0;
    int regionBottom = 0;
    int fourStateBarCount = 65;         // field 18: 20..99
    int fourStatePolarity = 1;          // field 19: 1 or 2
    int scanStrategy = 0;               // field 20: 0, 1 or 2
    int additionOption = 1;             // Set_L_Addition_Option key 1000 (UPC-E form)
};

// ---------------------------------------------------------------------------
// Everything a decoder reads and writes for one segment. One instance lives
// in the context's working store; the dispatcher fills the inputs and resets
// the outputs before every decoder call, and restores `elementCount` after it.
struct SegmentContext {
    // --- the segment (inputs) ---
    // Widths of the segment's elements in profile samples, element 0 first.
    // Read-only: a decoder that wants them reordered (a reversed read) copies
    // them into `scratchWidths`.
    const float* elementWidths = nullptr;
    // Number of elements. With `exactSegment` 0 a decoder may trim it to the
    // first valid length; the dispatcher restores it before the next decoder.
    int elementCount = 0;
    // elementCount + 1 edge positions (profile samples), see the header note.
    const float* edgePositions = nullptr;
    // 1: the segment must hold the symbol exactly, or with its start at most
    // `maxStartOffset` elements in (raster and postal strategies); 0: the
    // decoder may trim `elementCount` (single-line strategies).
    bool exactSegment = true;
    // 0: the symbol starts at element 0; > 0: at most that many elements in;
    // < 0: anywhere.
    int maxStartOffset = 0;
    // Polarity byte: element 0 is dark.
    bool firstElementDark = true;
    // Strong edge threshold T_s of the scan line (profile units); the
    // Intelligent Mail and four-state decoders read it.
    int strongThreshold = 0;

    // --- the scan line the segment was cut from ---
    // Image coordinates of every profile sample (Pharmacode reading
    // direction, four-state bar tracing), `sampleCount` entries each.
    const int* sampleX = nullptr;
    const int* sampleY = nullptr;
    int sampleCount = 0;
    // The caller's image.
    unsigned char* const* rows = nullptr;
    int width = 0;
    int height = 0;

    // --- settings and shared blocks ---
    const EffectiveOptions* options = nullptr;
    // The per-decode block the four-state decoder fills (`sharedArea` of the
    // result record), kSharedAreaSize bytes, zeroed at the start of a decode.
    unsigned char* sharedArea = nullptr;
    // DataBar strategy: composite search phase (0 none, 1, 2) and whether
    // the DataBar decoders run in their accumulating form.
    int compositeState = 0;
    bool dataBarAccumulateMode = false;

    // --- scratch ---
    // kMaxElements floats a decoder may use freely during its own call.
    float* scratchWidths = nullptr;

    // --- outputs (reset by the dispatcher before each decoder) ---
    char decodedData[kMaxDecodedLength + 1] = {};  // zero-terminated
    int decodedLength = 0;
    int symbolFirstElement = -1;  // edge index, see the header note
    int symbolLastElement = -1;   // edge index, see the header note
    bool readReversed = false;    // the symbol was read from its end
    bool uncheckedRead = false;   // the read stands without a verified check character
    // Decoders that measure the symbol in the image (the postal codes) give
    // its four corners here, in the corner order of the result record;
    // the others leave `hasCorners` false and the strategy traces them.
    bool hasCorners = false;
    int cornerX[4] = {};
    int cornerY[4] = {};

    // Output helpers: every write is bounded by `decodedData`.
    void clearOutput() {
        decodedLength = 0;
        decodedData[0] = '\0';
    }
    // Appends one character; false (and nothing written) when full.
    bool appendOutput(char c) {
        if (decodedLength >= kMaxDecodedLength) return false;
        decodedData[decodedLength++] = c;
        decodedData[decodedLength] = '\0';
        return true;
    }
};

// The call form. On entry a decoder sets *decodability to -1.0 and *checkOk
// to 1. On success it has filled decodedData/decodedLength,
// symbolFirstElement/symbolLastElement (edge indices, segment order) and
// readReversed; it sets *checkOk to 0 when a check character did not verify
// and, when options->gradingEnabled, writes its decodability (0..1; 10000
// when it measured no character).
using SymbologyDecoder = int (*)(SegmentContext& segment, float* decodability, uint8_t* checkOk);

// ---------------------------------------------------------------------------
// The decoders, in dispatch order. Each is defined in its own unit under
// lib/linear/symbologies; `kDecoderOrder` references those that exist.

int decodeCode128(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeCode39(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeCodabar(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeInterleaved(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeEan8(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeCode93(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeEan13AddOn(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeEan13(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeUpcEAddOn(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeUpcE(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodePostnet(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeIntelligentMail(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeFourState(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodePharmacode(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeCompositeRow(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeDataBarOmni(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeDataBarLimited(SegmentContext& segment, float* decodability, uint8_t* checkOk);
int decodeDataBarExpanded(SegmentContext& segment, float* decodability, uint8_t* checkOk);

// ---------------------------------------------------------------------------
// The dispatch order.

enum class SlotRule : uint8_t {
    // Called when the slot's mask bits meet the current symbology mask.
    kPlain,
    // Composite component: called only when a DataBar bit is set, every
    // earlier decoder returned -1 and segment.compositeState is not 0.
    kComposite,
    // DataBar Omnidirectional: its success counts only when the current mask
    // is not exactly the DataBar Limited bit.
    kDataBarOmni,
};

struct DecoderSlot {
    uint32_t maskBits;        // any of these bits enables the slot
    int symbology;            // identifier of the decoder's reads
    SymbologyDecoder decode;  // nullptr while the decoder does not exist yet
    SlotRule rule;
};

inline constexpr int kDecoderSlotCount = 18;
extern const DecoderSlot kDecoderOrder[kDecoderSlotCount];

// The slot of a symbology (the first slot with that identifier), or nullptr.
const DecoderSlot* decoderSlotFor(int symbology);

}  // namespace symdec::linear

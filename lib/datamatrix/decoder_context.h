// The Data Matrix working store (`DmDecoder`) and option set (`DmOptionSet`).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "datamatrix/geometry.h"
#include "datamatrix/heap_buffer.h"
#include "datamatrix/symbol_decode.h"
#include "symdec64.h"

namespace symdec::dm {

inline constexpr int kMaxTilesPerAxis = 96;
inline constexpr int kMaxTiles = kMaxTilesPerAxis * kMaxTilesPerAxis;
inline constexpr int kOptionSetsBeforeGrowth = 32;

// Per-tile statistics of the tile binarisation; levels -1 when not found.
// A cell of the coarse classification grid.
struct GridCell {
    int i;  // cell row
    int j;  // cell column
};

struct TileTables {
    // Tile side of the whole-image binarisations, chosen from the caller's
    // image size so that no image searched in the decode (decimated, half
    // resolution) needs more than 96 tiles per axis.
    int imageSize = 25;
    int size = 25;  // tile side T of the last binarisation, in pixels
    int rows = 0;
    int columns = 0;
    // The pixel area the tiles cover: tile (i, j) starts at (top + i T,
    // left + j T); the last tile row and column extend to bottom and right.
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    std::array<int16_t, kMaxTiles> minimum;
    std::array<int16_t, kMaxTiles> maximum;
    std::array<int16_t, kMaxTiles> dark;
    std::array<int16_t, kMaxTiles> light;
    std::array<int16_t, kMaxTiles> threshold;
    std::array<int16_t, kMaxTiles> alternations;
    std::array<int16_t, kMaxTiles> score;
    std::array<uint8_t, kMaxTiles> taken;
    std::array<int16_t, kMaxTiles> queue;  // taken tiles as row * columns + column
    int queued = 0;
    std::array<int16_t, kMaxTiles> order;  // tiles by decreasing presence score
    // The one value every pixel of a tile has after the last binarisation,
    // or -1 (mixed, or not mapped).
    std::array<int16_t, kMaxTiles> uniform;
    // The pixels the last binarisation mapped (the taken tiles' bounding
    // box); empty when no tile was taken.
    int mappedTop = 0;
    int mappedLeft = 0;
    int mappedBottom = 0;
    int mappedRight = 0;

    int Index(int row, int column) const { return row * columns + column; }
};

// The 12 x 12 pixel blocks of the pass-2 image.
struct BlockTables {
    int rows = 0;
    int columns = 0;
    HeapBuffer<uint8_t> range;
    HeapBuffer<uint8_t> mean;
    HeapBuffer<uint8_t> marked;
    HeapBuffer<int32_t> queue;
};

// The best failed candidate of a decode, reported in record 0 when nothing decodes.
struct BestFailure {
    int reason = 1;  // 1 none, 2 L identification or sampling, 3 grid or size, 5 error correction
    float cost = 10000.0f;
    int stage = kStageNone;
    Candidate candidate;
    std::array<uint8_t, kMaxSymbolModules * kMatrixStride> matrix;
};

// A fully located candidate whose decode failed, kept for a second look.
struct FailedCandidate {
    std::array<Point, 4> corners;
    int polarity;
    float size;  // cross product of the sides at corner 1, square pixels
};

inline constexpr int kMaxFailedCandidates = 12;

// Per-row and per-column corrections of the module positions, in symbol
// units (fractions of the symbol's width or height).
struct ModuleOffsets {
    std::array<float, kMaxSymbolModules> rowU{};     // Au, by matrix row (from the bottom)
    std::array<float, kMaxSymbolModules> rowW{};     // Aw
    std::array<float, kMaxSymbolModules> columnU{};  // Cu, by module column
    std::array<float, kMaxSymbolModules> columnW{};  // Cw
};

// The corrections of the sampling under way and the grey value sampled for
// every module. The timing-pattern estimate depends on the grid fit alone:
// the corrected and the grey sampling of one fit share it.
struct SamplingState {
    ModuleOffsets offsets;
    ModuleOffsets estimate;
    bool estimateKept = false;
    std::array<uint8_t, kMaxSymbolModules * kMatrixStride> grey{};
};

// Search state of one decode.
struct SearchState {
    int pass = 1;
    bool halfResolution = false;
    int secondFit = 0;
    int shareDark = 0;   // tenths of the timing patterns' pixels at or below 31, over two lines
    int shareLight = 0;  // the same at or above 224
    int lastStatus = -1;
    bool finished = false;  // the record table or the text buffer is full
    BestFailure best;
    std::array<FailedCandidate, kMaxFailedCandidates> failed;
    int failedCount = 0;
};

// The working image: the decoder's prepared copy of the caller's image.
struct WorkingImage {
    int height = 0;  // H after preparation
    int width = 0;   // W after preparation
    int stride = 0;  // bytes between rows of `pixels`
    HeapBuffer<uint8_t> pixels;
    HeapBuffer<unsigned char*> rows;  // rows of `pixels`
    // Pixels the pre-filter moved the image up and left by (corners found in
    // the working image lie this much before the caller's): that of the
    // current image, and that of the prepared one.
    int filterShift = 0;
    int prefilterShift = 0;
    // Size of the half-resolution buffer's image.
    int halfHeight = 0;
    int halfWidth = 0;
    float darkShare = 0.13f;

    // Points the first `height` rows into `pixels`.
    void PointRows(int height) {
        for (int r = 0; r < height; ++r) rows[static_cast<size_t>(r)] = pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(stride);
    }
    unsigned char* Row(int r) { return rows[static_cast<size_t>(r)]; }
    const unsigned char* Row(int r) const { return rows[static_cast<size_t>(r)]; }
    uint8_t At(int r, int c) const { return rows[static_cast<size_t>(r)][c]; }
};

// The caller's image of the current decode (read only, except where the
// half-resolution search writes over it).
struct CallerImage {
    int height = 0;
    int width = 0;
    unsigned char** rows = nullptr;
};

}  // namespace symdec::dm

struct DmOptionSet {
    DmDecoder* decoder = nullptr;
    DmOptions options{};  // sanitised
    DmImageInfo info{0, 1, 0};
    symdec::dm::HeapBuffer<char> text;  // min(maxSymbols, 10) * 3200 bytes
    symdec::dm::HeapBuffer<DmResult> results;
    symdec::dm::HeapBuffer<uint8_t> halfImage;  // searchMethod 1 and 3 only
};

struct DmDecoder {
    int maxHeight = 0;
    int maxWidth = 0;
    DmOptions options{};  // those of the option set being decoded

    symdec::dm::CallerImage caller;
    symdec::dm::WorkingImage image;
    symdec::dm::HeapBuffer<uint8_t> filterScratch;  // 8 x 8 block means of pre-filter 1
    symdec::dm::HeapBuffer<int32_t> rowScratch;     // two image rows of pre-filter 2
    symdec::dm::HeapBuffer<uint8_t> rowBytes;       // one row of 2 x 2 histogram bins of the tile statistics, or of the coarse grid's sample counts
    symdec::dm::TileTables tiles;
    symdec::dm::BlockTables blocks;

    // Coarse classification grid, one byte per 3 x 3 pixel cell: allocated
    // for the largest image, used over the cells of the current one.
    int gridRows = 0;
    int gridColumns = 0;
    int cellRows = 0;
    int cellColumns = 0;
    symdec::dm::HeapBuffer<uint8_t> grid;
    symdec::dm::HeapBuffer<symdec::dm::GridCell> regionQueue;  // cells of the region being grown, in growing order
    symdec::dm::HeapBuffer<int16_t> cellTileColumns;  // per cell column: tiles of its leftmost and rightmost samples

    symdec::dm::SymbolWork symbol;
    symdec::dm::Candidate candidate;
    symdec::dm::SearchState search;
    symdec::dm::SamplingState sampling;

    // The option set being decoded, and what the current decode has put into
    // its record table and text buffer.
    DmOptionSet* current = nullptr;
    int recordCount = 0;
    size_t textUsed = 0;
    // Empty text for records that carry none, preceded by "N/A".
    char noText[4] = {'N', '/', 'A', '\0'};
    int status = 0;  // reserved, 0 after every decode

    // Option sets created on this decoder, in creation order.
    symdec::dm::HeapBuffer<DmOptionSet*> registry;
    size_t registered = 0;
};

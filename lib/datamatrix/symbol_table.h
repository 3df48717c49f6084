// ECC 200 symbol attributes: the 24 square and 6 rectangular sizes.
#pragma once

namespace symdec::dm {

struct SymbolAttributes {
    int rows;
    int columns;
    int regions;          // data regions in the symbol
    int regionRows;       // modules of one data region, finder and timing excluded
    int regionColumns;
    int blocks;           // interleaved Reed-Solomon blocks
    int dataPerBlock;
    int checkPerBlock;

    int RegionsVertically() const { return rows / (regionRows + 2); }
    int RegionsHorizontally() const { return columns / (regionColumns + 2); }
    int MappingRows() const { return RegionsVertically() * regionRows; }
    int MappingColumns() const { return RegionsHorizontally() * regionColumns; }
    // Data codewords of the whole symbol; the last two of the ten 144 x 144
    // blocks hold one data codeword fewer than the others.
    int TotalDataCodewords() const { return blocks * dataPerBlock - (rows == 144 ? 2 : 0); }
    int TotalCheckCodewords() const { return blocks * checkPerBlock; }
    int TotalCodewords() const { return TotalDataCodewords() + TotalCheckCodewords(); }
};

inline constexpr int kSymbolSizeCount = 30;
inline constexpr int kMaxSymbolModules = 144;
inline constexpr int kMaxCodewords = 1558 + 620;

// The table in size order: squares 10 x 10 ... 144 x 144, then rectangles.
const SymbolAttributes* SymbolSizes();

// The attributes of rows x columns, or null when it is no ECC 200 size.
const SymbolAttributes* FindSymbolSize(int rows, int columns);

inline bool IsEcc200Size(int rows, int columns) { return FindSymbolSize(rows, columns) != nullptr; }

}  // namespace symdec::dm

// The caller's image as the QR decoder sees it: row pointers, the size as
// passed, and the working region (the part within the decoder's maxima,
// from row 0 and column 0) outside which no pixel is read.
#pragma once

namespace symdec::qr {

struct ImageRegion {
    unsigned char** rows = nullptr;
    int imageRows = 0;     // as passed to the decode
    int imageColumns = 0;
    int rowCount = 0;      // working region
    int columnCount = 0;

    bool Contains(int row, int column) const {
        return row >= 0 && column >= 0 && row < rowCount && column < columnCount;
    }
    unsigned char At(int row, int column) const { return rows[row][column]; }
    // The pixel, or `outside` beyond the working region.
    int AtOr(int row, int column, int outside) const { return Contains(row, column) ? rows[row][column] : outside; }
};

}  // namespace symdec::qr

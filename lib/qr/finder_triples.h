// Triples of finder patterns proposed as QR Code symbols, in a fixed order,
// with the geometry test and the quiet-zone test around the three patterns.
#pragma once

#include <vector>

#include "qr/finder_patterns.h"
#include "qr/image_region.h"

namespace symdec::qr {

// Three patterns arranged so that an upright symbol has `first` at the
// bottom-left, `corner` at the top-left and `third` at the top-right.
struct FinderTriple {
    FinderPattern first;
    FinderPattern corner;
    FinderPattern third;
    std::array<int, 3> tableIndex{};  // of the three patterns, any order
};

// Walks the pairs (j, k) for anchor entry 0 of the table; an anchor whose
// pairs are used up moves to the Micro QR candidates and leaves the table.
class TripleSearch {
public:
    void Restart() {
        j_ = 1;
        k_ = 2;
    }
    // Returns 0 with the next triple that passes the geometry test, or 2 when
    // fewer than three patterns are left.
    int Next(FinderTable& table, bool relaxedGeometry, FinderTriple& triple, std::vector<FinderPattern>& microCandidates);

private:
    bool Advance(int count);

    int j_ = 1;
    int k_ = 2;
};

// Quiet-zone test: 0 accepted, 2 rejected (13 or more dark pixels in the
// bands beyond the outer rings of the three patterns).
int CheckTriple(const ImageRegion& region, const FinderTriple& triple);

}  // namespace symdec::qr

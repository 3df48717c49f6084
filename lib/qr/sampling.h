// Reading a QR Code symbol from an accepted triple of finder patterns: the
// outline, the projective map onto it, version selection by sampling and
// checking the fixed patterns, the matrix decoding and one retry with the
// grid shifted by a fraction of a module. The sampling also serves Micro QR.
#pragma once

#include "qr/finder_triples.h"
#include "qr/image_region.h"
#include "qr/matrix_decoder.h"
#include "qr/outline.h"
#include "qr/workspace.h"

namespace symdec::qr {

// Sets the projective map of the unit square onto workspace.corners.
void MapOntoCorners(QrWorkspace& workspace);

// Samples every module of the size x size grid with the grid shifted by
// (dx, dy) modules into workspace.samples and workspace.modules.
void Sample(const ImageRegion& region, QrWorkspace& workspace, double dx, double dy);

// Estimated version from the outline and the finder-pattern distances, 1..40,
// or -1 (failure 3) when it cannot be established.
int EstimateVersion(const QrWorkspace& workspace, const FinderTriple& triple);

// Version information: the version of the nearest of the 34 codewords and
// the bit distance, or version 0 when the nearest is more than 6 bits away.
struct VersionRead {
    int version = 0;
    int distance = 0;
};
VersionRead DecodeVersionBits(uint32_t bits);

// Outline, version, sampling and decoding of the symbol of a triple. Returns
// 0 (decoded; the workspace holds the symbol), 2, 3, 4, 5 or 10.
int DecodeFromTriple(const ImageRegion& region, QrWorkspace& workspace, OutlineFitter& fitter,
                     const FinderTriple& triple, bool relaxedGeometry, VariantRange variants);

}  // namespace symdec::qr

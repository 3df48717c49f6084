// Decoding of a sampled module matrix: the path from modules to text that
// every symbol takes, whether its matrix was sampled from an image or given.
#pragma once

#include "qr/workspace.h"

namespace symdec::qr {

// Reading variants: 0 the matrix as sampled, 1 its mirror image.
struct VariantRange {
    int first = 0;
    int last = 1;
};

// QR Code whose version and size are set and whose fixed patterns are built:
// for each reading variant reads the format information, removes the mask,
// corrects the blocks and interprets the bit stream. Returns 0 for the
// first variant that passes, else the highest failure code (3, 4, 5, 10), with
// the workspace describing the variant that got that far.
int DecodeQrModules(QrWorkspace& workspace, VariantRange variants);

// Micro QR whose version, level and mask are set (from its format
// information): builds its fixed patterns and decodes. Returns 0, 4, 5.
int DecodeMicroModules(QrWorkspace& workspace);

}  // namespace symdec::qr

// Interpretation of the data bit stream of a corrected QR Code or Micro QR
// symbol into UTF-16 text behind the symbology identifier "]Q" + modifier.
#pragma once

#include "qr/workspace.h"

namespace symdec::qr {

inline constexpr int kMaxSegments = 4000;

// Decodes workspace.dataWords into workspace.text / textLength (the length
// includes the three identifier units; the text is closed by a 0 unit).
// Returns 0, 5 (the stream cannot be interpreted or the text limit is
// reached) or 10 (Structured Append, not supported).
int DecodeBitStream(QrWorkspace& workspace);

}  // namespace symdec::qr

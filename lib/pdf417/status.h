// Result codes of the PDF417 decoder and their message texts.
#pragma once

namespace symdec::pdf417 {

inline constexpr int kDecoded = 0;
inline constexpr int kNotFound = -1;  // also a time-out
inline constexpr int kErasureLimit = -7;
inline constexpr int kCorrectionFailed = -8;
inline constexpr int kEncodationError = -9;
inline constexpr int kIndicatorsNotFound = -12;
inline constexpr int kGeometryError = -13;
inline constexpr int kOutOfMemory = -99;
inline constexpr int kInvalidHandle = -99;

// The fixed message text of a code ("??" for codes outside the table).
const char* StatusMessage(int code);

// Texts of the image information's stop reason.
const char* StopReasonText(int stopReason);
inline constexpr const char* kStopTextBeforeDecode = "ALL_INSPECTED";

}  // namespace symdec::pdf417

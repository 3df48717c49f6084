/*
 * Turns result codes and stop reasons into fixed message texts with switch statements. Each
 * returned pointer is a string literal that the caller never frees, and values outside the tables
 * get a placeholder text.
 */
#include "pdf417/status.h"

namespace symdec::pdf417 {

const char* StatusMessage(int code) {
    switch (code) {
        case 0: return "OK";
        case -1:
        case -16: return "BarCode not found";
        case -4: return "Unknown Col Count";
        case -5: return "Unknown Row Count";
        case -6: return "Unknown Error Correction";
        case -7: return "Erasures Limit Error";
        // Four distinct codes share the correction-failure text, so the text alone cannot tell
        // them apart.
        case -8:
        case -17:
        case -18:
        case -19: return "RS Correction Error";
        case -9: return "Char Encodation Error";
        case -10: return "Not Found Start Pattern";
        case -11: return "Not Found Stop Pattern";
        case -12: return "Not Found Indicators";
        case -13: return "Geometry Error";
        case -99: return "Unsuffice memory";
        case -200: return "Non Initialized Library";
        default: return "??";
    }
}

const char* StopReasonText(int stopReason) {
    switch (stopReason) {
        case 0: return "All Iinspected";
        case 1: return "Timeout";
        case 2: return "Terminated";
        default: return "*";
    }
}

}  // namespace symdec::pdf417

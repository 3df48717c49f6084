/*
 * Bridges a DecoderSlot to the library. AttemptDecode visits the slot's option-set pointer and
 * calls the matching family routine. That routine runs the family's decode on the shared height,
 * width and row pointers, checks the image information, and passes per-result lookups as lambdas
 * to the demo_report functions. Each routine returns false, without printing any result text, when
 * the decode call or its image information reports failure.
 */
#include "family_attempts.h"

#include <type_traits>
#include <variant>

namespace symdemo {
namespace {

bool AttemptLinear(std::FILE* out, LinearOptionSet* set, int height, int width, unsigned char** rows,
                   DemoCounters& counters) {
    // A negative return means the decode failed; zero or above goes on to read the results.
    if (Decode_L_Bits(set, height, width, rows) < 0) return false;
    const LinearImageInfo* info = GetL_ImageInfo(set);
    if (!info) return false;
    // The count is printed even when it is zero, before the early return.
    std::fprintf(out, " %d", info->count);
    if (info->count < 1) return false;
    // The lambda captures the option set, so each result is fetched by index only when it is
    // reported.
    return ReportLinearResults(out, *info, [set](int index) { return GetL_Info(set, index); }, counters);
}

bool AttemptDataMatrix(std::FILE* out, DmOptionSet* set, int height, int width, unsigned char** rows,
                       DemoCounters& counters) {
    if (DecodeDM_Bits(set, height, width, rows) < 0) return false;
    const int* info = GetDM_ImageInfo(set);
    // info[0] is read as the result count and info[1] as a status that must be zero; a null
    // pointer also counts as failure.
    if (!info || info[1] != 0) return false;
    ReportMatrixResults(out, MatrixFamily::kDataMatrix, info[0], [set](int index) {
        const DmResult* result = GetDM_Info(set, index);
        // A missing result still prints, as length 0 with no text, and still counts as a success.
        return result ? CStringText(result->length, result->text) : PrintedText{};
    }, counters);
    // True once reported, even when the count was zero.
    return true;
}

bool AttemptQrCode(std::FILE* out, QrOptionSet* set, int height, int width, unsigned char** rows,
                   DemoCounters& counters) {
    if (DecodeQR_Bits(set, height, width, rows) < 0) return false;
    const QrImageInfo* info = GetQR_ImageInfo(set);
    if (!info || info->status != 0) return false;
    ReportMatrixResults(out, MatrixFamily::kQrCode, info->count, [set](int index) {
        const QrResult* result = GetQR_Info(set, index);
        // QR texts are UTF-16, so they go through Utf16Text rather than CStringText.
        return result ? Utf16Text(result->length, result->text) : PrintedText{};
    }, counters);
    return true;
}

bool AttemptPdf417(std::FILE* out, Pdf417OptionSet* set, int height, int width, unsigned char** rows,
                   DemoCounters& counters) {
    if (DecodePDF417_Bits(set, height, width, rows) < 0) return false;
    const Pdf417ImageInfo* info = GetPDF417_ImageInfo(set);
    if (!info || info->code != 0) return false;
    ReportMatrixResults(out, MatrixFamily::kPdf417, info->count, [set](int index) {
        const Pdf417ResultView* result = GetPDF417_Info(set, index);
        return result ? CStringText(result->length, result->text) : PrintedText{};
    }, counters);
    return true;
}

bool AttemptAztec(std::FILE* out, AzOptionSet* set, int height, int width, unsigned char** rows,
                  DemoCounters& counters) {
    if (Decode_AZ_Bits(set, height, width, rows) < 0) return false;
    const int* info = Get_AZ_ImageInfo(set);
    if (!info || info[1] != 0) return false;
    ReportMatrixResults(out, MatrixFamily::kAztec, info[0], [set](int index) {
        const AzResult* result = Get_AZ_Info(set, index);
        return result ? CStringText(result->length, result->text) : PrintedText{};
    }, counters);
    return true;
}

}  // namespace

bool AttemptDecode(std::FILE* out, const DecoderSlot& slot, int height, int width, unsigned char** rows,
                   DemoCounters& counters) {
    return std::visit(
        [&](auto* set) {
            using Set = std::remove_pointer_t<decltype(set)>;
            // if constexpr drops the branches that do not match, so each instantiation of the
            // lambda calls exactly one family routine.
            if constexpr (std::is_same_v<Set, LinearOptionSet>) {
                return AttemptLinear(out, set, height, width, rows, counters);
            } else if constexpr (std::is_same_v<Set, DmOptionSet>) {
                return AttemptDataMatrix(out, set, height, width, rows, counters);
            } else if constexpr (std::is_same_v<Set, QrOptionSet>) {
                return AttemptQrCode(out, set, height, width, rows, counters);
            } else if constexpr (std::is_same_v<Set, Pdf417OptionSet>) {
                return AttemptPdf417(out, set, height, width, rows, counters);
            } else {
                // Reached only for AzOptionSet, the one alternative the branches above leave.
                return AttemptAztec(out, set, height, width, rows, counters);
            }
        },
        slot.handle);
}

}  // namespace symdemo

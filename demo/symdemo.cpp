// symdemo: reads the sample images of the Samples folder under the current
// directory, offers each to the five decoder families in an adaptive order,
// prints what they find and closes with success counts per symbology and the
// average decoding time. It runs unattended when standard input is at its
// end (which counts as Enter).
#include <cstdio>
#include <string>

#include "decoder_list.h"
#include "demo_report.h"
#include "family_attempts.h"
#include "sample_names.h"
#include "sample_run.h"
#include "symdec64.h"

namespace {

using namespace symdemo;

constexpr int kMaxHeight = 4000;
constexpr int kMaxWidth = 4000;

#if defined(_WIN32)
constexpr char kSamplesDirectory[] = ".\\Samples\\";
#else
constexpr char kSamplesDirectory[] = "./Samples/";
#endif

// Linear record A: one result, the default symbology set, grading on, both
// scan directions every 8 pixels, the whole image, any four-state bar count.
LinearOptions LinearRecordA() { return {1, -1, 0, 1, 0, 0, -1, 0, 0, 0, 2, 8, 0, 0, -1, -1, -1, -1, 99, 3, 0}; }

// Linear record B: the three GS1 DataBar symbologies.
LinearOptions LinearRecordB() {
    LinearOptions record = LinearRecordA();
    record.symbology = 0x380000;
    return record;
}

// Linear record C: the 69-bar four-state layout, light bars on dark.
LinearOptions LinearRecordC() {
    LinearOptions record = LinearRecordA();
    record.symbology = LINEAR_FOUR_STATE_69;
    record.fourStatePolarity = 2;
    return record;
}

constexpr DmOptions kDataMatrixRecord{1, 3, 3, 6, 0x7fff, 3, 0, 0, 0};
constexpr QrOptions kQrCodeRecord{1, 3, 3, 0, 1, 0, 0, 0, 2, 0};
constexpr Pdf417Options kPdf417Record{1, 0, 0, 2, 0, 0, 4};
constexpr AzOptions kAztecRecord{{1, 0, 0, 0, 0, 0, 0, 0, 0}};

// The five decoder contexts and the option sets created on them.
class DecoderContexts {
public:
    // Connects the families in the order linear, Data Matrix, QR Code,
    // PDF417, Aztec; at the first failure prints its message and returns
    // false (the contexts connected so far stay, for Disconnect).
    bool Connect(std::FILE* out) {
        if (!(linear_ = Connect_L_Decoder(kMaxHeight, kMaxWidth))) return Failed(out, "Connect_L_Decoder");
        if (!(dataMatrix_ = Connect_DM_Decoder(kMaxHeight, kMaxWidth))) return Failed(out, "Connect_DM_Decoder");
        if (!(qrCode_ = Connect_QR_Decoder(kMaxHeight, kMaxWidth))) return Failed(out, "Connect_QR_Decoder");
        if (!(pdf417_ = Connect_PDF417_Decoder(kMaxHeight, kMaxWidth))) return Failed(out, "Connect_PDF417_Decoder");
        if (!(aztec_ = Connect_AZ_Decoder(kMaxHeight, kMaxWidth))) return Failed(out, "Connect_AZ_Decoder");
        return true;
    }

    // The seven option sets, each from a copy of its record. A set that
    // cannot be created stays null; its family then fails every attempt.
    DemoOptionSets CreateOptionSets() {
        const LinearOptions linearA = LinearRecordA(), linearB = LinearRecordB(), linearC = LinearRecordC();
        const DmOptions dataMatrix = kDataMatrixRecord;
        const QrOptions qrCode = kQrCodeRecord;
        const Pdf417Options pdf417 = kPdf417Record;
        const AzOptions aztec = kAztecRecord;
        sets_ = {Create_L_Options(linear_, &linearA),      Create_L_Options(linear_, &linearB),
                 Create_L_Options(linear_, &linearC),      Create_DM_Options(dataMatrix_, &dataMatrix),
                 Create_QR_Options(qrCode_, &qrCode),      Create_PDF417_Options(pdf417_, &pdf417),
                 Create_AZ_Options(aztec_, &aztec)};
        return sets_;
    }

    // Frees the PDF417 and Aztec option sets, which their contexts do not
    // register, then disconnects every context that was connected, in the
    // order of connection; the other families' disconnects free their sets.
    void Disconnect() {
        Delete_PDF417_Options(&sets_.pdf417);
        Delete_AZ_Options(&sets_.aztec);
        if (linear_) Disconnect_L_Decoder(linear_);
        if (dataMatrix_) Disconnect_DM_Decoder(&dataMatrix_);
        if (qrCode_) Disconnect_QR_Decoder(qrCode_);
        if (pdf417_) Disconnect_PDF417_Decoder(&pdf417_);
        if (aztec_) Disconnect_AZ_Decoder(&aztec_);
        linear_ = nullptr;
        qrCode_ = nullptr;
        sets_ = {};
    }

private:
    static bool Failed(std::FILE* out, const char* function) {
        std::fprintf(out, "Failed %s\n", function);
        return false;
    }

    LinearOptionSet* linear_ = nullptr;
    DmDecoder* dataMatrix_ = nullptr;
    QrDecoder* qrCode_ = nullptr;
    Pdf417OptionSet* pdf417_ = nullptr;
    AzDecoder* aztec_ = nullptr;
    DemoOptionSets sets_;
};

void RunSamples(std::FILE* out, DemoImage& image, const DemoOptionSets& sets) {
    DecoderList decoders = DemoDecoderList(sets);
    DemoCounters counters;
    const DecoderAttempt attempt = [&](const DecoderSlot& slot, int height, int width, unsigned char** rows) {
        return AttemptDecode(out, slot, height, width, rows, counters);
    };
    for (const char* name : kSampleNames)
        RunSample(out, std::string(kSamplesDirectory) + name, image, decoders, attempt, counters);
    PrintSummary(out, counters);
}

}  // namespace

int main() {
    std::FILE* out = stdout;
    DecoderContexts contexts;
    if (contexts.Connect(out)) {
        DemoImage image(kMaxHeight, kMaxWidth);
        if (image.Valid()) {
            RunSamples(out, image, contexts.CreateOptionSets());
        } else {
            std::fputs("Not enough memory for the image buffer\n", out);
        }
    }
    contexts.Disconnect();
    std::fputs("\nPrint 'Enter' to exit>\n", out);
    std::fflush(out);
    std::getchar();
    return 0;
}

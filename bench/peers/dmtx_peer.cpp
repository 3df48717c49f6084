// libdmtx for Data Matrix. It searches until the whole image is scanned,
// which on a cluttered image without a readable symbol can take seconds, so
// each image gets a time limit.
#include <dmtx.h>

#include "peers/peer.h"

namespace symbench {
namespace {

constexpr long kTimeLimitMs = 1500;

class DmtxPeer : public Peer {
public:
    std::string Name() const override { return "libdmtx"; }
    bool Supports(const std::string& key) const override { return key == "datamatrix" || key == "datamatrix-rect"; }

    std::vector<std::string> Decode(symtest::Image& image, const std::string&) override {
        std::vector<std::string> texts;
        DmtxImage* dimage = dmtxImageCreate(image.Rows()[0], image.Width(), image.Height(), DmtxPack8bppK);
        DmtxDecode* decode = dimage ? dmtxDecodeCreate(dimage, 1) : nullptr;
        if (decode) {
            DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), kTimeLimitMs);
            if (DmtxRegion* region = dmtxRegionFindNext(decode, &timeout)) {
                if (DmtxMessage* message = dmtxDecodeMatrixRegion(decode, region, DmtxUndefined)) {
                    texts.emplace_back(reinterpret_cast<const char*>(message->output), message->outputIdx);
                    dmtxMessageDestroy(&message);
                }
                dmtxRegionDestroy(&region);
            }
            dmtxDecodeDestroy(&decode);
        }
        if (dimage) dmtxImageDestroy(&dimage);
        return texts;
    }
};

}  // namespace

std::unique_ptr<Peer> MakeDmtxPeer() { return std::make_unique<DmtxPeer>(); }

}  // namespace symbench

#include "datamatrix/candidate_search.h"

#include "datamatrix/decoder_context.h"

namespace symdec::dm {
namespace {

constexpr int kMinimumSide = 36;

}  // namespace

void StartSearch(DmDecoder& d) { d.candidate = Candidate{}; }

int SearchPass(DmDecoder& d, int) {
    const WorkingImage& image = d.image;
    if ((image.height < 10 && image.width < 10) || image.height < kMinimumSide || image.width < kMinimumSide) return -1;
    d.current->info.count = d.recordCount;
    return d.recordCount;
}

int HalfResolutionSearch(DmDecoder& d, int) { return d.recordCount; }

}  // namespace symdec::dm

// Pre-processing option 2: band-wise binarisation of unevenly lit images with
// a clean-up of the binary image, applied in place to the working region.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qr/image_region.h"

namespace symdec::qr {

class BandBinariser {
public:
    // Null when the work record cannot be built.
    static std::unique_ptr<BandBinariser> Create(int maxRows, int maxColumns);

    void SetNormalPolarity(bool normal) { normalPolarity_ = normal; }
    // Binarises the working region, inverts it when normal polarity is not
    // wanted, and repaints the small dark blobs of a module grid as squares.
    void Run(const ImageRegion& region);

private:
    struct BandParameters {
        int swing;
        int mid;
        int lightLimit;
        int lowerClamp;
        int upperClamp;
    };
    struct DarkRun {
        int first;
        int last;
        int region;
    };
    struct Region {
        int parent;
        int firstRow, lastRow;
        int minColumn, maxColumn;
        int pixels;
        DarkRun firstRun, lastRun;
        int firstRunRow, lastRunRow;
    };
    struct Blob {
        double x, y;
        int link;           // nearest later blob, -1 none
        int64_t linkLength2;  // its squared distance
        bool removed;
    };
    struct Chain {
        int side;
        double angle;
        double initialAngle;
        int support;
        double deviation;
        bool absorbed;
    };

    explicit BandBinariser(int maxColumns);

    BandParameters Parameters(const ImageRegion& region, int firstRow, int lastRow) const;
    void BinariseRow(unsigned char* row, int columns, const BandParameters& band);
    void CollectBlobs(const ImageRegion& region);
    void LinkRow(int row, int columns, const unsigned char* pixels);
    int NewRegion(int row, const DarkRun& run);
    int Find(int region);
    void Unite(int a, int b);
    void Finish(const ImageRegion& region, int id);
    void LinkBlobs();
    void FindChains();
    bool ChooseChain(int& side, double& angle);
    void PaintSquares(const ImageRegion& region, int side, double angle);

    bool normalPolarity_ = true;
    // Tables sized by the most dark runs a row can hold, half the columns
    // rounded up, plus one.
    std::vector<DarkRun> previousRuns_, currentRuns_;
    std::vector<Region> regions_;
    std::vector<int> freeRegions_, liveRegions_, nextLive_;
    std::vector<uint8_t> alive_;
    std::vector<int> rowThresholds_;
    std::vector<Blob> blobs_;
    std::vector<int> cellStart_, cellBlobs_;  // blobs filed by position
    std::vector<Chain> chains_;
};

}  // namespace symdec::qr

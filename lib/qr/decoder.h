// The QR Code decoder context, its option sets, one decode over an image and
// the bookkeeping of results: the objects behind the exported C functions.
#pragma once

#include <memory>
#include <vector>

#include "qr/band_binarisation.h"
#include "qr/finder_patterns.h"
#include "qr/finder_triples.h"
#include "qr/outline.h"
#include "qr/sharpening.h"
#include "qr/workspace.h"
#include "symdec64.h"

namespace symdec::qr {

inline constexpr int kMaxResults = 10;
inline constexpr int kTextPoolUnits = 10001;

// The sanitised copy of an option record.
QrOptions SanitiseOptions(const QrOptions& options);

}  // namespace symdec::qr

struct QrOptionSet {
    QrOptions options{};
    QrImageInfo info{};
    std::vector<QrResult> results;  // maxSymbols copies handed out by GetQR_Info
    std::unique_ptr<symdec::qr::BandBinariser> binariser;  // with band binarisation only
    QrDecoder* decoder = nullptr;
    uint16_t emptyText = 0;  // the text of records handed out without one
};

struct QrDecoder {
    QrDecoder(int maxRows, int maxColumns, int lineCapacity);

    int maxRows;
    int maxColumns;
    std::unique_ptr<symdec::qr::QrWorkspace> workspace;
    symdec::qr::FinderLocator locator;
    symdec::qr::OutlineFitter fitter;
    symdec::qr::Sharpener sharpener;
    symdec::qr::FinderTable finders;
    symdec::qr::TripleSearch triples;
    std::vector<symdec::qr::FinderPattern> microCandidates;
    std::vector<symdec::qr::FinderTriple> quietZoneRejects;  // of the current pass
    std::vector<symdec::qr::PixelPoint> usedFinders;  // centres of the patterns of decoded symbols

    std::array<QrResult, symdec::qr::kMaxResults> results{};
    int count = 0;
    int status = 0;
    std::vector<uint16_t> textPool;
    int poolFill = 0;
    QrQualityBlock quality{};
    QrOptions options{};  // of the decode in progress
    double startMs = 0.0;

    std::vector<QrOptionSet*> registry;  // creation order
};

namespace symdec::qr {

// Null when memory runs out or a maximum exceeds 2^20 pixels; negative
// maxima count as 0.
QrDecoder* Connect(int maxRows, int maxColumns);
QrOptionSet* CreateOptions(QrDecoder* decoder, const QrOptions& options);
int Decode(QrOptionSet* set, int rows, int columns, unsigned char** rowPointers);
QrResult* ResultCopy(QrOptionSet* set, int index);
void DeleteOptions(QrOptionSet* set);
void Disconnect(QrDecoder* decoder);

}  // namespace symdec::qr

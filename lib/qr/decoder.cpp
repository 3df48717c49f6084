#include "qr/decoder.h"

#include <algorithm>
#include <new>

#include "common/platform_clock.h"
#include "qr/micro_location.h"
#include "qr/quality_grading.h"
#include "qr/sampling.h"

namespace symdec::qr {
namespace {

constexpr int kNothingLocated = 2;
constexpr int kMicroLocated = 0;
constexpr int kNotMicro = 2;
constexpr int kCorrectionFailed = 4;
constexpr int kGradingOn = 65535;
// Longest image side a context is built for; the per-line arrays and the
// candidate lists grow with it.
constexpr int kMaxLineCapacity = 1 << 20;

// Values outside 0..max, negative ones included (taken as unsigned), become 0.
int32_t UnsignedAtMost(int32_t value, int32_t max) { return static_cast<uint32_t>(value) > static_cast<uint32_t>(max) ? 0 : value; }

void InvertRegion(const ImageRegion& region) {
    // The width in a local: a pixel store could otherwise change it, which
    // would keep the loop from being vectorised.
    const int columns = region.columnCount;
    for (int row = 0; row < region.rowCount; ++row) {
        unsigned char* pixels = region.rows[row];
        for (int column = 0; column < columns; ++column) pixels[column] = static_cast<unsigned char>(255 - pixels[column]);
    }
}

// A mirrored QR Code symbol was decoded from the transpose of its sampled
// grid: re-express corners, mapping, samples and version block in the
// symbol's own orientation, as a Micro QR symbol already is.
void ToSymbolOrientation(QrWorkspace& ws) {
    std::swap(ws.corners[0], ws.corners[2]);
    MapOntoCorners(ws);
    Transpose(ws.samples, ws.size);
    if (ws.versionBlock != 0) ws.versionBlock = 3 - ws.versionBlock;
}

// One decode: the passes over the image and the results they leave.
class Search {
public:
    Search(QrDecoder& decoder, const ImageRegion& region, VariantRange variants)
        : d_(decoder), ws_(*decoder.workspace), region_(region), variants_(variants) {}

    void Run() {
        d_.count = 0;
        d_.poolFill = 0;
        d_.textPool[0] = 0;
        d_.results[0] = QrResult{};
        d_.results[0].text = d_.textPool.data();
        d_.results[0].correctedCount = kNoCorrection;
        const int firstPass = d_.options.polarity == 2 ? 2 : 1;
        const int lastPass = d_.options.polarity == 1 ? 1 : 2;
        for (int pass = firstPass; pass <= lastPass; ++pass) {
            if (pass == 2) InvertRegion(region_);
            if (RunPass(pass)) return;
        }
    }

private:
    // Returns true when the search is over.
    //
    // Two quick looks come first: every fourth row alone, then every fourth
    // row and column, each running the whole search on the patterns its
    // lines give. A look counts only when it ends the search (the most
    // symbols reported, or no room left for texts); otherwise everything it
    // stored is taken back, failures included. When neither ends it, the
    // pass runs in full over lines in all four directions. The rows alone
    // cost half the second look and, in an image of one clearly printed
    // symbol, mostly show all three of its patterns already.
    bool RunPass(int pass) {
        const Snapshot before = TakeSnapshot();
        recordFailures_ = false;
        for (ScanEffort look : {ScanEffort::kRows, ScanEffort::kQuick}) {
            if (RunStage(pass, look, look == ScanEffort::kQuick)) {
                recordFailures_ = true;
                return true;
            }
            Restore(before);
        }
        recordFailures_ = true;
        return RunStage(pass, ScanEffort::kFull, false);
    }

    // `rowsScanned`: the rows of this stage were scanned by the one before.
    bool RunStage(int pass, ScanEffort effort, bool rowsScanned) {
        ws_.textLength = 0;
        ws_.correctedCount = kNoCorrection;
        d_.finders.count = 0;
        d_.microCandidates.clear();
        const LocatorOptions locator{d_.options.maxSymbols, d_.options.relaxedGeometry != 0, effort, rowsScanned};
        if (d_.locator.Locate(region_, locator, d_.finders) != 0) return false;
        if (d_.options.symbolKinds != 1 && SearchQr(pass)) return true;
        return d_.options.symbolKinds != 0 && SearchMicro(pass);
    }

    // The results of the decode so far. Texts of earlier results lie below
    // poolFill and are never overwritten; only the records are kept, and the
    // empty text at poolFill that a failure record points to.
    struct Snapshot {
        std::array<QrResult, kMaxResults> results;
        int count;
        int status;
        int poolFill;
    };

    Snapshot TakeSnapshot() const { return {d_.results, d_.count, d_.status, d_.poolFill}; }

    void Restore(const Snapshot& s) {
        d_.results = s.results;
        d_.count = s.count;
        d_.status = s.status;
        d_.poolFill = s.poolFill;
        if (s.poolFill < kTextPoolUnits) d_.textPool[static_cast<size_t>(s.poolFill)] = 0;
    }

    bool SearchQr(int pass) {
        const bool relaxed = d_.options.relaxedGeometry != 0;
        FinderTriple triple;
        d_.triples.Restart();
        d_.quietZoneRejects.clear();
        d_.usedFinders.clear();
        while (d_.finders.count >= 3 && d_.triples.Next(d_.finders, relaxed, triple, d_.microCandidates) == 0) {
            if (!relaxed && CheckTriple(region_, triple) != 0) {
                d_.quietZoneRejects.push_back(triple);
                continue;
            }
            const Attempt attempt = TryTriple(triple, relaxed, pass, true);
            if (attempt == Attempt::kSearchOver) return true;
            if (attempt == Attempt::kFailed) continue;
            std::array<int, 3> used = triple.tableIndex;
            std::sort(used.rbegin(), used.rend());
            for (int index : used) d_.finders.RemoveAt(index);
            d_.triples.Restart();
        }
        return SecondChance(relaxed, pass);
    }

    // Triples that failed only the quiet-zone test are read once the strict
    // walk is through: photos often show print, edges or fingers closer to a
    // symbol than its quiet zone, and the error correction still guards what
    // is read. Triples that share a pattern with a decoded symbol are skipped,
    // and a failed second chance leaves no trace: the status stays what the
    // strict walk reached.
    bool SecondChance(bool relaxed, int pass) {
        for (const FinderTriple& triple : d_.quietZoneRejects) {
            if (UsesDecodedPattern(triple)) continue;
            if (TryTriple(triple, relaxed, pass, false) == Attempt::kSearchOver) return true;
        }
        return false;
    }

    enum class Attempt { kFailed, kStored, kSearchOver };

    // Decodes the symbol of a triple and stores it.
    Attempt TryTriple(const FinderTriple& triple, bool relaxed, int pass, bool recordFailure) {
        int code = DecodeFromTriple(region_, ws_, d_.fitter, triple, relaxed, variants_);
        if (code != 0) {
            if (recordFailure) RecordFailure(code, pass);
            // Print or clutter just beyond the quiet zone can pull a fitted
            // edge off the symbol: the triple is read once more with the
            // outline of relaxed geometry, whose outward points are walked
            // out of the dark. Only a decoded symbol counts from this retry.
            if (relaxed) return Attempt::kFailed;
            code = DecodeFromTriple(region_, ws_, d_.fitter, triple, true, variants_);
            if (code != 0) return Attempt::kFailed;
        }
        if (ws_.mirrored) ToSymbolOrientation(ws_);
        if (Store(pass)) return Attempt::kSearchOver;
        for (const FinderPattern* p : {&triple.first, &triple.corner, &triple.third}) {
            d_.usedFinders.push_back({p->column, p->row});
        }
        return Attempt::kStored;
    }

    bool UsesDecodedPattern(const FinderTriple& triple) const {
        for (const FinderPattern* p : {&triple.first, &triple.corner, &triple.third}) {
            for (const PixelPoint& used : d_.usedFinders) {
                if (used.column == p->column && used.row == p->row) return true;
            }
        }
        return false;
    }

    // Every pattern that formed no decoded QR Code symbol: the anchors that
    // formed no triple, then the patterns left in the table.
    bool SearchMicro(int pass) {
        std::vector<FinderPattern>& candidates = d_.microCandidates;
        candidates.insert(candidates.end(), d_.finders.entries.begin(), d_.finders.entries.begin() + d_.finders.count);
        for (const FinderPattern& finder : candidates) {
            for (int variant = variants_.first; variant <= variants_.last; ++variant) {
                ws_.textLength = 0;
                ws_.correctedCount = kNoCorrection;
                const int located = LocateMicro(region_, ws_, d_.fitter, finder, variant);
                if (located == kNotMicro) continue;
                int code = DecodeMicroModules(ws_);
                // Only a failed correction counts as an attempt at a Micro QR
                // symbol, and only one located the ordinary way: the fallback
                // tries orientations and sizes on a guess. A symbol located
                // the ordinary way that fails is located once more by the
                // fallback alone.
                if (code != 0 && located == kMicroLocated) {
                    if (code == kCorrectionFailed) RecordFailure(code, pass);
                    if (LocateMicroBySampling(region_, ws_, d_.fitter, finder, variant) == kNotMicro) continue;
                    code = DecodeMicroModules(ws_);
                }
                if (code == 0) {
                    if (Store(pass)) return true;
                    break;
                }
            }
        }
        return false;
    }

    void Fill(QrResult& r, int pass) const {
        // Top-right, top-left, bottom-left, bottom-right as (row, column).
        const PointF order[4] = {ws_.corners[2], ws_.corners[1], ws_.corners[0], ws_.corners[3]};
        for (int i = 0; i < 4; ++i) {
            r.corners[2 * i] = static_cast<float>(order[i].y);
            r.corners[2 * i + 1] = static_cast<float>(order[i].x);
        }
        r.correctedCount = ws_.correctedCount;
        r.size = ws_.size;
        r.version = ws_.version;
        r.ecLevel = ws_.levelLetter;
        r.mask = ws_.mask;
        r.micro = ws_.micro ? 1 : 0;
        r.polarity = pass;
        r.mirrored = ws_.mirrored ? 1 : 0;
    }

    // Stores the decoded symbol; returns true when the search is over (the
    // most symbols reported, or no room left for the text).
    bool Store(int pass) {
        // A failure record gives way to the first decoded symbol.
        const int stored = d_.status != 0 ? 0 : d_.count;
        if (stored >= d_.options.maxSymbols) return true;
        const int units = ws_.textLength + 1;  // with the closing 0
        const int first = d_.status != 0 ? 0 : d_.poolFill;
        if (units > kTextPoolUnits - first) return true;
        if (d_.status != 0) {
            d_.count = 0;
            d_.poolFill = 0;
        }
        d_.status = 0;
        QrResult& r = d_.results[static_cast<size_t>(d_.count)];
        r = QrResult{};
        Fill(r, pass);
        uint16_t* text = d_.textPool.data() + d_.poolFill;
        std::copy_n(ws_.text.begin(), ws_.textLength, text);
        text[ws_.textLength] = 0;
        // The identifier stays readable just before the text.
        r.text = text + kIdentifierUnits;
        r.length = ws_.textLength - kIdentifierUnits;
        d_.poolFill += units;
        if (d_.options.qualityGrading) {
            GradeSymbol(region_, ws_, d_.quality);
            r.quality = d_.quality;
        }
        ++d_.count;
        return d_.count >= d_.options.maxSymbols;
    }

    void RecordFailure(int code, int pass) {
        if (!recordFailures_ || d_.count != 0 || code <= d_.status) return;
        d_.status = code;
        QrResult& r = d_.results[0];
        r = QrResult{};
        Fill(r, pass);
        r.text = d_.textPool.data();
        d_.count = 1;
    }

    QrDecoder& d_;
    QrWorkspace& ws_;
    const ImageRegion& region_;
    VariantRange variants_;
    bool recordFailures_ = true;
};

bool RowsPresent(const ImageRegion& region) {
    if (region.rowCount == 0 || region.columnCount == 0) return true;
    if (region.rows == nullptr) return false;
    return std::none_of(region.rows, region.rows + region.rowCount, [](unsigned char* row) { return row == nullptr; });
}

}  // namespace

QrOptions SanitiseOptions(const QrOptions& in) {
    QrOptions o = in;
    o.maxSymbols = std::clamp(in.maxSymbols, 1, kMaxResults);
    if (in.polarity < 1 || in.polarity > 3) o.polarity = 1;
    if (in.mirror < 1 || in.mirror > 3) o.mirror = 3;
    o.reserved3 = 0;
    o.reserved5 = 0;
    o.timeLimitMs = in.timeLimitMs < 1 ? 0 : in.timeLimitMs;
    o.preprocess = UnsignedAtMost(in.preprocess, 2);
    o.symbolKinds = UnsignedAtMost(in.symbolKinds, 2);
    o.relaxedGeometry = UnsignedAtMost(in.relaxedGeometry, 1);
    o.qualityGrading = in.qualityGrading != 0 && o.preprocess != 2 ? kGradingOn : 0;
    return o;
}

QrDecoder* Connect(int maxRows, int maxColumns) {
    const int rows = std::max(maxRows, 0);
    const int columns = std::max(maxColumns, 0);
    if (std::max(rows, columns) > kMaxLineCapacity) return nullptr;
    try {
        return new QrDecoder(rows, columns, std::max(rows, columns));
    } catch (const std::exception&) {
        return nullptr;
    }
}

QrOptionSet* CreateOptions(QrDecoder* decoder, const QrOptions& options) {
    try {
        auto set = std::make_unique<QrOptionSet>();
        set->options = SanitiseOptions(options);
        set->results.resize(static_cast<size_t>(set->options.maxSymbols));
        set->decoder = decoder;
        if (decoder == nullptr) return set.release();
        if (set->options.preprocess == 2) set->binariser = BandBinariser::Create(decoder->maxRows, decoder->maxColumns);
        decoder->registry.push_back(set.get());
        return set.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

int Decode(QrOptionSet* set, int rows, int columns, unsigned char** rowPointers) {
    if (set == nullptr) return -1;
    if (set->decoder == nullptr) return 0;
    QrDecoder& d = *set->decoder;
    ImageRegion region{rowPointers, rows, columns, std::clamp(rows, 0, d.maxRows), std::clamp(columns, 0, d.maxColumns)};
    if (!RowsPresent(region)) return 0;

    if (set->options.preprocess == 2) {
        set->options.maxSymbols = 1;
        set->options.relaxedGeometry = 1;
        if (set->binariser) {
            set->binariser->SetNormalPolarity(set->options.polarity == 1);
            set->binariser->Run(region);
        }
    }
    set->info = QrImageInfo{0, 1, {0, 0, 0, 0}};
    d.options = set->options;
    d.status = 1;
    if (set->options.preprocess == 2) {
        d.options.preprocess = 0;
        d.options.polarity = 1;
    }
    d.quality = QrQualityBlock{};
    d.startMs = platform::ProcessClockMs();  // kept; no stage of this family consults it
    d.status = kNothingLocated;
    if (d.options.preprocess == 1) d.sharpener.Run(region);
    const VariantRange variants{d.options.mirror == 2 ? 1 : 0, d.options.mirror == 1 ? 0 : 1};
    Search(d, region, variants).Run();
    set->info.count = d.count;
    set->info.status = d.status;
    return 1;
}

QrResult* ResultCopy(QrOptionSet* set, int index) {
    if (set == nullptr) return nullptr;
    if (set->decoder != nullptr && index >= 0 && index < set->info.count &&
        index < static_cast<int>(set->results.size())) {
        QrResult& copy = set->results[static_cast<size_t>(index)];
        copy = set->decoder->results[static_cast<size_t>(index)];
        if (set->options.preprocess == 2 && set->options.polarity != 1) copy.polarity = 2;
        return &copy;
    }
    QrResult& first = set->results[0];
    first = set->decoder != nullptr ? set->decoder->results[0] : QrResult{};
    first.length = 0;
    first.text = &set->emptyText;
    return &first;
}

void DeleteOptions(QrOptionSet* set) {
    if (set == nullptr) return;
    if (set->decoder != nullptr) std::erase(set->decoder->registry, set);
    delete set;
}

void Disconnect(QrDecoder* decoder) {
    if (decoder == nullptr) return;
    while (!decoder->registry.empty()) DeleteOptions(decoder->registry.back());
    delete decoder;
}

}  // namespace symdec::qr

QrDecoder::QrDecoder(int maxRowsIn, int maxColumnsIn, int lineCapacity)
    : maxRows(maxRowsIn),
      maxColumns(maxColumnsIn),
      workspace(std::make_unique<symdec::qr::QrWorkspace>()),
      locator(lineCapacity),
      fitter(lineCapacity),
      textPool(symdec::qr::kTextPoolUnits) {
    microCandidates.reserve(symdec::qr::kMaxFinderTable);
}

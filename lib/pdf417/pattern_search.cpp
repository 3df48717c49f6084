#include "pdf417/pattern_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pdf417/candidates.h"
#include "pdf417/column_fitting.h"
#include "pdf417/status.h"

namespace symdec::pdf417 {
namespace {

constexpr int kMinimumLineLength = 18;
constexpr int kMinimumFirstExtent = 5;  // lines the longest column must span
constexpr int kMinimumKeptExtent = 4;   // lines every kept column must span
constexpr int kFittedStopColumns = 3;

// Start and stop patterns at every bar of a line's edge positions
// (ForwardEdges or MirroredEdges).
template <class Positions>
void MatchPatterns(const Positions& at, int count, int line, DecoderState::PassHits& hits) {
    // Bounds that every match of either pattern meets: the first pair's
    // size and its sum against W, and the quiet zone's width.
    constexpr int kShortestFirstPair = std::min(kStartTemplate.pairs[0], kStopTemplate.pairs[0]);
    constexpr int kLongestFirstPair = std::max(kStartTemplate.pairs[0], kStopTemplate.pairs[0]);
    constexpr int kNarrowestQuiet = std::min(kStartTemplate.quietFactor, kStopTemplate.quietFactor);
    for (int i = 0; i + 8 < count; i += 2) {
        // Noisy lines offer many bars; most fail these tests for both
        // patterns, which MatchPatternAt would then make twice. Which of
        // the first-pair tests a bar fails is unpredictable: they are
        // combined without branches.
        const int e0 = at[i];
        const int firstPair = at[i + 2] - e0;
        const int w = at[i + 8] - e0;
        const bool plausible = (2 * firstPair + 1 > 2 * kShortestFirstPair) &
                               (34 * firstPair >= (2 * kShortestFirstPair - 3) * w) &
                               (34 * firstPair <= (2 * kLongestFirstPair + 3) * w);
        if (!plausible) continue;
        const int quiet = e0 - (i >= 1 ? at[i - 1] : 0);
        if (170 * quiet < 9 * kNarrowestQuiet * w) continue;
        const float position = static_cast<float>(e0 - kProfileMargin);
        if (MatchPatternAt(at, count, i, kStartTemplate)) hits.start.Push({line, position, static_cast<float>(w)});
        if (MatchPatternAt(at, count, i, kStopTemplate)) hits.stop.Push({line, position, static_cast<float>(w)});
    }
}

// The profile of a scan line into `profile`, its samples noted for
// grading; returns its length.
int ScanProfile(DecoderState& state, const PassView& view, int line, int* profile) {
    const int length = ExtractProfile(view, line, state.entry.smoothing, profile, state.scratch.get(), &state.strip);
    if (state.options.grading) {
        for (int i = kProfileMargin; i < length - kProfileMargin; ++i) state.grading.NoteScanSample(profile[i]);
    }
    return length;
}

// Appends the start and stop hits of a line's edges; with `reversedToo` also
// those of the line read backwards (its edges mirrored in place), for the
// reversed pass.
void MatchLine(DecoderState& state, Edge* edges, int count, const EdgeEnds& ends, int length, int line,
               bool reversedToo) {
    MatchPatterns(ForwardEdges(edges), count, line, state.hits[0]);
    if (reversedToo && count > 0) {
        const MirroredEdges mirrored(edges, count, ends, length);
        MatchPatterns(mirrored, mirrored.count(), line, state.hits[1]);
    }
}

// Whether the entry in progress finds its edges from the shared extremes.
bool SharesExtremes(const DecoderState& state) {
    return state.shared.swing > 0 && state.entry.smoothing == state.shared.smoothing &&
           state.entry.swing >= state.shared.swing;
}

// A line's extremes at the shared swing: the kept ones, or found in `found`
// and kept.
const Edge* SharedExtremes(DecoderState& state, const PassView& view, int line, const int* profile, int length,
                           Edge* found, ExtremeRun& run) {
    if (const Edge* kept = state.kept.Find(view.pass(), line, run)) return kept;
    run = FindExtremes(profile, length, state.shared.swing, found);
    state.kept.Keep(view.pass(), line, run, found);
    return found;
}

// Scans one line and appends its hits.
void ScanPdfLine(DecoderState& state, const PassView& view, int line, bool reversedToo) {
    if (view.LineLength() < kMinimumLineLength) return;
    int* profile = state.profile.get();
    const int length = ScanProfile(state, view, line, profile);
    Edge* edges = state.edges.get();
    EdgeEnds ends;
    int count = 0;
    if (SharesExtremes(state)) {
        ExtremeRun run;
        const Edge* extremes = SharedExtremes(state, view, line, profile, length, state.extremes.get(), run);
        count = EdgesFromExtremes(profile, extremes, run, state.entry.swing, edges, &ends);
    } else {
        count = FindEdges(profile, length, state.entry.swing, edges, &ends);
    }
    MatchLine(state, edges, count, ends, length, line, reversedToo);
}

// The edges of two lines from the shared extremes; those not kept yet are
// found side by side.
void EdgesOfTwoFromShared(DecoderState& state, const PassView& view, const int lines[2], const int* const profiles[2],
                          int length, Edge* const edges[2], EdgeEnds ends[2], int counts[2]) {
    ExtremeRun runs[2];
    const Edge* extremes[2];
    Edge* const found[2] = {state.extremes.get(), state.extremes.get() + state.lineBufferLength};
    for (int k = 0; k < 2; ++k) extremes[k] = state.kept.Find(view.pass(), lines[k], runs[k]);
    if (extremes[0] == nullptr && extremes[1] == nullptr) {
        FindExtremesOfTwo(profiles, length, state.shared.swing, found, runs);
        for (int k = 0; k < 2; ++k) {
            state.kept.Keep(view.pass(), lines[k], runs[k], found[k]);
            extremes[k] = found[k];
        }
    }
    for (int k = 0; k < 2; ++k) {
        if (extremes[k] == nullptr) {
            extremes[k] = SharedExtremes(state, view, lines[k], profiles[k], length, found[k], runs[k]);
        }
    }
    EdgesFromExtremesOfTwo(profiles, extremes, runs, state.entry.swing, edges, ends, counts);
}

// Scans two lines, their edges found side by side, and appends the hits of
// the first line, then those of the second.
void ScanPdfLines(DecoderState& state, const PassView& view, const int lines[2], bool reversedToo) {
    if (view.LineLength() < kMinimumLineLength) return;
    const int stride = state.lineBufferLength;
    const int* profiles[2];
    Edge* edges[2];
    int length = 0;
    for (int k = 0; k < 2; ++k) {
        int* profile = state.profile.get() + k * stride;
        length = ScanProfile(state, view, lines[k], profile);
        profiles[k] = profile;
        edges[k] = state.edges.get() + k * stride;
    }
    EdgeEnds ends[2];
    int counts[2];
    if (SharesExtremes(state)) {
        EdgesOfTwoFromShared(state, view, lines, profiles, length, edges, ends, counts);
    } else {
        FindEdgesOfTwo(profiles, length, state.entry.swing, edges, ends, counts);
    }
    for (int k = 0; k < 2; ++k) MatchLine(state, edges[k], counts[k], ends[k], length, lines[k], reversedToo);
}

// Scans every line-step-th line from the middle outwards; false on time-out.
// The columns of a transposed pass are read a strip of lines at a time.
bool ScanPass(DecoderState& state, const PassView& view, bool reversedToo) {
    for (auto& hits : state.hits) {
        hits.start.Clear();
        hits.stop.Clear();
    }
    const int step = std::max(state.options.lineStep, 1);
    const int middle = view.LineCount() / 2;
    auto nextLine = [&](int line) {
        if (line >= middle) return line + step < view.LineCount() ? line + step : middle - step;
        return line - step;
    };
    const bool neighbours = state.entry.smoothing >= 3;
    // A strip holds a batch of lines, and their neighbours when the profile
    // needs them.
    const int batchLines = neighbours ? ColumnStrip::kMaxColumns / 3 : ColumnStrip::kMaxColumns;
    for (int line = middle; line >= 0;) {
        int batch[ColumnStrip::kMaxColumns];
        int count = 0;
        for (int next = line; next >= 0 && count < batchLines; next = nextLine(next)) batch[count++] = next;
        if (view.pass().transposed) {
            int columns[ColumnStrip::kMaxColumns];
            int loaded = 0;
            for (int i = 0; i < count; ++i) {
                for (int d = neighbours ? -1 : 0; d <= (neighbours ? 1 : 0); ++d) {
                    if (std::find(columns, columns + loaded, batch[i] + d) == columns + loaded) {
                        columns[loaded++] = batch[i] + d;
                    }
                }
            }
            state.strip.Load(state.raster, columns, loaded, -kProfileMargin - 1,
                             view.LineLength() + 2 * kProfileMargin + 2);
        }
        // Lines two at a time; the timer is still asked before each.
        for (int i = 0; i < count; i += 2) {
            if (state.timer.Expired()) return false;
            if (i + 1 == count) {
                ScanPdfLine(state, view, batch[i], reversedToo);
                break;
            }
            if (state.timer.Expired()) return false;
            ScanPdfLines(state, view, batch + i, reversedToo);
        }
        line = nextLine(batch[count - 1]);
    }
    return true;
}

template <int N>
void SortByLine(BoundedList<Hit, N>& hits) {
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.line < b.line; });
}

// Lines next to lined-up hits of a pass that the regular scan skipped,
// scanned until this many have been read.
constexpr int kMaxDenserLines = 64;

// Appends to `lines` the lines of hits that have a hit on the next scanned
// line close by: a column the scan saw on too few lines to keep.
template <int N>
int LinedUpHitLines(BoundedList<Hit, N>& hits, int step, int reach, int* lines, int count) {
    SortByLine(hits);
    for (int i = 0; i < hits.size(); ++i) {
        for (int j = i + 1; j < hits.size() && hits[j].line <= hits[i].line + step; ++j) {
            if (hits[j].line == hits[i].line + step && std::abs(hits[j].position - hits[i].position) + 1 < reach) {
                lines[count++] = hits[i].line;
                lines[count++] = hits[j].line;
                break;
            }
        }
    }
    return count;
}

// The scan of a pass reads every line-step-th line only, so a low symbol
// tilted a little offers its start and stop patterns to a few lines: too
// few for columns. Where the scan leaves room, a pass that gathered no start
// column, but saw start patterns lined up on neighbouring lines, reads the
// lines it skipped within a step of the lined-up start and stop hits.
// Returns false on time-out, and (having read nothing) when no start
// patterns lined up.
bool ScanNearLinedUpHits(DecoderState& state, const PassView& view, bool reversedToo) {
    const int step = std::max(state.options.lineStep, 1);
    int lines[8 * kMaxHitsPerPass];
    int count = 0;
    for (int d = 0; d < (reversedToo ? 2 : 1); ++d) {
        count = LinedUpHitLines(state.hits[d].start, step, state.scanParameter, lines, count);
    }
    if (count == 0) return false;
    for (int d = 0; d < (reversedToo ? 2 : 1); ++d) {
        count = LinedUpHitLines(state.hits[d].stop, step, state.scanParameter, lines, count);
    }
    std::sort(lines, lines + count);
    const int middle = view.LineCount() / 2;
    int next = 0;  // the first line not yet considered
    int scanned = 0;
    for (int i = 0; i < count && scanned < kMaxDenserLines; ++i) {
        const int last = std::min(lines[i] + step - 1, view.LineCount() - 1);
        for (int line = std::max(lines[i] - step + 1, next); line <= last && scanned < kMaxDenserLines; ++line) {
            if ((line - middle) % step == 0) continue;  // read by the regular scan
            if (state.timer.Expired()) return false;
            ScanPdfLine(state, view, line, reversedToo);
            ++scanned;
        }
        next = std::max(next, last + 1);
    }
    return true;
}

template <int N>
void SortByExtent(BoundedList<Column, N>& columns) {
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column& a, const Column& b) { return a.Extent() > b.Extent(); });
}

// Gathered columns of one kind, longest first; only the longest when one
// result is wanted; none when even the longest spans fewer than
// `minimumExtent` lines.
template <int N, int M>
void ColumnsOf(DecoderState& state, BoundedList<Hit, N>& hits, int minimumExtent, BoundedList<Column, M>& columns) {
    SortByLine(hits);
    GatherColumns(hits, state.scanParameter, columns);
    SortByExtent(columns);
    if (state.options.maxResults == 1) columns.Truncate(1);
    if (!columns.empty() && columns[0].Extent() < minimumExtent) columns.Clear();
}

// Keeps the columns that span enough lines, longest first, for pairing.
template <int N>
void Collect(BoundedList<Column, N>& columns, PassOrientation pass, BoundedList<CollectedColumn, kMaxColumns>& out) {
    SortByExtent(columns);
    int kept = 0;
    while (kept < columns.size() && columns[kept].Extent() >= kMinimumKeptExtent) ++kept;
    for (int i = 0; i < kept; ++i) out.Push({columns[i], pass, -1});
}

// The columns of one pass, fitted and collected; false on time-out.
bool ColumnsOfPass(DecoderState& state, const PassView& view, DecoderState::PassHits& hits, int minimumExtent) {
    state.startColumns.Clear();
    state.stopColumns.Clear();
    if (hits.start.size() >= 3 && hits.stop.size() >= 3) {
        ColumnsOf(state, hits.start, minimumExtent, state.startColumns);
        ColumnsOf(state, hits.stop, minimumExtent, state.stopColumns);
    } else if (state.options.oneSidedSearch && hits.stop.size() < 3 && hits.start.size() > 4) {
        // Start patterns alone (a compact symbol); one or two stop hits are
        // chance matches in data, as common as none.
        ColumnsOf(state, hits.start, minimumExtent, state.startColumns);
    }
    for (Column& column : state.startColumns) {
        if (!FitColumn(view, column, PatternKind::kStart, state.entry.swing, state.timer)) return false;
    }
    for (int i = 0; i < state.stopColumns.size() && i < kFittedStopColumns; ++i) {
        if (!FitColumn(view, state.stopColumns[i], PatternKind::kStop, state.entry.swing, state.timer)) return false;
    }
    Collect(state.startColumns, view.pass(), state.collectedStart);
    Collect(state.stopColumns, view.pass(), state.collectedStop);
    return true;
}

// The columns of a pass and, when `paired`, of its reversed partner, whose
// hits the same lines gave; false on time-out.
bool ColumnsOfPasses(DecoderState& state, const PassOrientation* passes, bool paired, int minimumExtent) {
    for (int d = 0; d < (paired ? 2 : 1); ++d) {
        if (!ColumnsOfPass(state, PassView(state.raster, passes[d]), state.hits[d], minimumExtent)) return false;
    }
    return true;
}

// The columns of a scanned pass (and of its reversed partner); when the
// pass gave no start column, once more after reading the lines next to its
// lined-up hits. False on time-out.
bool ColumnsOfScannedLines(DecoderState& state, const PassOrientation* passes, bool paired) {
    const int startMark = state.collectedStart.size(), stopMark = state.collectedStop.size();
    if (!ColumnsOfPasses(state, passes, paired, kMinimumFirstExtent)) return false;
    if (state.collectedStart.size() > startMark || state.options.lineStep <= 1) return true;
    if (!ScanNearLinedUpHits(state, PassView(state.raster, passes[0]), paired)) return !state.timer.stopped();
    state.collectedStart.Truncate(startMark);
    state.collectedStop.Truncate(stopMark);
    // Columns that only the extra lines make long enough must span two line
    // steps: a pattern crossed by fewer lines stays out of reach of the line
    // step, as in the regular scan.
    const int minimumExtent = std::max(kMinimumFirstExtent, 2 * state.options.lineStep);
    return ColumnsOfPasses(state, passes, paired, minimumExtent);
}

}  // namespace

int SelectedPasses(int orientationPasses, PassOrientation passes[4]) {
    const PassOrientation all[4] = {{false, false}, {false, true}, {true, false}, {true, true}};
    int first = 0, count = 4;
    if (orientationPasses == 0) count = 1;
    else if (orientationPasses == 1) count = 2;
    else if (orientationPasses == 3) first = 2, count = 2;
    for (int i = 0; i < count; ++i) passes[i] = all[first + i];
    return count;
}

template <int N, int M>
void GatherColumns(const BoundedList<Hit, N>& hits, int scanParameter, BoundedList<Column, M>& columns) {
    columns.Clear();
    if (hits.size() < 5) return;
    bool used[N] = {};
    for (int i = 0; i < hits.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        const Hit& first = hits[i];
        const int firstPosition = static_cast<int>(std::lround(first.position));
        const Point end{static_cast<float>(first.line), first.position};
        Column column{end, end, first.width, 1};
        Hit last = first;
        for (int j = i + 1; j < hits.size(); ++j) {
            if (used[j]) continue;
            const Hit& g = hits[j];
            if (g.line == first.line) continue;
            const int lineGap = std::abs(g.line - last.line);
            if (lineGap + 1 >= scanParameter) break;  // hits are sorted by line
            const int position = static_cast<int>(std::lround(g.position));
            const int lastPosition = static_cast<int>(std::lround(last.position));
            if (std::abs(position - lastPosition) + 1 >= scanParameter) continue;
            const int expected = (position - firstPosition) * (g.line - last.line) / (g.line - first.line);
            if (std::abs((position - lastPosition) - expected) > lineGap + 1) continue;
            last = g;
            column.last = {static_cast<float>(g.line), g.position};
            column.weight += g.width;
            ++column.hitCount;
            used[j] = true;
        }
        if (column.hitCount >= 2) columns.Push(column);
    }
}

template void GatherColumns(const BoundedList<Hit, kMaxHitsPerPass>&, int, BoundedList<Column, kMaxColumns>&);

int SearchStrategy(DecoderState& state, StrategyEntry entry) {
    state.entry = entry;
    state.collectedStart.Clear();
    state.collectedStop.Clear();
    PassOrientation passes[4];
    const int passCount = SelectedPasses(state.options.orientationPasses, passes);
    for (int p = 0; p < passCount; ++p) {
        // A pass and its reversed partner read the same lines: their hits
        // come from one profile, read forwards and backwards.
        const bool paired = !passes[p].reversed && p + 1 < passCount && passes[p + 1].reversed &&
                            passes[p + 1].transposed == passes[p].transposed;
        const PassView view(state.raster, passes[p]);
        state.scanParameter = std::max(2 * state.options.lineStep, 4);
        if (!ScanPass(state, view, paired) || !ColumnsOfScannedLines(state, passes + p, paired)) return kNotFound;
        if (paired) ++p;
    }
    return BuildCandidates(state);
}

}  // namespace symdec::pdf417

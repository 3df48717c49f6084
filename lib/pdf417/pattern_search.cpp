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

void MatchPatterns(const Edge* edges, int count, int line, DecoderState::PassHits& hits) {
    for (const PatternTemplate* pattern : {&kStartTemplate, &kStopTemplate}) {
        auto& list = pattern == &kStartTemplate ? hits.start : hits.stop;
        int from = 0;
        int width = 0;
        for (int i = MatchPattern(edges, count, *pattern, from, width); i >= 0;
             i = MatchPattern(edges, count, *pattern, from, width)) {
            list.Push({line, static_cast<float>(edges[i].position - kProfileMargin), static_cast<float>(width)});
        }
    }
}

// Scans one line and appends its start and stop hits; with `reversedToo`
// also those of the same line read backwards, for the reversed pass.
void ScanPdfLine(DecoderState& state, const PassView& view, int line, bool reversedToo) {
    if (view.LineLength() < kMinimumLineLength) return;
    int* profile = state.profile.get();
    const int length = ExtractProfile(view, line, state.entry.smoothing, profile, state.scratch.get());
    if (state.options.grading) {
        for (int i = kProfileMargin; i < length - kProfileMargin; ++i) state.grading.NoteScanSample(profile[i]);
    }
    Edge* edges = state.edges.get();
    EdgeEnds ends;
    const int count = FindEdges(profile, length, state.entry.swing, edges, &ends);
    MatchPatterns(edges, count, line, state.hits[0]);
    if (reversedToo && count > 0) {
        Edge* mirrored = edges + count;
        MatchPatterns(mirrored, MirrorEdges(edges, count, ends, length, mirrored), line, state.hits[1]);
    }
}

// Scans every line-step-th line from the middle outwards; false on time-out.
bool ScanPass(DecoderState& state, const PassView& view, bool reversedToo) {
    for (auto& hits : state.hits) {
        hits.start.Clear();
        hits.stop.Clear();
    }
    const int step = std::max(state.options.lineStep, 1);
    const int middle = view.LineCount() / 2;
    for (int line = middle; line < view.LineCount(); line += step) {
        if (state.timer.Expired()) return false;
        ScanPdfLine(state, view, line, reversedToo);
    }
    for (int line = middle - step; line >= 0; line -= step) {
        if (state.timer.Expired()) return false;
        ScanPdfLine(state, view, line, reversedToo);
    }
    return true;
}

template <int N>
void SortByLine(BoundedList<Hit, N>& hits) {
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.line < b.line; });
}

template <int N>
void SortByExtent(BoundedList<Column, N>& columns) {
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column& a, const Column& b) { return a.Extent() > b.Extent(); });
}

// Gathered columns of one kind, longest first; only the longest when one
// result is wanted; none when even the longest is too short.
template <int N, int M>
void ColumnsOf(DecoderState& state, BoundedList<Hit, N>& hits, BoundedList<Column, M>& columns) {
    SortByLine(hits);
    GatherColumns(hits, state.scanParameter, columns);
    SortByExtent(columns);
    if (state.options.maxResults == 1) columns.Truncate(1);
    if (!columns.empty() && columns[0].Extent() < kMinimumFirstExtent) columns.Clear();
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
bool ColumnsOfPass(DecoderState& state, const PassView& view, DecoderState::PassHits& hits) {
    state.startColumns.Clear();
    state.stopColumns.Clear();
    if (hits.start.size() >= 3 && hits.stop.size() >= 3) {
        ColumnsOf(state, hits.start, state.startColumns);
        ColumnsOf(state, hits.stop, state.stopColumns);
    } else if (state.options.oneSidedSearch && hits.stop.size() < 3 && hits.start.size() > 4) {
        ColumnsOf(state, hits.start, state.startColumns);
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
        Column column{{static_cast<float>(first.line), first.position}, {static_cast<float>(first.line), first.position},
                      false, false, first.width, 1};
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
        if (!ScanPass(state, view, paired) || !ColumnsOfPass(state, view, state.hits[0])) return kNotFound;
        if (paired) {
            const PassView reversedView(state.raster, passes[++p]);
            if (!ColumnsOfPass(state, reversedView, state.hits[1])) return kNotFound;
        }
    }
    return BuildCandidates(state);
}

}  // namespace symdec::pdf417

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "qr/candidate_index.h"

namespace {

using symdec::qr::CandidateIndex;

struct Point {
    int row;
    int column;
};

std::pair<int, int> CentreOf(const Point& p) { return {p.row, p.column}; }

// What the index must reproduce: the search of the whole list from its end.
template <class Match>
int LatestByScan(int count, Match match) {
    for (int i = count - 1; i >= 0; --i) {
        if (match(i)) return i;
    }
    return -1;
}

// Three candidates around a cell corner all match; the most recent wins, and
// once it moves away the one before it does.
TEST(QrCandidateIndex, MostRecentOfSeveralMatchesAcrossCells) {
    std::vector<Point> points = {{31, 31}, {32, 33}, {30, 34}, {200, 200}};
    CandidateIndex index;
    index.Reset(256, 256, 16);
    index.Rebuild(points, CentreOf);
    const int reach = 4;
    auto near = [&](int i) {
        const Point& p = points[static_cast<size_t>(i)];
        return std::abs(p.row - 32) <= reach && std::abs(p.column - 32) <= reach;
    };
    EXPECT_EQ(index.Latest(32, 32, reach, near), 2);
    points[2] = {100, 10};
    index.Move(2, 100, 10);
    EXPECT_EQ(index.Latest(32, 32, reach, near), 1);
    EXPECT_EQ(index.Latest(32, 32, reach, [&](int i) { return near(i) && i != 1; }), 0);
    EXPECT_EQ(index.Latest(150, 150, reach, [](int) { return false; }), -1);
}

// Candidates inserted, moved and filed afresh at pseudo-random places,
// queried with narrow and wide reaches (the latter fall back to the list),
// some of the nearby ones refused by the match: always the scan's answer.
TEST(QrCandidateIndex, AgreesWithTheScanOfTheWholeList) {
    const int rows = 150, columns = 230;
    unsigned seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
    };
    std::vector<Point> points;
    CandidateIndex index;
    index.Reset(rows, columns, 400);
    for (int step = 0; step < 2000; ++step) {
        const int action = next(10);
        if (action < 3 && points.size() < 400) {
            points.push_back({next(rows), next(columns)});
            index.Insert(static_cast<int>(points.size()) - 1, points.back().row, points.back().column);
        } else if (action < 6 && !points.empty()) {
            const int i = next(static_cast<int>(points.size()));
            Point& p = points[static_cast<size_t>(i)];
            p = {std::clamp(p.row + next(21) - 10, 0, rows - 1), std::clamp(p.column + next(21) - 10, 0, columns - 1)};
            index.Move(i, p.row, p.column);
        } else if (action == 6 && points.size() > 8) {
            points.erase(points.begin() + next(static_cast<int>(points.size())));
            index.Rebuild(points, CentreOf);
        } else {
            const Point q{next(rows), next(columns)};
            const int reach = next(10) == 0 ? 40 + next(100) : next(20);
            const int refused = next(7) + 2;
            auto match = [&](int i) {
                const Point& p = points[static_cast<size_t>(i)];
                return std::abs(p.row - q.row) <= reach && std::abs(p.column - q.column) <= reach && i % refused != 0;
            };
            ASSERT_EQ(index.Latest(q.row, q.column, reach, match), LatestByScan(static_cast<int>(points.size()), match))
                << "step " << step;
        }
    }
}

}  // namespace

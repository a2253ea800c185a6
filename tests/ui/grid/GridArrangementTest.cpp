// The placing of icon-grid cells: pages, columns, the extra position of
// an odd column, cell sizes, the drag range and the icon size.
#include "ui/grid/GridArrangement.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(GridArrangementTest, FiveCellsAtFourPerPageMakeTwoPagesOfTwoByTwo) {
    const Rect bounds{0, 0, 239, 199};
    const GridArrangement a = GridArrangement::arrange(5, 4, false, bounds, 3);
    EXPECT_EQ(a.rows, 2);
    EXPECT_EQ(a.columns, 2);
    EXPECT_EQ(a.pages, 2);
    EXPECT_EQ(a.positions, 6);
    EXPECT_EQ(a.cellWidth, (240 - 9) / 2);
    EXPECT_EQ(a.cellHeight, (200 - 9) / 2);
    ASSERT_EQ(a.places.size(), 5u);
    // Column by column; the fifth cell opens the third column.
    EXPECT_EQ(a.places[1].row, 1);
    EXPECT_EQ(a.places[4].column, 2);
    EXPECT_EQ(a.places[4].row, 0);
    EXPECT_EQ(a.places[4].rect.left, 3 + 2 * (a.cellWidth + 3));
    EXPECT_EQ(a.places[0].rect.bottom - a.places[0].rect.top, a.cellHeight);  // one pixel taller
    EXPECT_EQ(a.content.right, 3 + 3 * a.cellWidth + 2 * 3 - 1);
    const int half = std::min(a.cellWidth, a.cellHeight) / 2;
    EXPECT_EQ(a.maxLeft, half);
    EXPECT_EQ(a.minLeft, 239 - a.content.right - half);
}

TEST(GridArrangementTest, ArrangementsByCountOrientationAndPageSize) {
    struct Case {
        int n, perPage;
        bool landscape;
        int columns, rows, pages, positions;
    };
    for (const Case& c : {Case{3, 6, false, 2, 2, 1, 4}, Case{1, 4, false, 2, 1, 1, 1}, Case{9, 6, false, 2, 3, 2, 9},
                          Case{5, 8, true, 3, 2, 1, 6}, Case{12, 6, true, 3, 2, 2, 12},
                          // A page size below two would divide by zero.
                          Case{4, 1, false, 2, 1, 2, 4}, Case{4, 0, false, 2, 1, 2, 4},
                          // More cells than any fixed table held.
                          Case{40, 6, false, 2, 3, 7, 41}}) {
        const GridArrangement a = GridArrangement::arrange(c.n, c.perPage, c.landscape, {0, 0, 319, 239}, 3);
        EXPECT_EQ(a.columns, c.columns) << c.n << "/" << c.perPage;
        EXPECT_EQ(a.rows, c.rows) << c.n << "/" << c.perPage;
        EXPECT_EQ(a.pages, c.pages) << c.n << "/" << c.perPage;
        EXPECT_EQ(a.positions, c.positions) << c.n << "/" << c.perPage;
        EXPECT_EQ(int(a.places.size()), c.n);
    }
    EXPECT_EQ(GridArrangement::arrange(0, 4, false, {0, 0, 99, 99}, 3).places.size(), 0u);
}

TEST(GridArrangementTest, IconSizeIsTheFirstThatFitsButStopsShortOf128) {
    const std::vector<uint16_t> sizes{24, 32, 48, 64, 96, 128};
    struct Case {
        int target, size;
    };
    for (const Case& c :
         {Case{20, 24}, Case{60, 64}, Case{90, 96}, Case{100, 96}, Case{128, 96}, Case{200, 128}, Case{0, 0}}) {
        EXPECT_EQ(GridArrangement::iconSize(sizes, c.target), c.size) << c.target;
    }
    EXPECT_EQ(GridArrangement::iconSize({128}, 100), 128);
    EXPECT_EQ(GridArrangement::iconSize({}, 100), 0);
}

}  // namespace
}  // namespace korvel

// How a paged icon grid places its cells: columns of `rows` cells filled
// top to bottom, pages of `perPage` cells side by side, cell sizes from
// the grid's rectangle, the range a drag may move the content in, and
// the icon size that fits a cell. Sized from the cell count, so a
// configured list of any length gets a place for every cell.
#pragma once

#include "ui/Rect.h"

#include <cstdint>
#include <vector>

namespace korvel {

struct GridArrangement {
    // The smallest page: the portrait arrangement divides by perPage / 2.
    static constexpr int kMinPerPage = 2;

    struct Place {
        Rect rect;  // relative to the content's top-left corner
        int column = 0;
        int row = 0;
    };

    // Arranges n cells in bounds; perPage below kMinPerPage counts as
    // kMinPerPage.
    static GridArrangement arrange(int n, int perPage, bool landscape, const Rect& bounds, int gap);
    // The icon size for a cell height from a list of sizes: the first not
    // smaller than the target, but the one before when that is 128 or
    // more; the last when none reaches it; 0 for an empty list or target.
    static int iconSize(const std::vector<uint16_t>& sizes, int target);

    int cellCount = 0;
    int perPage = kMinPerPage;
    int columns = 0;
    int rows = 0;
    int pages = 0;
    int positions = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    Rect content;
    int maxLeft = 0;
    int minLeft = 0;
    std::vector<Place> places;
};

}  // namespace korvel

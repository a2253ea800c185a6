/*
 * Computes the geometry of a paged grid in one pass, without drawing. arrange first picks columns
 * and rows for a page, then sizes the cells to fill the bounds, and finally walks the cells column
 * by column, with x running on across page borders.
 */
#include "ui/grid/GridArrangement.h"

#include <algorithm>

namespace korvel {
namespace {

int halvesUp(int n) {
    return (n + 1) / 2;
}

}  // namespace

GridArrangement GridArrangement::arrange(int n, int perPage, bool landscape, const Rect& b, int gap) {
    GridArrangement a;
    a.cellCount = std::max(n, 0);
    // At least 2 per page keeps p / 2 at 1 or more, so the divisions by rows and columns below
    // never see zero.
    a.perPage = std::max(perPage, kMinPerPage);
    const int p = a.perPage;
    if (a.cellCount == 0) return a;
    if (landscape) {
        a.columns = std::min(halvesUp(a.cellCount), p / 2);
        a.rows = 2;
    } else if (a.cellCount < p) {
        a.rows = halvesUp(a.cellCount);
        a.columns = 2;
    } else {
        // For 8 cells and 6 per page this gives 3 rows and 2 columns, then 2 pages and, as 8 is no
        // multiple of 3, 9 positions.
        a.rows = p / 2;
        a.columns = (p + a.rows - 1) / a.rows;
    }
    a.pages = (a.cellCount - 1) / p + 1;
    a.positions = a.cellCount + (a.cellCount % a.rows != 0 ? 1 : 0);

    const int w = b.right - b.left + 1;
    const int h = b.bottom - b.top + 1;
    a.cellWidth = a.columns < 2 ? (w - 2 * gap) / 2 : (w - (a.columns + 1) * gap) / a.columns;
    a.cellHeight = a.rows < 2 ? h - gap : (h - (a.rows + 1) * gap) / a.rows;

    a.places.reserve(size_t(a.cellCount));
    int x = b.left + gap;
    int y = b.top + gap;
    int column = 0;
    int row = 0;
    int lastRight = x + a.cellWidth - 1;
    for (int k = 0; k < a.positions; ++k) {
        // One pixel taller than the cell height: neighbouring rows share
        // their border line.
        const Rect r{x, y, x + a.cellWidth - 1, y + a.cellHeight};
        lastRight = r.right;
        if (k < a.cellCount) {
            a.places.push_back({{r.left - b.left, r.top - b.top, r.right - b.left, r.bottom - b.top}, column, row});
        }
        if ((k + 1) % a.rows == 0) {
            x += a.cellWidth + gap;
            y = b.top + gap;
            ++column;
            row = 0;
        } else {
            y += a.cellHeight + gap;
            ++row;
        }
    }
    a.content = {b.left, b.top, lastRight, b.bottom};
    // Content can be dragged past either end by half the smaller cell dimension. With bounds from
    // 0 to 319, content ending at 631 and cells of 154 by 100, half is 50, maxLeft is 50 and
    // minLeft is 319 - 631 - 50 = -362.
    const int half = std::min(a.cellWidth * 50 / 100, a.cellHeight * 50 / 100);
    a.maxLeft = a.content.left + half;
    a.minLeft = a.content.left + (b.right - a.content.right) + (a.content.left - b.left) - half;
    return a;
}

int GridArrangement::iconSize(const std::vector<uint16_t>& sizes, int target) {
    if (sizes.empty() || target <= 0) return 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] < target) continue;
        // From 32, 48, 64 and 128, a target of 40 gives 48 and a target of 100 gives 64, because
        // 128 is passed over for its predecessor. A target of 200 falls through to the last entry,
        // 128.
        return sizes[i] >= 128 && i > 0 ? sizes[i - 1] : sizes[i];
    }
    return sizes.back();
}

}  // namespace korvel

/*
 * Layout divides the row into equal cells and stores their rectangles in the item; painting then
 * pairs pictures and cells by index. The cells exist only after setBounds has run, so painting
 * before it draws nothing. The row reads and writes the item through a plain pointer, and a null
 * item leaves an empty row of standard height.
 */
#include "ui/photos/PhotoGalleryRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "ui/UiHost.h"
#include "ui/lists/UIScheme.h"
#include "ui/photos/PhotoGalleryItem.h"

#include <algorithm>

namespace korvel {

PhotoGalleryRow::PhotoGalleryRow(PhotoGalleryItem* item) : item_(item) {
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
}

int PhotoGalleryRow::bindItem(RasterCanvas& /*canvas*/, int /*width*/, int standardHeight) {
    rowHeight = item_ != nullptr && item_->rowHeight > standardHeight ? item_->rowHeight : standardHeight;
    return rowHeight;
}

void PhotoGalleryRow::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    setFlag(kFlagRightToLeft, uiHost().rightToLeft());
    UIElement::setBounds(left, top, right, bottom);
    if (item_ == nullptr) return;
    // At least one row and column, since both are divisors below.
    const int rows = std::max<int>(1, item_->rows);
    const int columns = std::max<int>(1, item_->columns);
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    // A tenth of each dimension is shared among its gaps, and the smaller result serves both
    // directions so the spacing is even. For 480 by 240 with 3 columns and 2 rows, 48 / 4 = 12 and
    // 24 / 3 = 8 give a gap of 8, and cells of 149 by 108.
    const int gap = std::min((w * 10 / 100) / (columns + 1), (h * 10 / 100) / (rows + 1));
    const int cw = (w - (columns + 1) * gap) / columns;
    const int ch = (h - (rows + 1) * gap) / rows;
    // Every layout starts the cells afresh, so repeated layouts never pile up.
    item_->cells.clear();
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            const int x = left + gap + k * (cw + gap);
            const int y = top + gap + r * (ch + gap);
            // Cells are stored row by row, so picture i lands in row i / columns, column i %
            // columns.
            item_->cells.push_back({x, y, x + cw, y + ch});
        }
    }
    item_->cellWidth = cw;
    item_->cellHeight = ch;
}

void PhotoGalleryRow::paintBackground(RasterCanvas& canvas) {
    if (!isDirty()) return;
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(UIScheme::current().PhotosGalleryBackgroundColor);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
}

void PhotoGalleryRow::paint(RasterCanvas& canvas) {
    if (item_ == nullptr) return;
    // Surplus pictures are left out; surplus cells still get their frame below.
    const size_t shown = std::min(item_->pictures.size(), item_->cells.size());
    for (size_t i = 0; i < shown; ++i) {
        const Image* picture = item_->pictures[i].get();
        if (picture == nullptr || picture->pixels == nullptr) continue;
        const Rect& cell = item_->cells[i];
        canvas.drawImage(*picture, (cell.left + cell.right) / 2 - picture->width / 2,
                         (cell.top + cell.bottom) / 2 - picture->height / 2);
    }
    canvas.penWidth = 1;
    canvas.setStrokeColor(UIScheme::current().PhotosGalleryThumbnailBorderColor);
    // Without fill, as the frames are drawn after the photos and would otherwise cover them.
    canvas.fillMode = RasterCanvas::kNone;
    for (const Rect& cell : item_->cells) canvas.drawRect(cell.left, cell.top, cell.right, cell.bottom);
    canvas.fillMode = RasterCanvas::kSolid;
}

}  // namespace korvel

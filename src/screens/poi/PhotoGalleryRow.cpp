/*
 * Lays out and draws one page of photos as a grid. bindItem settles the row's height, setBounds
 * divides the rectangle into cells and writes them into the page, and paint reads them back to
 * place the pictures, so a layout must come first. The page is not owned; when it is null, only
 * the background is drawn.
 */
#include "screens/poi/PhotoGalleryRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

PhotoGalleryRow::PhotoGalleryRow(PhotoGalleryPage* page) : page_(page) {}

int PhotoGalleryRow::bindItem(RasterCanvas& /*canvas*/, int /*width*/, int standardHeight) {
    const int wanted = page_ != nullptr ? page_->rowHeight : 0;
    rowHeight = std::max(wanted, standardHeight);
    return rowHeight;
}

void PhotoGalleryRow::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    if (page_ == nullptr) return;
    // An empty grid dimension would divide by zero: one cell instead.
    const int R = std::max<int>(page_->rows, 1);
    const int K = std::max<int>(page_->columns, 1);
    // The bounds include their last pixel, hence the 1 added.
    const int W = right - left + 1;
    const int H = bottom - top + 1;
    // A tenth of each side is shared among its gaps, and the smaller gap serves both directions.
    // For 320 x 240 with 3 x 3 cells, 32 / 4 = 8 and 24 / 4 = 6 give a gap of 6 and cells of 98 x
    // 72.
    const int g = std::min((W * 10 / 100) / (K + 1), (H * 10 / 100) / (R + 1));
    const int cw = (W - (K + 1) * g) / K;
    const int ch = (H - (R + 1) * g) / R;
    page_->cells.clear();
    for (int r = 0; r < R; ++r) {
        for (int k = 0; k < K; ++k) {
            const int x = left + g + k * (cw + g);
            const int y = top + g + r * (ch + g);
            page_->cells.push_back(Rect{x, y, x + cw, y + ch});
        }
    }
    page_->cellWidth = cw;
    page_->cellHeight = ch;
}

void PhotoGalleryRow::paintBackground(RasterCanvas& canvas) {
    if (!isDirty()) return;
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(UIScheme::current().PhotosGalleryBackgroundColor);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
}

// A gallery page is never drawn highlighted.
void PhotoGalleryRow::paint(RasterCanvas& canvas) {
    if (page_ == nullptr) return;
    const size_t shown = std::min(page_->pictures.size(), page_->cells.size());
    for (size_t i = 0; i < shown; ++i) {
        const Image* picture = page_->pictures[i].get();
        if (picture == nullptr) continue;
        const Rect& cell = page_->cells[i];
        canvas.drawImage(*picture, (cell.left + cell.right) / 2 - picture->width / 2,
                         (cell.top + cell.bottom) / 2 - picture->height / 2);
    }
    // Frames are drawn after the pictures and without a fill, so they neither disappear under a
    // picture nor cover it. Empty cells get one too.
    canvas.fillMode = RasterCanvas::kNone;
    canvas.strokeMode = RasterCanvas::kSolid;
    canvas.setStrokeColor(UIScheme::current().PhotosGalleryThumbnailBorderColor);
    canvas.penWidth = 1;
    for (const Rect& cell : page_->cells) canvas.drawRect(cell.left, cell.top, cell.right, cell.bottom);
}

}  // namespace korvel

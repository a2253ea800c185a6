// One page of photo thumbnails as a list row: a grid of cells, each with
// its picture centred and a thin frame. The row writes the cell rectangles
// back into the page so that its dialog can find the picture under the pen.
#pragma once

#include "ui/Rect.h"
#include "ui/lists/UIRow.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korvel {

class Image;

// The page data the row shows and the cells it lays out; the gallery's
// list item carries it.
struct PhotoGalleryPage {
    // One per cell in reading order; an entry may be empty. Shared, so a
    // view that shows one photo large keeps it alive across relayouts.
    std::vector<std::shared_ptr<Image>> pictures;
    int32_t rowHeight = 0;
    uint8_t rows = 3;
    uint8_t columns = 3;
    // Written by the row at every layout, row by row from the top.
    std::vector<Rect> cells;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
};

class PhotoGalleryRow : public UIRow {
public:
    explicit PhotoGalleryRow(PhotoGalleryPage* page);

    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    // Lays the grid out again: the page's cells are replaced, never added to.
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;

private:
    PhotoGalleryPage* page_;
};

}  // namespace korvel

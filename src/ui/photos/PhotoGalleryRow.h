// The one row of a photo list: a grid of cells, a photo centred in each
// and a thin frame around every cell. It lays the cells out into its item,
// where the dialog looks up the tapped photo.
#pragma once

#include "ui/lists/UIRow.h"

namespace korvel {

class PhotoGalleryItem;

class PhotoGalleryRow : public UIRow {
public:
    explicit PhotoGalleryRow(PhotoGalleryItem* item);

    const char* getClassName() const override { return "UIRow"; }
    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    // Replaces the item's cell rectangles with this layout's.
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;

private:
    PhotoGalleryItem* item_;
};

}  // namespace korvel

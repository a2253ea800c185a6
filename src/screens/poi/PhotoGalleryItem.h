// The item record of a photo grid: the page of decoded photos of a place,
// one per cell, with the cell rectangles its row lays out. Photos are
// shared, so a single-photo view opened from a cell keeps its picture alive
// even when the grid clears or relays out meanwhile.
#pragma once

#include "screens/poi/PhotoGalleryRow.h"
#include "ui/lists/ListItem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korvel {

class Image;

class PhotoGalleryItem : public ListItem, public PhotoGalleryPage {
public:
    enum ScaleMode : uint8_t { kShrinkToFit = 1, kFillCell = 2 };

    UIRow* createRow() override;

    // Appends a photo; a borrowed first picture gives way to it.
    void addImage(std::shared_ptr<Image> image);
    // Shows another item's photo until this item has read its own; only
    // into an empty item.
    void addFirstImage(std::shared_ptr<Image> image);
    // Scales a decoded photo to the cell by the scale mode and appends it.
    void addPhoto(std::unique_ptr<Image> photo);
    // Drops the pictures (and the cell rectangles when asked).
    void clear(bool alsoCells);

    // The size a photo of w x h takes in the current cell.
    void fittedSize(int w, int h, int& outW, int& outH) const;

    uint8_t scaleMode = kShrinkToFit;
    bool firstBorrowed = false;
};

}  // namespace korvel

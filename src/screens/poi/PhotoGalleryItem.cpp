/*
 * Scales decoded photos to the grid's cells and keeps the page's list of pictures. addPhoto takes
 * the target size from fittedSize and passes the result to addImage, which also drops a picture
 * lent through addFirstImage. The cell size is written by the row's layout; until then it is 0 and
 * photos are added unscaled.
 */
#include "screens/poi/PhotoGalleryItem.h"

#include "graphics/image/Image.h"

#include <algorithm>
#include <cmath>

namespace korvel {

UIRow* PhotoGalleryItem::createRow() {
    return new PhotoGalleryRow(this);
}

void PhotoGalleryItem::addImage(std::shared_ptr<Image> image) {
    if (firstBorrowed && !pictures.empty()) pictures.erase(pictures.begin());
    firstBorrowed = false;
    pictures.push_back(std::move(image));
}

void PhotoGalleryItem::addFirstImage(std::shared_ptr<Image> image) {
    if (!pictures.empty() || image == nullptr) return;
    pictures.push_back(std::move(image));
    firstBorrowed = true;
}

void PhotoGalleryItem::fittedSize(int w, int h, int& outW, int& outH) const {
    outW = w;
    outH = h;
    if (w <= 0 || h <= 0) return;
    if (scaleMode == kFillCell) {
        outW = cellWidth;
        outH = cellHeight;
        return;
    }
    // The share by which each side is too large for the cell.
    auto excess = [](double cell, double side) {
        double f = 1.0 - cell / side;
        // A side that already fits counts as 0, so shrinking never enlarges a photo.
        if (f < 0) return 0.0;
        if (f > 1) f -= std::floor(f);
        return f;
    };
    // The larger excess applies to both sides, which keeps the proportions: 400 x 200 in a 100 x
    // 80 cell gives 0.75 and 0.6, hence 100 x 50.
    const double shrink = std::max(excess(cellWidth, w), excess(cellHeight, h));
    const int fw = int(std::lround(w * (1.0 - shrink)));
    const int fh = int(std::lround(h * (1.0 - shrink)));
    // Only a photo that changes on both sides is copied.
    if (fw != w && fh != h && fw > 0 && fh > 0) {
        outW = fw;
        outH = fh;
    }
}

void PhotoGalleryItem::addPhoto(std::unique_ptr<Image> photo) {
    if (photo == nullptr || photo->pixels == nullptr) return;
    int w = 0, h = 0;
    fittedSize(photo->width, photo->height, w, h);
    if ((w != photo->width || h != photo->height) && w > 0 && h > 0) {
        std::unique_ptr<Image> scaled(photo->scaled(w, h, nullptr));
        // If scaling fails, the photo is added at its full size.
        if (scaled != nullptr && scaled->pixels != nullptr) photo = std::move(scaled);
    }
    addImage(std::shared_ptr<Image>(std::move(photo)));
}

void PhotoGalleryItem::clear(bool alsoCells) {
    pictures.clear();
    if (alsoCells) cells.clear();
    firstBorrowed = false;
}

}  // namespace korvel

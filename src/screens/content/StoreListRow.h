// The row of the store lists: a category or product with its picture, a
// title, a subtitle and a check box; an installed entry shows its state
// in green (up to date) or red, and a featured entry stands out in the
// store's own colours.
#pragma once

#include "screens/content/StoreItems.h"
#include "screens/content/StoreRowBase.h"

namespace korvel {

class StoreListRow : public StoreRowBase {
public:
    static constexpr uint32_t kFeaturedLine = 0xFF949494;
    static constexpr uint32_t kFeaturedSelected = 0xFFF4612D;

    explicit StoreListRow(StoreRowItem* item);

    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;

private:
    int itemIconSize() const override { return item_ != nullptr ? item_->iconSize : 0; }
    bool tappable() const override { return item_ != nullptr && item_->locked == 0; }
    bool toggleChosen() override;

    StoreRowItem* item_;
    uint8_t featured_;
};

}  // namespace korvel

// The row of a product's downloadable files: picture, title and subtitle
// (red while installed content is missing an update), and a check box or
// the installed-state mark. A file without a picture shows the item's
// generic icon.
#pragma once

#include "screens/content/StoreItems.h"
#include "screens/content/StoreRowBase.h"

#include <string>

namespace korvel {

class StoreRow : public StoreRowBase {
public:
    explicit StoreRow(StoreDownloadItem* item);

    void paint(RasterCanvas& canvas) override;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;

    const std::string& iconName() const { return iconName_; }

private:
    int itemIconSize() const override { return item_ != nullptr ? item_->iconSize : 0; }
    bool tappable() const override { return item_ != nullptr; }
    bool checkBoxActive() const override { return checkBox_.isVisible() && checkBox_.hasFlag(kFlagEnabled); }
    bool toggleChosen() override;
    void fitLabels() override;

    StoreDownloadItem* item_;
    std::string iconName_;
};

// The cache name of a generic icon: "%d" in the pattern replaced by the
// size, or "<size>/<pattern>" when it has none.
std::string fallbackIconName(const std::string& pattern, int size);

}  // namespace korvel

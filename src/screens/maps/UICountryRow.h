// The row of the country list: the country's flag, taken from the map
// that serves it, and the country's name.
#pragma once

#include "screens/maps/MapListItems.h"
#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/TextLabel.h"

namespace korvel {

class UICountryRow : public UIRow {
public:
    explicit UICountryRow(CountryItem* item);
    ~UICountryRow() override;

    const char* getClassName() const override { return "UICountryRow"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;
    void releaseImages() override;

    const RowImage& flag() const { return flagImage_; }
    const TextLabel& nameLabel() const { return nameLabel_; }
    UIPoint flagPosition() const { return flagPosition_; }

private:
    CountryItem* item_;
    RowImage flagImage_;
    int32_t iconSize_ = 0;
    Font* font_ = nullptr;
    TextLabel nameLabel_;
    UIPoint flagPosition_{0, 0};
};

}  // namespace korvel

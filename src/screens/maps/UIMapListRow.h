// The row of the installed-maps list: a header band with the map's name,
// version and release tag and its check mark, the build and description
// lines, and one line per country (at most five) with the country's flag
// taken from the map file itself.
#pragma once

#include "screens/maps/MapListItems.h"
#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/MarkupTextPane.h"

#include <string>

namespace korvel {

class UIMapListRow : public UIRow {
public:
    static constexpr int kMaxCountries = 5;

    explicit UIMapListRow(MapListItem* item);
    ~UIMapListRow() override;

    const char* getClassName() const override { return "UIMapListRow"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;
    void releaseImages() override;

    const MarkupTextPane& titlePane() const { return titlePane_; }
    const MarkupTextPane& buildPane() const { return buildPane_; }
    const MarkupTextPane& descriptionPane() const { return descriptionPane_; }
    const MarkupTextPane& countryPane(int index) const { return countryPanes_[index]; }
    const RowImage& flag(int index) const { return flagImages_[index]; }
    UIPoint flagPosition(int index) const { return flagPositions_[index]; }
    int countryCount() const;
    int flagCount() const { return flagCount_; }
    const RowImage& checkImage() const { return checkImage_; }
    UIPoint checkPosition() const { return checkPosition_; }
    // Whether the check mark is shown: a chosen map that is usable.
    bool showsCheck() const;

private:
    MapListItem* item_;
    uint8_t iconSize_ = 0;
    MarkupTextPane titlePane_, buildPane_, descriptionPane_;
    uint8_t flagCount_ = 0;
    RowImage flagImages_[kMaxCountries];
    UIPoint flagPositions_[kMaxCountries] = {};
    MarkupTextPane countryPanes_[kMaxCountries];
    Font* rowFont_ = nullptr;
    int fontSize_ = 0;
    int smallFontSize_ = 0;
    uint32_t countryTextColour_, textColour_, headerTextColour_, headerBackgroundColour_;
    RowImage checkImage_;
    UIPoint checkPosition_{0, 0};
};

// The text after the fourth hyphen of a package name, without hyphens;
// empty when the name has fewer.
std::string releaseTag(const std::string& packageName);

}  // namespace korvel

// The row of the version and credits list: an icon centred at the top and
// the item's paragraphs stacked under it. It is never drawn highlighted.
#pragma once

#include "screens/info/InfoRowItem.h"
#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/MarkupTextPane.h"

namespace korvel {

class UIInfoRow : public UIRow {
public:
    // The icon is drawn at this size whatever the canvas's icon size.
    static constexpr int kIconSize = 64;
    static constexpr int kMargin = 5;

    explicit UIInfoRow(InfoRowItem* item);
    ~UIInfoRow() override;

    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;
    void releaseImages() override;

    const MarkupTextPane& paragraph(int index) const { return paragraphs_[index]; }
    const RowImage& icon() const { return icon_; }
    UIPoint iconPosition() const { return iconPosition_; }

private:
    InfoRowItem* item_;
    RowImage icon_;
    MarkupTextPane paragraphs_[InfoRowItem::kTextCount];
    int32_t iconSize_ = 0;
    UIPoint iconPosition_{0, 0};
};

}  // namespace korvel

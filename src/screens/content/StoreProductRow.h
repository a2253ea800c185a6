// The description line of a store product's page: the product picture
// beside its title and subtitle, and the description across the full
// width under them. It is never drawn highlighted.
#pragma once

#include "screens/content/StoreItems.h"
#include "ui/elements/ImageElement.h"
#include "ui/lists/UIRow.h"
#include "ui/text/MarkupTextPane.h"

namespace korvel {

class StoreProductRow : public UIRow {
public:
    explicit StoreProductRow(StoreProductItem* item);
    ~StoreProductRow() override;

    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;
    void releaseImages() override;

    const MarkupTextPane& titlePane() const { return titlePane_; }
    const MarkupTextPane& subtitlePane() const { return subtitlePane_; }
    const MarkupTextPane& descriptionPane() const { return descriptionPane_; }
    const ImageElement& picture() const { return picture_; }

private:
    // Each pane is at least an icon high.
    int paneHeight(const MarkupTextPane& pane) const;

    StoreProductItem* item_;
    int32_t iconSize_ = 0;
    int32_t margin_ = 0;  // both the horizontal and the vertical margin
    int32_t leftColumn_ = 0;
    int32_t textColumn_ = 0;
    int32_t textWidth_ = 0;
    int32_t fullWidth_ = 0;
    ImageElement picture_;
    MarkupTextPane titlePane_, subtitlePane_, descriptionPane_;
};

}  // namespace korvel

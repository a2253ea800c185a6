// The row of the customer support screen: a picture from a PNG file beside
// a right-aligned markup text, or above it when the text does not fit
// beside it or the screen is upright, on a two-colour gradient.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "screens/info/TextPairRowItem.h"
#include "ui/lists/UIRow.h"
#include "ui/text/MarkupTextPane.h"

#include <memory>

namespace korvel {

class Image;

class CustomerSupportRow : public UIRow {
public:
    static constexpr int kMargin = 4;

    // Reads the picture file the item's value names (null item: no text,
    // no picture).
    explicit CustomerSupportRow(TextPairRowItem* item);
    ~CustomerSupportRow() override;

    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;

    const MarkupTextPane& text() const { return text_; }
    const Image* picture() const { return picture_.get(); }
    UIPoint picturePosition() const { return picturePosition_; }
    bool stacked() const { return stacked_; }

private:
    int pictureWidth() const;
    int pictureHeight() const;

    TextPairRowItem* item_;
    MarkupTextPane text_;
    std::unique_ptr<Image> picture_;
    UIPoint picturePosition_{0, 0};
    LinearGradient gradient_;
    bool stacked_ = false;
};

}  // namespace korvel

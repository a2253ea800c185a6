// The row of a RowItem: an optional number, an icon at the left, one or
// two lines of text, an image at the right and a small overlay image at
// the top-left corner; mirrored for right-to-left languages.
#pragma once

#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/TextLabel.h"

#include <string>

namespace korvel {

class RowItem;

class GenericRowRenderer : public UIRow {
public:
    // The margin kept at each side, before the paddings.
    static constexpr int kMargin = 5;

    explicit GenericRowRenderer(RowItem* item);
    ~GenericRowRenderer() override;

    const char* getClassName() const override { return "GenericRowRenderer"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int hitTest(int kind, const PointerEvent& event) override;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;
    void releaseImages() override;

    RowItem* item() const { return item_; }
    const Rect& iconRect() const { return iconRect_; }
    const Rect& secondaryIconRect() const { return secondaryIconRect_; }
    const TextLabel& titleLabel() const { return titleLabel_; }
    const TextLabel& extraLabel() const { return extraLabel_; }
    const TextLabel& numberLabel() const { return numberLabel_; }
    bool numberShown() const { return numberShown_; }
    bool ownIconLoaded() const { return ownIconLoaded_; }
    const RowImage& icon() const { return icon_; }
    const RowImage& secondaryIcon() const { return secondaryIcon_; }

    int32_t leftPadding = 0;
    int32_t rightPadding = 0;

protected:
    RowItem* item_;
    RowImage icon_, secondaryIcon_, overlayIcon_;
    uint16_t iconSize_ = 0;

private:
    Font* font_ = nullptr;
    // The title and second line are children; the number is painted here.
    TextLabel titleLabel_, extraLabel_, numberLabel_;
    bool numberShown_ = false;
    Rect iconRect_, secondaryIconRect_;
    UIPoint overlayPos_;
    bool ownIconLoaded_ = false;
};

}  // namespace korvel

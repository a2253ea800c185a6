// A one-line row: an icon at the left, a text, and at the right a state
// icon ("wheel" or "telescope") chosen by the item's two switches.
#pragma once

#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/TextLabel.h"

#include <string>

namespace korvel {

class TextRowItem;

class UITextRow : public UIRow {
public:
    explicit UITextRow(TextRowItem* item);
    ~UITextRow() override;

    const char* getClassName() const override { return "UITextRow"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int hitTest(int kind, const PointerEvent& event) override;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;
    void releaseImages() override;

    const Rect& iconRect() const { return iconRect_; }
    const TextLabel& label() const { return label_; }
    const RowImage& stateIcon() const { return stateIcon_; }
    int iconSize() const { return iconSize_; }

private:
    TextRowItem* item_;
    RowImage icon_, stateIcon_;
    int32_t iconSize_ = 24;
    Rect iconRect_, stateIconRect_;
    TextLabel label_;
};

}  // namespace korvel

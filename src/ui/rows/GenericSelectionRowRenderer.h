// The row of the selection lists: an icon at one end, a one-line label
// and a check box at the other end showing checked, unchecked or partly
// checked (a radio mark in the radio style). A release on the box of the
// selected row toggles the entry and records it in its selection state.
#pragma once

#include "ui/elements/CheckMark.h"
#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/TextLabel.h"

namespace korvel {

class PoiRowItem;

class GenericSelectionRowRenderer : public UIRow {
public:
    static constexpr int kCheckBoxCode = -23;

    GenericSelectionRowRenderer(PoiRowItem* item, bool radio);
    ~GenericSelectionRowRenderer() override;

    const char* getClassName() const override { return "GenericSelectionRowRenderer"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;
    void handleEvent(int kind, intptr_t code) override;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;
    void releaseImages() override;

    const CheckMark& checkBox() const { return box_; }
    const TextLabel& label() const { return label_; }
    UIPoint iconPosition() const { return iconPosition_; }

protected:
    PoiRowItem* item_;
    TextLabel label_;
    CheckMark box_;

private:
    RowImage icon_;
    UIPoint iconPosition_{0, 0};
    Font* font_ = nullptr;
    int32_t iconSize_ = 0;
};

}  // namespace korvel

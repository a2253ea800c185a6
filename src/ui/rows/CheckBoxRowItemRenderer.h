// The row of a check-box record: the box at one end (mirrored right to
// left), the title over a smaller second line beside it. A release on the
// box toggles the record at once and answers the check-box code, which
// the list screen handles.
#pragma once

#include "ui/elements/CheckMark.h"
#include "ui/lists/UIRow.h"
#include "ui/text/TextLabel.h"

namespace korvel {

class CheckBoxRowItem;

class CheckBoxRowItemRenderer : public UIRow {
public:
    static constexpr int kCheckBoxCode = -23;

    explicit CheckBoxRowItemRenderer(CheckBoxRowItem* item);

    const char* getClassName() const override { return "CheckBoxRowItemRenderer"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;
    void handleEvent(int kind, intptr_t code) override;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;

    const CheckMark& checkBox() const { return box_; }
    const TextLabel& titleLabel() const { return title_; }
    const TextLabel& secondLabel() const { return second_; }

private:
    CheckBoxRowItem* item_;
    TextLabel title_;
    TextLabel second_;
    CheckMark box_{false};
    Font* font_ = nullptr;
    int32_t standardHeight_ = 0;
    int32_t iconSize_ = 0;
};

}  // namespace korvel

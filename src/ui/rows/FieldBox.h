// A rounded, framed box with an optional check icon and a one-line label:
// a field of the account login screen. Its owner fills the label and shows
// or hides the icon.
#pragma once

#include "ui/Rect.h"
#include "ui/UIElement.h"
#include "ui/elements/CheckMark.h"
#include "ui/text/TextLabel.h"

namespace korvel {

class FieldBox : public UIElement {
public:
    static constexpr uint32_t kOutline = 0xFFCCCCCC;
    static constexpr uint32_t kSelectedFill = 0xFF6196C5;
    static constexpr uint32_t kEnabledFill = 0xFFFFFFFF;
    static constexpr uint32_t kDisabledFill = 0xFFEEEEEE;
    static constexpr int kLabelPoints = 7;

    FieldBox();

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    TextLabel& label() { return label_; }
    CheckBoxElement& icon() { return icon_; }
    const Rect& frame() const { return frame_; }
    int margin() const { return margin_; }

private:
    Rect frame_;
    CheckBoxElement icon_;
    TextLabel label_;
    int margin_ = 0;
};

}  // namespace korvel

// The row of a button record: a rounded gradient button over 90 % of the
// width and 80 % of the height, the icon at its start and one or two
// lines of text; a press darkens it and shifts icon and texts by 2
// pixels. The record's own picture (tag 3) replaces the icon.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/TextLabel.h"

namespace korvel {

class ButtonRowItem;

class RowButtonRenderer : public UIRow {
public:
    // A release the row container does not count as a click.
    static constexpr int kPointerCancel = 6;
    static constexpr int kOwnImageTag = 3;

    explicit RowButtonRenderer(ButtonRowItem* item);
    ~RowButtonRenderer() override;

    const char* getClassName() const override { return "RowButtonRenderer"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    // 1 on the button, else 0; the press look follows the pen.
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;
    void handleEvent(int kind, intptr_t onButton) override;
    void handlePointer(int kind, PointerEvent& event) override;
    int bindItem(RasterCanvas& canvas, int width, int minimumHeight) override;
    void loadImages() override;
    void releaseImages() override;

    const Rect& buttonRect() const { return button_; }
    int margin() const { return margin_; }
    const RowImage& icon() const { return icon_; }
    const TextLabel& titleLabel() const { return titleLabel_; }
    const TextLabel& subtitleLabel() const { return subtitleLabel_; }

private:
    bool onButton(const PointerEvent& event) const;

    ButtonRowItem* item_;
    RowImage icon_;
    bool ownImage_ = false;
    TextLabel titleLabel_;
    TextLabel subtitleLabel_;
    Font* font_ = nullptr;
    int32_t iconSize_ = 24;
    int32_t penWidth_ = 1;
    int32_t margin_ = 5;
    Rect button_;
    UIPoint iconAt_{0, 0}, iconPressedAt_{0, 0};
    Rect titleRect_, titlePressed_, subtitleRect_, subtitlePressed_;
    LinearGradient gradient_;
};

}  // namespace korvel

// The row of an editor's field list: a rounded frame with the field's
// label on one side and its value on the other, and an "add" icon in front
// of an editable field or a "forbidden" one in front of a locked field. A
// field without value shows its label alone across the frame.
#pragma once

#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"
#include "ui/text/MarkupTextPane.h"

namespace korvel {

class EditableRowItem;

class EditableRowRenderer : public UIRow {
public:
    static constexpr int kMargin = 5;
    static constexpr int kCornerRadius = 5;

    explicit EditableRowRenderer(EditableRowItem* item);
    ~EditableRowRenderer() override;

    const char* getClassName() const override { return "EditableRowRenderer"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;
    void releaseImages() override;

    // Both texts side by side (a value is set), or the label alone.
    bool twoColumns() const;
    const Rect& frame() const { return frame_; }
    const Rect& leadIconRect() const { return leadIconRect_; }
    const MarkupTextPane& labelPane() const { return label_; }
    const MarkupTextPane& valuePane() const { return value_; }
    const RowImage& leadIcon() const { return leadIcon_; }

private:
    EditableRowItem* item_;
    RowImage leadIcon_;
    Rect leadIconRect_;
    int iconSize_ = 24;
    Rect frame_;
    int frameInset_ = 0;
    int verticalInset_ = 0;
    // Content edges relative to the row's left, fixed when bound.
    int contentLeft_ = 0;
    int contentRight_ = 0;
    MarkupTextPane label_;
    MarkupTextPane value_;
};

}  // namespace korvel

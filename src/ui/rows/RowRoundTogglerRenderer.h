// The row of a toggler record: a wide rounded button with the title over
// the current option's text, and at one end a joined minus and plus
// button that select the previous or next option with wrap-around (at
// the left end, plus outermost, right to left). A tap on the title
// advances like plus.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/elements/ShapeIconElement.h"
#include "ui/lists/UIRow.h"
#include "ui/text/TextLabel.h"

#include <array>

namespace korvel {

class TogglerRowItem;

class RowRoundTogglerRenderer : public UIRow {
public:
    // Hit zones.
    enum Zone : int { kZoneNone = 0, kZoneTitle = 1, kZoneMinus = 4, kZonePlus = 5 };
    // A release the row container does not count as a click.
    static constexpr int kPointerCancel = 6;

    explicit RowRoundTogglerRenderer(TogglerRowItem* item);

    const char* getClassName() const override { return "RowRoundTogglerRenderer"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void setPressed(bool pressed) override;
    // The zone under the pen, right to left with minus and plus exchanged;
    // fed to handleEvent as a press or release.
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;
    // kind 2 press, 1 release; zone as hitTest answers it.
    void handleEvent(int kind, intptr_t zone) override;
    void handlePointer(int kind, PointerEvent& event) override;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;

    const Rect& buttonArea() const { return area_; }
    const Rect& titlePart() const { return title_; }
    const Rect& minusPart() const { return minus_; }
    const Rect& plusPart() const { return plus_; }
    bool pressed(int zone) const;
    const TextLabel& titleLabel() const { return titleLabel_; }
    const TextLabel& valueLabel() const { return valueLabel_; }

private:
    int zoneAt(UIPoint point) const;
    // Right to left, minus and plus exchanged (and back).
    int mirrored(int zone) const;
    void clearPressed() { pressed_ = {}; }
    void paintParts(RasterCanvas& canvas);

    TogglerRowItem* item_;
    TextLabel titleLabel_;
    TextLabel valueLabel_;
    ShapeIconElement minusGlyph_;
    ShapeIconElement plusGlyph_;
    Rect area_, title_, minus_, plus_;
    std::array<bool, 3> pressed_{};  // title, minus, plus
    int32_t margin_ = 5;
    int32_t iconSize_ = 24;
    Font* font_ = nullptr;
    LinearGradient gradient_;
};

}  // namespace korvel

// The check marks of the selection and check-box rows: a box, ticked or
// empty, or a radio mark.
#pragma once

#include "ui/UIComponent.h"

#include <cstdint>

namespace korvel {

// Draws the empty box when not selected (flag 0x20); selected: the
// alternative tick, the radio mark or the ticked box.
class CheckMark : public UIComponent {
public:
    explicit CheckMark(bool radio);
    void paint(RasterCanvas& canvas) override;

    bool radio;
    bool alternativeTick = false;
};

// A tick box drawn ticked while flag 0x200 is set, greyed while disabled,
// in its own colours or tinted.
class CheckBoxElement : public UIComponent {
public:
    static constexpr uint32_t kFlagTicked = 0x200;

    CheckBoxElement() = default;
    void paint(RasterCanvas& canvas) override;

    bool ownColours = true;
    uint32_t tintColour = 0xFFFFFFFF;
};

}  // namespace korvel

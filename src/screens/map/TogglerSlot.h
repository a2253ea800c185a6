// One slot of the heads-up field pane: shows the bound field's value line
// left and its unit line right, each sized by the field's proportions.
#pragma once

#include "ui/UIComponent.h"
#include "ui/text/TextLabel.h"

#include <cstdint>

namespace korvel {

class HudField;

class TogglerSlot : public UIComponent {
public:
    TogglerSlot();
    ~TogglerSlot() override;

    // Shows the field (null: none); the field refreshes the slot from then on.
    void bind(HudField* field, uint16_t index);
    // Takes the field's texts and proportions again and repaints.
    void refresh();

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;

    HudField* field() const { return field_; }
    uint16_t fieldIndex = 0;
    const TextLabel& valueLine() const { return value_; }
    const TextLabel& unitLine() const { return unit_; }

private:
    void placeLines();
    static void fitText(TextLabel& line);

    HudField* field_ = nullptr;
    TextLabel value_;
    TextLabel unit_;
};

}  // namespace korvel

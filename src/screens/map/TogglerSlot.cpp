#include "screens/map/TogglerSlot.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "screens/map/HudField.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

TogglerSlot::TogglerSlot() {
    value_.colour = UIScheme::current().NavInfoTogglerTextColor;
    unit_.colour = UIScheme::current().NavInfoTogglerUnitColor;
    // The slot takes the pen; its lines do not.
    value_.setFlag(kFlagTouchable, false);
    unit_.setFlag(kFlagTouchable, false);
    addChild(&value_);
    addChild(&unit_);
}

TogglerSlot::~TogglerSlot() {
    bind(nullptr, 0);
}

void TogglerSlot::bind(HudField* field, uint16_t index) {
    if (field_ != nullptr && field_->slot == this) {
        field_->slot = nullptr;
    }
    field_ = field;
    fieldIndex = index;
    if (field_ != nullptr) {
        field_->slot = this;
    }
    refresh();
}

void TogglerSlot::refresh() {
    // A warning value shows in the red of the speed signs.
    constexpr uint32_t kWarningRed = 0xFFFF0000;
    const bool warning = field_ != nullptr && field_->warning();
    value_.colour = warning ? kWarningRed : UIScheme::current().NavInfoTogglerTextColor;
    value_.setText(field_ != nullptr ? field_->value().c_str() : "");
    unit_.setText(field_ != nullptr ? field_->unit().c_str() : "");
    placeLines();
    invalidate();
}

// A text wider than its line takes a smaller font rather than being cut: a
// clock or a speed shown in part misleads the driver.
void TogglerSlot::fitText(TextLabel& line) {
    if (line.font == nullptr || !line.text() || line.fontSize <= 1) {
        return;
    }
    // The label draws from one pixel inside its left edge.
    const int room = line.bounds().right - line.bounds().left;
    auto width = [&] {
        line.font->setPixelSize(line.fontSize);
        return line.font->textWidth(line.text()->c_str(), false, true);
    };
    int wide = width();
    if (wide <= room) {
        return;
    }
    line.fontSize = std::max(1, line.fontSize * room / wide);
    while (line.fontSize > 1 && width() > room) {
        --line.fontSize;
    }
    line.updateText();
}

void TogglerSlot::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    placeLines();
}

// The value line from the left, the unit line after it at the bottom,
// both vertically centred on their share of the slot's height.
void TogglerSlot::placeLines() {
    if (bounds_.isEmpty() || field_ == nullptr) {
        value_.setFlag(kFlagVisible, false);
        unit_.setFlag(kFlagVisible, false);
        return;
    }
    const std::array<int, 4>& p = field_->proportions();
    const int width = bounds_.right - bounds_.left + 1;
    const int height = bounds_.bottom - bounds_.top + 1;
    // The value stands off the pane's left edge as the pane's own padding does on the right.
    const int inset = height / 10;
    const int valueWidth = width * p[0] / 100;
    const int valueTop = bounds_.top + (height - height * p[1] / 100) / 2;
    value_.fontSize = 0;
    value_.setBounds(bounds_.left + inset, valueTop, bounds_.left + valueWidth - 1, valueTop + height * p[1] / 100 - 1);
    value_.setFlag(kFlagVisible, valueWidth > 0);
    const int unitWidth = width * p[2] / 100;
    const int unitHeight = height * p[3] / 100;
    unit_.fontSize = 0;
    unit_.setBounds(bounds_.right - unitWidth + 1, bounds_.bottom - unitHeight - height / 10 + 1, bounds_.right,
                    bounds_.bottom - height / 10);
    unit_.setFlag(kFlagVisible, unitWidth > 0 && unitHeight > 0);
    fitText(value_);
    fitText(unit_);
}

void TogglerSlot::paintBackground(RasterCanvas& canvas) {
    if (!hasFlag(kFlagPressed)) {
        return;
    }
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(UIScheme::current().NavInfoTogglerPressedBackgroundFromColor);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
}

}  // namespace korvel

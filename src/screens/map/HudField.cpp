/*
 * Keeps a field's texts, proportions and warning mark and passes each change on to the slot that
 * shows it; the setters compare first, so setting the same state again causes no refresh.
 */
#include "screens/map/HudField.h"

#include "screens/map/TogglerSlot.h"

#include <utility>

namespace korvel {

HudField::HudField(std::string name, std::string value, std::string unit, std::array<int, 4> proportions)
    : name_(std::move(name)), value_(std::move(value)), unit_(std::move(unit)), proportions_(proportions) {}

bool HudField::setTexts(const std::string& value, const std::string& unit) {
    if (value == value_ && unit == unit_) {
        return false;
    }
    value_ = value;
    unit_ = unit;
    refreshSlot();
    return true;
}

void HudField::setProportions(std::array<int, 4> proportions) {
    if (proportions == proportions_) {
        return;
    }
    proportions_ = proportions;
    refreshSlot();
}

void HudField::setWarning(bool on) {
    if (on == warning_) {
        return;
    }
    warning_ = on;
    refreshSlot();
}

// A field without a slot just stores its new state.
void HudField::refreshSlot() {
    if (slot != nullptr) {
        slot->refresh();
    }
}

}  // namespace korvel

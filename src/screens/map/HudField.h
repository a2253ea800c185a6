// A heads-up field of the map screen: a value line and a unit line with
// their proportions of the field, whether the field may be chosen in the
// current mode and whether it is one of the shown pair. The slot that shows
// the field is told each time its texts change.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

class TogglerSlot;

class HudField {
public:
    HudField(std::string name, std::string value, std::string unit, std::array<int, 4> proportions);

    // Replaces the texts; false (and nothing repainted) when both are unchanged.
    bool setTexts(const std::string& value, const std::string& unit);
    // Value-line width, value-line height, unit-line width, unit-line height,
    // in percent of the field.
    void setProportions(std::array<int, 4> proportions);
    // Marks the value as a warning (the speed above the limit in force).
    void setWarning(bool on);
    bool warning() const { return warning_; }

    const std::string& name() const { return name_; }
    const std::string& value() const { return value_; }
    const std::string& unit() const { return unit_; }
    const std::array<int, 4>& proportions() const { return proportions_; }

    bool available = false;
    bool shown = false;
    // The slot showing the field, or null; set by the slot.
    TogglerSlot* slot = nullptr;

private:
    void refreshSlot();

    std::string name_;
    std::string value_;
    std::string unit_;
    std::array<int, 4> proportions_;
    bool warning_ = false;
};

}  // namespace korvel

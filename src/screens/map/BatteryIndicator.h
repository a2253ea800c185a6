// The map pane's battery: a battery outline with one bar per quarter of the
// charge, filled whole on external power and hidden when the device reports
// nothing about its power.
#pragma once

#include "ui/UIElement.h"

namespace korvel {

class BatteryIndicator : public UIElement {
public:
    // The power manager's levels: 0 to 4 bars, external power (or an
    // unknown charge), no power information.
    static constexpr int kBars = 4, kExternal = 5, kNoInformation = 6;

    BatteryIndicator();
    // Shows the level; false (nothing repainted) when it is already shown.
    bool setLevel(int level);
    int level() const { return level_; }
    void paint(RasterCanvas& canvas) override;

private:
    int level_ = kNoInformation;
};

}  // namespace korvel

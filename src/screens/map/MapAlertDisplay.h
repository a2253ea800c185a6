// What the speed-camera warnings show on the map screen: the camera's speed
// on the map pane's round sign (or the sign of the road's country), the
// distance to the camera in the info text between the zoom buttons, and the
// automatic light held on while a sign shows.
#pragma once

#include "alerts/AlertsHost.h"

#include <string>

namespace korvel {

class MapDialog;

// The info text of an alert's distance: metres below 1000, else whole
// kilometres (rounded).
std::string alertDistanceMarkup(int metres);

class MapAlertDisplay : public AlertDisplay {
public:
    explicit MapAlertDisplay(MapDialog& screen) : screen_(screen) {}

    void setSignText(std::string_view text) override;
    void setSignVisible(bool visible) override;
    void setRoadSignVisible(bool visible, std::string_view mark) override;
    bool signVisible() override;
    bool signRoadOwned() override;
    bool automaticBacklight() override;
    void requestBacklight(bool on) override;
    void showDistanceLabel(int metres) override;
    void hideDistanceLabel() override;
    void markOverSpeed(int limit) override;

private:
    MapDialog& screen_;
};

}  // namespace korvel

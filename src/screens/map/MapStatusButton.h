// The sign that stands in the maneuver sign's place in adventure
// navigation, where the route runs in a straight line and no maneuvers
// come: a picture of the destination on the pane gradient.
#pragma once

#include "ui/elements/OverlayPanel.h"

namespace korvel {

class MapStatusButton : public OverlayPanel {
public:
    MapStatusButton();

    void paint(RasterCanvas& canvas) override;
    // The picture's square inside the insets.
    Rect pictureRect() const;
};

}  // namespace korvel

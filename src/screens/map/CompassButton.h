// The map screen's compass: a dial that turns with the map, a needle that
// points along the vehicle's heading, and a cap that turns green while the
// needle points north.
#pragma once

#include "ui/elements/OverlayPanel.h"

#include <cstdint>

namespace korvel {

struct Shape;

class CompassButton : public OverlayPanel {
public:
    // Within this many degrees of north the aligned cap shows.
    static constexpr int kAlignedDegrees = 5;

    CompassButton();

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    // Whether the cap for a needle angle (degrees, 0..359) is the aligned one.
    static bool alignedAt(int angle);

    // Set by the map screen before painting: the map view's heading and
    // the position source's fix.
    int mapHeading = 0;
    bool positionValid = false;
    int positionHeading = 0;

    const Shape* dial() const { return dial_; }
    const Shape* needle() const { return needle_; }
    const Shape* cap() const { return cap_; }
    int needleAngle() const { return needleAngle_; }
    int drawingSize() const { return drawingSize_; }
    const Rect& shapeRect() const { return shapeRect_; }

private:
    const Shape* dial_;
    const Shape* needle_;
    const Shape* cap_;
    int needleAngle_ = 0;
    int drawingSize_ = 0;
    Rect shapeRect_;
};

}  // namespace korvel

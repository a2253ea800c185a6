// The distance card of a speed-camera alert on the map: a rounded card
// with a gradient header strip, an icon and the distance to the camera.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/elements/ShapeElement.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <string>

namespace korvel {

// What the card shows of an alert.
struct AlertInfo {
    int32_t distanceMetres = 0;
};

class AlertCard : public ShapeElement {
public:
    static constexpr int kHeaderHeight = 24;

    AlertCard() = default;

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using ShapeElement::setBounds;
    // Shows nothing while the card has no alert.
    void paint(RasterCanvas& canvas) override;

    // Keeps the pointer (not owned) and builds the card's text.
    void setAlert(const AlertInfo* alert);
    // The distance part shown.
    const std::string& distanceText() const { return distanceText_; }

    MarkupTextPane text;

private:
    const AlertInfo* alert_ = nullptr;
    int textHeight_ = 0;
    std::string distanceText_;
    LinearGradient header_;
};

}  // namespace korvel

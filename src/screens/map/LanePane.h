// The lane pictures under a sign post of the lane assistant: one square
// per lane with the arrows painted on it, the arrows that lead along the
// maneuver of a lane set the route takes in the active colour and the
// others in the inactive colour.
#pragma once

#include "ui/Rect.h"
#include "ui/UIElement.h"

#include <cstdint>
#include <vector>

namespace korvel {

class LanePane : public UIElement {
public:
    static constexpr int kGap = 3;

    // One lane picture.
    struct LaneImage {
        uint32_t arrows = 0;  // lane-arrow bits painted on the lane
        uint32_t active = 0;  // those drawn in the active colour
        Rect rect{0, -1, 0, -1};
    };

    // Rebuilds the pictures from a lane set's arrow codes; the arrows along
    // maneuverArrows are active when the route takes the set. An unmarked
    // lane of the route shows the maneuver, other unmarked lanes straight
    // ahead. False when there are no lanes.
    bool buildLaneImages(const std::vector<uint8_t>* arrowCodes, uint32_t maneuverArrows, bool usedByRoute);
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    const std::vector<LaneImage>& images() const { return images_; }
    int laneWidth() const { return laneWidth_; }

    // The colour of the active arrows, set by the owner before a build.
    uint32_t activeColour = 0xFFFFFFFF;

private:
    void layout();

    std::vector<LaneImage> images_;
    int laneWidth_ = 0;
    int verticalOffset_ = 0;
    int horizontalOffset_ = 0;
};

}  // namespace korvel

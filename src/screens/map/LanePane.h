// A row of lane pictures: one square per lane with the arrows painted on
// it, the arrow that leads along the route in the active colour and the
// others in the inactive colour. The map screen's pane (variant 0) also
// draws its background and the markings between the lanes, and shows the
// lanes only when they tell the driver something; the lane assistant's
// panes (variant 1) show what they are given.
#pragma once

#include "navigation/guidance/LaneGuidance.h"
#include "ui/Rect.h"
#include "ui/UIElement.h"

#include <cstdint>
#include <vector>

namespace korvel {

class LanePane : public UIElement {
public:
    enum Variant : uint8_t { kMapScreen = 0, kAssistant = 1 };
    static constexpr int kGap = 3;
    static constexpr int kShapeCount = 23;

    // One lane picture: the shape elements (bits 0 to 22) drawn in each colour.
    struct LaneImage {
        uint32_t activeSet = 0;
        uint32_t inactiveSet = 0;
        uint32_t rotation = 0;  // 180 for an oncoming lane
        const LaneGuidance::LaneInfo* lane = nullptr;
        uint32_t leftDivider = 0;  // the marking left of the picture on screen
        Rect rect{0, -1, 0, -1};
    };

    explicit LanePane(Variant variant = kMapScreen) : variant_(variant) {}

    // Composes the pictures of the guidance's lanes (the pane keeps the
    // pointer and writes the lanes' chosen arrows). False, and nothing
    // shown, for no guidance, no lanes, or on the map screen for lanes that
    // fail its show check.
    bool buildLaneImages(LaneGuidance* guidance);
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    const std::vector<LaneImage>& images() const { return images_; }
    const LaneGuidance* guidance() const { return guidance_; }
    int laneWidth() const { return laneWidth_; }
    int exitLaneCount() const { return exitLaneCount_; }
    Variant variant() const { return variant_; }

    // The colour of the active arrows of variant 1, set by the owner.
    uint32_t activeColour = 0xFFFFFFFF;

private:
    void setExitArrows(LaneGuidance& g) const;
    bool passesShowCheck(const LaneGuidance& g);
    void composeImages(LaneGuidance& g);
    static LaneImage drawLane(const LaneGuidance::LaneInfo& lane, uint32_t reversed);
    void layout();
    void paintDivider(RasterCanvas& canvas, uint32_t kind, int left, int top) const;
    void paintShapes(RasterCanvas& canvas, const LaneImage& image, uint32_t set, uint32_t colour) const;

    Variant variant_;
    LaneGuidance* guidance_ = nullptr;
    std::vector<LaneImage> images_;
    int exitLaneCount_ = 0;
    int laneWidth_ = 0;
    int verticalOffset_ = 0;
    int horizontalOffset_ = 0;
    int halfLaneWidth_ = 0;
};

// The arrow of a lane shown as the one to take; a lane that is not
// recommended keeps only the arrow it leads along other than the maneuver.
void chooseLaneArrow(LaneGuidance::LaneInfo& lane, uint32_t maneuverArrows);

}  // namespace korvel

// The push button of the framework bars: a rounded frame with a solid or
// gradient face in a normal and a pressed variant, an optional border, and
// an icon or vector shape with a caption on top. The owner drives its
// pressed and enabled state; the button takes no input itself.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/UIElement.h"
#include "ui/elements/ImageElement.h"
#include "ui/elements/ShapeIconElement.h"

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

class IconTextElement : public UIElement {
public:
    enum FaceMode { kSolid = 0, kGradient = 1, kTwoGradients = 2 };

    IconTextElement();

    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    // Sets or clears the enabled flag; a disabled caption takes its own colour.
    virtual void setEnabled(bool enabled);

    void setSolidColours(uint32_t normal, uint32_t pressed);
    void setGradientColours(uint32_t normalStart, uint32_t pressedStart, uint32_t normalEnd, uint32_t pressedEnd);
    // The eight colours in the order of faceColours.
    void setFaceColours(const std::array<uint32_t, 8>& colours);
    void setVerticalInsets(int top, int bottom);

    const Rect& frame() const { return frame_; }
    const Rect& captionRect() const { return captionRect_; }
    int splitHeight() const { return splitHeight_; }

    // The caption and its look (set by the owner).
    std::string caption;
    int captionPixels = 0;
    uint32_t captionColour = 0xFF000000;
    uint32_t disabledCaptionColour = 0xFFCCCCCC;

    ImageElement image;
    ShapeIconElement shape;
    bool useShape = false;
    bool borderWhenPressed = true;
    bool borderWhenNormal = true;
    bool faceWhenPressed = true;
    bool faceWhenNormal = true;
    int faceMode = kSolid;
    int insetTop = 0, insetLeft = 0, insetBottom = 0, insetRight = 0;
    uint32_t borderColour = 0xFF000000;
    uint32_t pressedBorderColour = 0xFF000000;
    int cornerRadius = 5;
    int borderWidth = 1;
    // Normal upper start, pressed upper start, normal lower start, pressed
    // lower start, then the four ends in the same order.
    std::array<uint32_t, 8> faceColours{};

private:
    void computeGradients();

    Rect frame_;
    Rect captionRect_;
    int splitHeight_ = 0;
    // Upper normal, lower normal, upper pressed, lower pressed.
    std::array<LinearGradient, 4> gradients_;
};

}  // namespace korvel

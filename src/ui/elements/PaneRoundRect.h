// Backgrounds of the modal panes: the rounded panel behind a pane's
// message and buttons (flat or raised) and the bottom strip of the
// received-message screen with its two lines along the top.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/UIElement.h"

#include <cstdint>

namespace korvel {

// The corner radius of a rounded panel h pixels high: 5 % of h rounded and
// made even, times the largest factor up to `factor` that keeps it within
// a quarter of h.
int paneCornerRadius(int height, int factor);

class PaneRoundRect : public UIElement {
public:
    PaneRoundRect();

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    uint32_t borderColour;
    int cornerRadius = 0;
    int radiusFactor = 1;
    int borderWidth = 2;
    bool raised = false;

private:
    LinearGradient gradient_;
};

class BottomPaneBackground : public UIElement {
public:
    BottomPaneBackground() = default;

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    const Rect& marginRect() const { return marginRect_; }

private:
    Rect marginRect_;
};

}  // namespace korvel

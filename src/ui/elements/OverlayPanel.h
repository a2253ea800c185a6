// Panels drawn over the map: a gradient background, square or with four
// corner radii inside insets, and the caption bar (tooltip) built on it.
#pragma once

#include "ui/UIComponent.h"

#include <cstdint>
#include <string>

namespace korvel {

struct LinearGradient;

class OverlayPanel : public UIComponent {
public:
    OverlayPanel() = default;

    // Nothing without a gradient.
    void paintBackground(RasterCanvas& canvas) override;

    const LinearGradient* gradient = nullptr;
    // Corner radii in the order first, second, fourth, third corner of the
    // canvas's rounded rectangle (top-left, top-right, bottom-left, bottom-right).
    int radii[4] = {0, 0, 0, 0};
    int16_t insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
};

class MapTooltip : public OverlayPanel {
public:
    MapTooltip();

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;

    int textHeight() const { return textHeight_; }
    const Rect& labelRect() const { return labelRect_; }

    std::string text;
    uint32_t textColour;
    int textHeightOverride = -1;
    int bottomLineWidth = 1;

private:
    int textHeight_ = 0;
    Rect labelRect_;
};

}  // namespace korvel

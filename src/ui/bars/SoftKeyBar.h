// The program's button face: a rounded two-tone gradient button showing a
// caption, a vector shape or an icon, with a pressed look.
#pragma once

#include "ui/UIComponent.h"

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

class Image;
struct Shape;

class SoftKeyBar : public UIComponent {
public:
    struct ColourSet {
        bool set = false;
        uint32_t topMiddleFrom = 0xFF000000;
        uint32_t topMiddleTo = 0xFF000000;
        uint32_t middleBottomFrom = 0xFF000000;
        uint32_t middleBottomTo = 0xFF000000;
    };
    static constexpr int kCornerRadius = 5;

    SoftKeyBar();
    // Hands the icon back to the image cache.
    ~SoftKeyBar() override;

    void paint(RasterCanvas& canvas) override;
    // Keeps the pointer only: the text must outlive the bar.
    void setCaption(const char* text) { caption = text; }

    // The face rectangle and the split line for the current state.
    Rect face() const;
    int splitY() const;

    const char* caption = nullptr;
    bool drawShape = true;
    bool shapeOwnColour = true;
    // The tint of the shape while shapeOwnColour is off.
    uint32_t shapeColour = 0xFF000000;
    const Shape* shape = nullptr;
    uint16_t shapeWidthPercent = 45;
    uint16_t shapeHeightPercent = 100;
    uint16_t faceHeightPercent = 80;
    bool onePieceGradient = false;
    bool useStateColours = false;
    // 0 normal, 1 enabled and selected, 2 disabled, 3 disabled and selected.
    std::array<ColourSet, 4> colours;
    std::string iconName;

private:
    const ColourSet& stateColours() const;
    void paintFace(RasterCanvas& canvas, const Rect& face, int split);
    void paintContent(RasterCanvas& canvas, int split);

    Image* icon_ = nullptr;
    bool iconTried_ = false;
};

}  // namespace korvel

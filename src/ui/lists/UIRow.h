// The base of every list row: the alternating odd and even background,
// the selection fill, and the three operations through which the row
// container measures a row, gives it its images and takes them back.
#pragma once

#include "ui/UIComponent.h"

#include <cstdint>

namespace korvel {

class Font;
class RasterCanvas;

class UIRow : public UIComponent {
public:
    // Rows stop asking for another try at their picture after this many.
    static constexpr uint8_t kMaxImageRetries = 25;

    UIRow();

    const char* getClassName() const override { return "UIRow"; }
    void paint(RasterCanvas& canvas) override;
    void paintBackground(RasterCanvas& canvas) override;

    // Lays the content out for the width and answers the row's height.
    virtual int bindItem(RasterCanvas& /*canvas*/, int /*width*/, int /*standardHeight*/) { return 0; }
    virtual void loadImages() {}
    virtual void releaseImages() {}
    // The command of a pointer event on the row (kinds 3 release, 4 press,
    // 6 a short hold); 0 for none.
    virtual int hitTest(int /*kind*/, const PointerEvent& /*event*/) { return 0; }
    using UIElement::hitTest;

    // The bold face (regular without bold) at half the canvas's icon size
    // (iconStep; the canvas's iconSize is the standard row height);
    // null when the canvas has no fonts.
    static Font* rowFont(RasterCanvas& canvas);

    int32_t rowHeight = 0;
    uint8_t imagesLoaded = 0;
    int32_t evenRow = 0;
    int32_t leftInset = 0;
    int32_t rightInset = 0;
    int32_t extraInset = 0;
    uint8_t imageRetries = 0;
};

}  // namespace korvel

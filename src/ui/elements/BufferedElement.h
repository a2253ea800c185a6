// An element floating over content it does not own: it keeps a copy of
// the screen pixels under its rectangle, taken before its first paint at a
// new place, and puts them back before every paint, so that it can be
// drawn, moved and hidden without its parent repainting.
#pragma once

#include "ui/UIElement.h"

#include <cstdint>
#include <vector>

namespace korvel {

class BufferedElement : public UIElement {
public:
    BufferedElement() = default;

    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;

    // Copy between the canvas and the buffer over the rectangle clipped to
    // the canvas; nothing without a buffer or on-screen part.
    void saveBackground(RasterCanvas& canvas);
    void restoreBackground(RasterCanvas& canvas);

    // The save-then-restore step every derived paint begins with.
    void refreshBackground(RasterCanvas& canvas);

    bool stale = true;

protected:
    std::vector<uint16_t> pixels_;

private:
    // The on-screen part of the rectangle; false when there is none.
    bool clipped(const RasterCanvas& canvas, Rect& out) const;
    template <typename Copy>
    void copyRows(RasterCanvas& canvas, Copy&& copy);
};

}  // namespace korvel

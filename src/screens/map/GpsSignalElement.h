// The map screen's GPS state: a state picture beside five signal bars that
// light by the signal level, the satellites or the accuracy of the fix.
#pragma once

#include "ui/UIElement.h"

#include <cstdint>

namespace korvel {

class GpsSignalElement : public UIElement {
public:
    static constexpr int kBars = 5;

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;

    // The bars lit for the fields below, and their fill and outline colours.
    struct Bars {
        int lit = 0;
        uint32_t fill = 0;
        uint32_t outline = 0;
        bool filled = false;
        bool outlined = false;
    };
    Bars bars() const;

    // Set by the map screen: the state picture (0..5), the fix quality
    // shown (0 none, 1 no fix, 2 2D, 3 3D; anything else: no receiver),
    // the signal level (0..250), the satellites used and the dilution of
    // precision in tenths (0 when unknown).
    int pictureIndex = 0;
    int fixQuality = -1;
    int signalLevel = 0;
    int satellites = 0;
    int dilution = 0;

    const Rect& pictureRect() const { return pictureRect_; }

private:
    Rect barArea_;
    Rect pictureRect_;
};

}  // namespace korvel

// A level slider from 0 to 100 whose knob the pen drags (the volume
// control's bar); it draws over its parent's background.
#pragma once

#include "graphics/canvas/LinearGradient.h"
#include "ui/UIElement.h"

#include <cstdint>

namespace korvel {

class VolumeBarElement : public UIElement {
public:
    VolumeBarElement();

    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    // Drags the knob (press, move, release for this element); always 0.
    int hitTest(int kind, const PointerEvent& event);
    using UIElement::hitTest;

    UIPoint knob() const { return knob_; }
    const Rect& track() const { return track_; }

    int value = 0;
    int trackHeight = 6;
    int margin = 6;
    int cornerRadius = 3;

private:
    void placeKnob();

    uint32_t emptyFrom_, emptyTo_, fullFrom_, fullTo_, knobFrom_, knobTo_, knobBorder_;
    LinearGradient empty_, full_, knobGradient_;
    UIPoint knob_;
    Rect track_;
    UIPoint dragStart_;
    int dragValue_ = 0;
    int trackWidth_ = 0;
};

}  // namespace korvel

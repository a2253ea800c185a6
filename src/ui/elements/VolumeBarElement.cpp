/*
 * Draws a horizontal slider and lets a pointer drag change its value. setBounds fixes the track,
 * the knob's travel and the two track gradients; placeKnob turns value into the knob's x, which
 * paint uses as the border between the full and the empty part. hitTest keeps the pointer position
 * and value from the press and derives later values from the distance moved.
 */
#include "ui/elements/VolumeBarElement.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

VolumeBarElement::VolumeBarElement() {
    const UIScheme& s = UIScheme::current();
    emptyFrom_ = s.TrackBarEmptySliderFromColor;
    emptyTo_ = s.TrackBarEmptySliderToColor;
    fullFrom_ = s.TrackBarFullSliderFromColor;
    fullTo_ = s.TrackBarFullSliderToColor;
    knobFrom_ = s.TrackBarTrackPointFromColor;
    knobTo_ = s.TrackBarTrackPointToColor;
    knobBorder_ = s.TrackBarTrackPointBorderColor;
    setFlag(kFlagOpaque, false);
}

void VolumeBarElement::placeKnob() {
    // value is a public field and setting it does not move the knob; knob_.x follows at the next
    // setBounds or drag. Multiplying before dividing keeps the precision of the integer
    // arithmetic.
    knob_.x = bounds_.left + margin + trackWidth_ * value / 100;
}

void VolumeBarElement::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    // placeKnob reads bounds_ and trackWidth_, so both must be up to date before it runs. For left
    // 0, right 199 and margin 6 the travel is 182: the knob is at 6 for value 0, at 97 for 50 and
    // at 188 for 100, while the track spans 6 to 193.
    trackWidth_ = right - 3 * margin - left + 1;
    placeKnob();
    knob_.y = top + (bottom - top + 1) / 2;
    track_ = {left + margin, knob_.y - trackHeight / 2, right - margin, knob_.y + trackHeight / 2};
    empty_.set(track_.left, track_.top, emptyFrom_, track_.left, track_.bottom, emptyTo_, true);
    full_.set(track_.left, track_.top, fullFrom_, track_.left, track_.bottom, fullTo_, true);
}

void VolumeBarElement::paint(RasterCanvas& canvas) {
    canvas.setAntialias(true);
    canvas.fillMode = RasterCanvas::kFillGradient;
    canvas.strokeMode = RasterCanvas::kNone;
    const int r = cornerRadius;
    // A part no longer than margin is left out, as the knob, whose radius is margin, covers it.
    // With the track starting at 6 and a travel of 182, value 3 puts the knob at 11 and draws no
    // full part; value 4 puts it at 13 and does.
    if (value > 0 && knob_.x > track_.left + margin) {
        canvas.gradient = &full_;
        canvas.drawRoundRect(track_.left, track_.top, knob_.x, track_.bottom, r, r, r, r, false);
    }
    if (value < 100 && knob_.x < track_.right - margin) {
        canvas.gradient = &empty_;
        canvas.drawRoundRect(knob_.x, track_.top, track_.right, track_.bottom, r, r, r, r, false);
    }
    knobGradient_.set(knob_.x - margin, knob_.y, knobFrom_, knob_.x + margin, knob_.y, knobTo_, true);
    canvas.gradient = &knobGradient_;
    canvas.setStrokeColor(knobBorder_);
    canvas.fillMode = RasterCanvas::kFillGradient;
    canvas.penWidth = 1;
    canvas.drawEllipse(knob_.x, knob_.y, 2 * margin, 2 * margin, true);
    canvas.gradient = nullptr;
    canvas.fillMode = RasterCanvas::kSolid;
}

int VolumeBarElement::hitTest(int kind, const PointerEvent& event) {
    if (event.element != this) return 0;
    switch (kind) {
        case kPointerPress:
            dragStart_ = {event.x, event.y};
            dragValue_ = value;
            setPressed(true);
            break;
        case kPointerRelease:
            dragStart_ = {};
            setPressed(false);
            break;
        case kPointerMove: {
            if (!hasFlag(kFlagPressed)) break;
            // Leaving the track sideways ends the drag, and coming back does not resume it without
            // a new press. The height of the pointer is not checked.
            if (event.x < track_.left || event.x > track_.right) {
                setPressed(false);
                dragStart_ = {};
                break;
            }
            if (event.x == dragStart_.x) break;
            const int width = track_.right - track_.left + 1;
            // The change counts from the value at the press, so the knob does not jump to the
            // pointer. On a track 188 pixels wide, 47 pixels to the right give 47 * 100 / 189 =
            // 24, turning 50 into 74. A result outside 0 to 100 leaves value as it was.
            const int next = dragValue_ + (event.x - dragStart_.x) * 100 / (width + 1);
            if (next >= 0 && next <= 100) {
                value = next;
                placeKnob();
                invalidate();
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

}  // namespace korvel

#include "screens/map/VolumeIndicator.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/ShapeElement.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

VolumeIndicator::VolumeIndicator() {
    setFlag(kFlagVisible, false);
    setFlag(kFlagTouchable, false);
}

void VolumeIndicator::setLevel(int level) {
    if (level >= 0 && level <= kMaxLevel) {
        level_ = level;
    }
}

// The loudspeaker in the left half; the bars rise in the right half in the
// pressed buttons' colour, the ones above the level faint, so the scale
// reads at a glance on the white face.
void VolumeIndicator::paint(RasterCanvas& canvas) {
    const Rect& b = bounds_;
    const int width = b.right - b.left + 1, height = b.bottom - b.top + 1;
    paintMapButtonFace(canvas, b, cornerRadiiForKind(8, width / 8), nullptr, false, 1.0f);
    // At level 0 the speaker is silent: no waves, crossed out.
    const Shape& speaker = builtinShape(level_ == 0 ? BuiltinShape::LoudspeakerSilent : BuiltinShape::Loudspeaker);
    const int side = std::min(width / 2, height) * 70 / 100;
    canvas.drawShape(speaker, b.left + width / 4 - side / 2, b.top + (height - side) / 2, side, side, false, 1.0f);
    const UIScheme& scheme = UIScheme::current();
    const int left = b.left + width / 2, room = width / 2 - width / 10;
    const int step = room / kMaxLevel, bottom = b.bottom - height / 5;
    for (int i = 0; i < kMaxLevel; ++i) {
        const int barHeight = (height * 3 / 5) * (i + 1) / kMaxLevel;
        const uint32_t lit = scheme.MapButtonPressedColor;
        canvas.setFillColor(i < level_ ? lit : (lit & 0x00FFFFFFu) | 0x50000000u);
        canvas.fillRect(left + i * step, bottom - barHeight + 1, left + i * step + step * 2 / 3 - 1, bottom);
    }
}

}  // namespace korvel

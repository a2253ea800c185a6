/*
 * Lays out and paints a strip whose parts depend on its kind. The constructor hides all four
 * children, and layout then decides which are shown, so layout must run before the first useful
 * paint and again after a change of kind, icon name or direction. Paint fills the header gradient
 * and draws the visible parts over it, restoring the strip's clip between them.
 */
#include "ui/elements/EditBox.h"

#include "core/text/SafeFormat.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/elements/UiPaint.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {
EditBox::EditBox() {
    caption.colour = UIScheme::current().HeaderTextColor;
    caption.centred = true;
    addChild(&caption);
    addChild(&field);
    addChild(&deleteKey);
    addChild(&image);
    caption.setFlag(kFlagVisible, false);
    field.setFlag(kFlagVisible, false);
    deleteKey.setFlag(kFlagVisible, false);
    image.setFlag(kFlagVisible, false);
}

EditBox::~EditBox() {
    // The children are data members and are destroyed before the base class, so they leave the
    // child list while they still exist.
    removeAllChildren();
}

void EditBox::setShown(bool shown) {
    setFlag(kFlagVisible, shown);
    field.setFlag(kFlagVisible, shown);
}

void EditBox::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    const UIScheme& s = UIScheme::current();
    const Rect& b = bounds_;
    const int h = b.bottom - b.top + 1;
    const int w = b.right - b.left + 1;
    const bool mirrored = hasFlag(kFlagRightToLeft);
    const int fh = h * 70 / 100;
    const int fy = b.top + (b.bottom - b.top - fh + 1) / 2;
    // The largest step that fits the strip height: a height of 40 gives 32. Below 16 the size
    // stays 16.
    flagSize_ = 16;
    for (int step : {16, 24, 32, 48, 64, 96, 128}) {
        if (step <= h) flagSize_ = step;
    }
    caption.font = boldFace(&canvas, canvas.pointsToPixels(6));
    const bool keyShown = kind != kCaption && !toolkitEnvironment().softKeyboardDisabled();
    deleteKey.setFlag(kFlagVisible, keyShown);
    // Cleared first, so that a hidden key does not leave its former rectangle behind.
    deleteKeyRect_ = Rect{};
    int kw = 0;
    if (keyShown) {
        // A strip of 0..319 by 0..39 gives kw = 32 and a key at 285..317 by 2..37. The edges are
        // inclusive, so the key is kw + 1 pixels wide.
        kw = std::max(32, w * 10 / 100);
        const int kh = h * 90 / 100;
        const int top = b.top + (b.bottom - b.top - kh + 1) / 2;
        deleteKeyRect_ = mirrored ? Rect{b.left + 2, top, b.left + 2 + kw, top + kh - 1}
                                  : Rect{b.right - kw - 2, top, b.right - 2, top + kh - 1};
        deleteKey.setBounds(deleteKeyRect_);
        deleteKey.shape = &builtinShape(mirrored ? BuiltinShape::ArrowBackMirrored : BuiltinShape::ArrowBack);
        deleteKey.drawShape = true;
        deleteKey.onePieceGradient = true;
        deleteKey.colours[0] = {true, s.HeaderBackBtnBackgroundFromColor, s.HeaderBackBtnBackgroundFromColor,
                                s.HeaderBackBtnBackgroundToColor, s.HeaderBackBtnBackgroundToColor};
    }
    image.setFlag(kFlagVisible, false);
    caption.setFlag(kFlagVisible, false);
    switch (kind) {
        case kCaption:
            caption.setBounds(b.left + 2, fy, b.right - 2, fy + fh - 1);
            caption.select();
            caption.setFlag(kFlagVisible, true);
            field.setFlag(kFlagVisible, false);
            break;
        case kFlagAndField:
        case kIconAndField: {
            const int top = b.top + (b.bottom - b.top - flagSize_ + 1) / 2;
            const int left = mirrored ? b.right - 2 - flagSize_ + 1 : b.left + 2;
            image.setBounds(left, top, left + flagSize_ - 1, top + flagSize_ - 1);
            // On the same strip with a 32-pixel picture at 2..33, the field runs from 36 to 284,
            // right up to the key, or to 315 without a key. The mirrored form below swaps the
            // ends: key 2..34, field 36..283, picture 286..317.
            Rect f{b.left + flagSize_ + 4, fy, keyShown ? b.right - 2 - (kw + 1) : b.right - 4, fy + fh - 1};
            if (mirrored)
                f = {keyShown ? deleteKeyRect_.right + 2 : b.left + 2, fy, b.right - 2 - flagSize_ - 2, fy + fh - 1};
            field.setBounds(f);
            field.select();
            field.setFlag(kFlagVisible, true);
            image.setFlag(kFlagVisible, true);
            if (kind == kIconAndField && !iconName.empty()) {
                // The picture's size forms the folder part of the name, such as 32/ before
                // iconName, so a new layout height can select another picture. The flag kind gets
                // its place here but no image name.
                image.setImageName(safeFormat("%d/%s", {flagSize_, iconName}).c_str());
            }
            break;
        }
        default: {
            // Without a picture the field takes all the room up to two pixels short of the key.
            Rect f{b.left + 2, fy, keyShown ? deleteKeyRect_.left - 2 : b.right - 2, fy + fh - 1};
            if (mirrored && keyShown) f.left = deleteKeyRect_.right + 2;
            if (mirrored) f.right = b.right - 2;
            field.setBounds(f);
            field.select();
            field.setFlag(kFlagVisible, true);
            break;
        }
    }
}

void EditBox::paint(RasterCanvas& canvas) {
    const UIScheme& s = UIScheme::current();
    clipToBounds(canvas);
    fillVerticalGradient(canvas, gradient_, bounds_, s.HeaderBackgroundFromGradColor, s.HeaderBackgroundToGradColor);
    if (deleteKey.isVisible()) {
        deleteKey.shapeOwnColour = false;
        deleteKey.shapeColour = s.HeaderBackBtnShapeColor;
        deleteKey.paint(canvas);
        clipToBounds(canvas);  // the key clipped the canvas to itself
    }
    if (field.isVisible()) {
        // The gradient has just covered the field, so it is marked dirty to be drawn in full.
        field.setFlag(kFlagDirty, true);
        if (field.hasFlag(kFlagOpaque)) field.paintBackground(canvas);
        field.paint(canvas);
        clipToBounds(canvas);
    }
    if (image.isVisible()) image.paint(canvas);
    if (caption.isVisible()) caption.paint(canvas);
    // Every visible child has been drawn by now, so no repaint request is left pending.
    for (UIElement* child : children_) child->setFlag(kFlagDirty, false);
}

}  // namespace korvel

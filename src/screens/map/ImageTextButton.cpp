/*
 * Turns a bar item's record into a picture and two caption lines: setOwner copies the record's
 * content into the parts, and layout places the picture at the left and the lines one above the
 * other beside it.
 */
#include "screens/map/ImageTextButton.h"

#include <algorithm>

namespace korvel {

ImageTextButton::ImageTextButton() {
    addChild(&picture);
    addChild(&captions);
    picture.setFlag(kFlagTouchable, false);
    captions.setFlag(kFlagTouchable, false);
    captions.firstLine.setFlag(kFlagTouchable, false);
    captions.secondLine.setFlag(kFlagTouchable, false);
}

// Runs before the members are destroyed, so the caption lines let go of their owners while they
// still exist.
ImageTextButton::~ImageTextButton() {
    captions.firstLine.setOwner(nullptr);
    captions.secondLine.setOwner(nullptr);
}

void ImageTextButton::setOwner(UIOwner* owner) {
    UIComponent::setOwner(owner);
    auto* record = dynamic_cast<ImageTextRecord*>(owner);
    if (record == nullptr) return;
    captions.setCaption(record->caption);
    // The picture is looked up only when the index changes, so pictureOf has to be set before the
    // first record arrives.
    if (record->pictureIndex != pictureIndex) {
        pictureIndex = record->pictureIndex;
        pictureChanged = true;
        picture.shape = pictureOf ? pictureOf(pictureIndex) : nullptr;
        picture.dirty = true;
    }
    highlight = record->highlight;
}

void ImageTextButton::layout(const Rect& rect, RasterCanvas& /*canvas*/) {
    setBounds(rect);
    resetRegions();
    const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    // A 200 by 50 button gets margin 10 and picture side min(50, 60) = 50, so its captions start
    // 59 pixels in.
    const int margin = std::max(width * 5 / 100, 2);
    pictureSide = std::min(height, width * 30 / 100);
    const int top = rect.top + (height - pictureSide) / 2;
    picture.setBounds(rect.left, top, rect.left + pictureSide - 1, top + pictureSide - 1);
    const int captionLeft = rect.left + pictureSide - 1 + margin;
    captions.setBounds(captionLeft, rect.top, rect.right, rect.bottom);
    const int half = height / 2;
    captions.firstLine.setBounds(captionLeft, rect.top, rect.right, rect.top + half - 1);
    captions.secondLine.setBounds(captionLeft, rect.top + half, rect.right, rect.bottom);
}

}  // namespace korvel

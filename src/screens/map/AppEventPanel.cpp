/*
 * Arranges and loads the pictures, bar and text of a waiting notice. The constructor wires up the
 * member elements, and layout then derives the positions from the rectangle it gets, calling
 * loadPictures on the way for the chosen size. loadPictures copies startupFailed into shapesMode_,
 * which layout reads afterwards to colour the world picture, so a change of startupFailed takes
 * effect at the next load.
 */
#include "screens/map/AppEventPanel.h"

#include "core/text/SafeFormat.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

namespace korvel {
namespace {

constexpr int kSizeSteps[] = {16, 24, 32, 48, 64, 96, 128};
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

}  // namespace

AppEventPanel::AppEventPanel() {
    addChild(&message);
    addChild(&progress);
    addChild(&devicePicture);
    addChild(&worldPicture);
    failurePicture.setFlag(kFlagVisible, false);
    for (ImageElement* picture : {&devicePicture, &failurePicture, &worldPicture}) picture->colour = 0xFF000000;
    devicePicture.shape = &builtinShape(BuiltinShape::NoticeDevice);
    worldPicture.shape = &builtinShape(BuiltinShape::NoticeWorld);
    failurePicture.shape = &builtinShape(BuiltinShape::NoticeFailed);
}

AppEventPanel::~AppEventPanel() {
    // The children are members and are destroyed before the base class destructor runs, so they
    // leave the child list here while they still exist.
    removeAllChildren();
}

void AppEventPanel::invalidate() {
    UIComponent::invalidate();
    changed_ = true;
}

void AppEventPanel::setParent(UIComponent* parent) {
    UIComponent::setParent(parent);
    progress.setParent(this);
}

int AppEventPanel::pictureSizeFor(int height) {
    // The steps ascend, so the last one that fits is the largest. A height of 240 gives a limit of
    // 108 and the size 96; a height of 30 gives 13, below all steps, and keeps 16.
    const int limit = height * 45 / 100;
    int size = kSizeSteps[0];
    for (int step : kSizeSteps)
        if (step <= limit) size = step;
    return size;
}

void AppEventPanel::loadPictures(int size) {
    pictureSize_ = size;
    shapesMode_ = startupFailed;
    if (shapesMode_) {
        for (ImageElement* picture : {&devicePicture, &failurePicture, &worldPicture}) picture->releaseImage();
        return;
    }
    devicePicture.setImageName(safeFormat("%d/phone", {size}).c_str());
    failurePicture.setImageName(safeFormat("%d/connection_failed", {size}).c_str());
    worldPicture.setImageName(safeFormat("%d/world", {size}).c_str());
}

void AppEventPanel::layout(const Rect& rect, RasterCanvas& canvas) {
    setBounds(rect);
    resetRegions();
    // Rect edges are inclusive, hence the + 1.
    const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
    const int margin = width * 5 / 100;
    const int left = rect.left + margin, right = rect.right - margin;
    const int size = fixedPictureSize != 0 ? fixedPictureSize : pictureSizeFor(height);
    const int middle = (rect.top + rect.bottom) / 2, half = size / 2;
    devicePicture.setBounds(left, middle - half, left + size, middle + half);
    const int centre = (left + right) / 2;
    failurePicture.setBounds(centre - half, middle - half, centre + half, middle + half);
    worldPicture.setBounds(right - size, middle - half, right, middle + half);
    loadPictures(size);
    const int barHalf = height * 5 / 100 / 2;
    // The bar runs from the centre of the device picture to the centre of the world picture, while
    // track_ covers just the gap between their facing edges.
    progress.setBounds(left + half, middle - barHalf, right - half, middle + barHalf);
    track_ = Rect{devicePicture.bounds().right, middle - barHalf, worldPicture.bounds().left, middle + barHalf};
    changed_ = true;
    const int points = 6;
    message.attachCanvas(&canvas, boldFace(&canvas, uiPointsToPixels(&canvas, points)),
                         uiPointsToPixels(&canvas, points));
    message.colour = UIScheme::current().ProgressBarTextColor;
    message.align = kAlignCentre | kAlignMiddle;
    message.setBounds(left + half, rect.top + height * 5 / 100, right - half, devicePicture.bounds().top);
    // The shapes also stand in for a picture the images archive lacks.
    devicePicture.shapeWidth = int16_t(size * 85 / 100);
    devicePicture.shapeHeight = int16_t(size);
    for (ImageElement* picture : {&worldPicture, &failurePicture})
        picture->shapeWidth = picture->shapeHeight = int16_t(size);
    // Has to follow loadPictures, which sets shapesMode_. Both branches assign the colour, so a
    // later layout in the other mode does not keep the old one.
    worldPicture.tinted = shapesMode_;
    worldPicture.colour = shapesMode_ ? kOpaqueWhite : 0xFF000000;
}

}  // namespace korvel

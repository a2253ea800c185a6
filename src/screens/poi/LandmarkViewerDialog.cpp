/*
 * Puts a landmark's 3D view between the dialog's bars, with four arrows over it that steer the
 * camera. The arrows_ table links each command to its shape and serves painting, hit testing and
 * lookup. Pen presses become the same key events as the arrow commands, so handleEvent() alone
 * starts and stops movement by writing motion and lastMotion of modelView_, which its ticks then
 * carry out. Releasing Ok stops the movement and leads to the details of the place.
 */
#include "screens/poi/LandmarkViewerDialog.h"

#include "favourites/FavouriteRecord.h"
#include "mapdata/MapFile.h"
#include "screens/poi/MapPoiRecord.h"
#include "screens/poi/PoiDetailDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/theme/UIScheme.h"

#include <cstring>
#include <new>

namespace korvel {

namespace {

constexpr DialogDescriptor kViewerDescriptor{0, 81, 82, 83, 83};
constexpr int kArrowMargin = 10;
// The translucent share of the scheme's arrow fill.
constexpr uint32_t kFillAlpha = 0x80000000;

void styleArrow(AlignedShapeElement& arrow, AlignedShapeElement::Edge edge, bool across) {
    const UIScheme& scheme = UIScheme::current();
    arrow.edge = edge;
    // Side arrows are tall and narrow, top and bottom ones wide and flat, so the percentages swap.
    arrow.widthPercent = across ? 30 : 60;
    arrow.heightPercent = across ? 60 : 30;
    arrow.margin = kArrowMargin;
    // The scheme's own alpha is masked out before the fixed one goes in: 0xFF336699 becomes
    // 0x80336699.
    arrow.fillColour = (scheme.LndViewerShapeFillColor & 0x00FFFFFF) | kFillAlpha;
    arrow.borderColour = scheme.LndViewerShapeBorderUnpressedColor;
    arrow.pressedBorderColour = scheme.LndViewerShapeBorderPressedColor;
}

}  // namespace

LandmarkViewerDialog::LandmarkViewerDialog(const PoiContext& context, const LandmarkRecord& landmark, MapPoint position,
                                           int mode)
    : BaseDialog(&kViewerDescriptor),
      context_(context),
      modelView_(landmark.id),
      landmark_(landmark),
      position_(position),
      mode_(mode),
      arrows_{{{kTurnLeft, &leftArrow_}, {kTurnRight, &rightArrow_}, {kTiltUp, &upArrow_}, {kTiltDown, &downArrow_}}} {
    // The model view paints the background; the dialog paints none. The
    // info style's middle soft key opens the place's details.
    setFlag(kFlagOpaque, false);
    dialogStyle = kStyleInfo;
    styleArrow(leftArrow_, AlignedShapeElement::Edge::Left, true);
    styleArrow(rightArrow_, AlignedShapeElement::Edge::Right, true);
    styleArrow(upArrow_, AlignedShapeElement::Edge::Top, false);
    styleArrow(downArrow_, AlignedShapeElement::Edge::Bottom, false);
    addChild(&modelView_);
    for (const Arrow& arrow : arrows_) {
        addChild(arrow.element);
    }
}

LandmarkViewerDialog::~LandmarkViewerDialog() {
    // The arrows and the view are members, so they are taken out of the child list before they are
    // destroyed.
    for (const Arrow& arrow : arrows_) {
        removeChild(arrow.element);
    }
    removeChild(&modelView_);
}

AlignedShapeElement& LandmarkViewerDialog::arrow(int command) {
    for (const Arrow& arrow : arrows_) {
        if (arrow.command == command) return *arrow.element;
    }
    // A reference has to name some arrow, so an unknown command yields the left one.
    return leftArrow_;
}

void LandmarkViewerDialog::onShow() {
    BaseDialog::onShow();
    // Without a map, or when the name cannot be read or is empty, the title stays as BaseDialog
    // set it up.
    if (landmark_.map == nullptr) return;
    std::string name;
    uint32_t main = 0;
    if (landmark_.map->readNameRecord(uint32_t(landmark_.nameRef), name, main) >= 0 && !name.empty()) {
        headerBar.setTitle(name.c_str());
    }
}

void LandmarkViewerDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseDialog::layout(rect, canvas);
    // The bars get their bounds in BaseDialog::layout(), so the space between them is known only
    // after that call.
    const Rect content{rect.left, headerBar.bounds().bottom + 1, rect.right, bottomBar.bounds().top - 1};
    modelView_.layout(content, canvas);
    // The same two lengths serve all four arrows: depth reaches in from the edge, half runs both
    // ways from the middle. A dialog of 480 by 800 pixels gives a depth of 96 and a half of 200,
    // so the left arrow spans columns 0 to 95 and 401 rows.
    const int depth = (rect.right - rect.left + 1) * 20 / 100;
    const int half = (rect.bottom - rect.top + 1) * 50 / 100 / 2;
    const int mx = (content.left + content.right) / 2;
    const int my = (content.top + content.bottom) / 2;
    leftArrow_.setBounds(content.left, my - half, content.left + depth - 1, my + half);
    rightArrow_.setBounds(content.right - depth + 1, my - half, content.right, my + half);
    upArrow_.setBounds(mx - half, content.top, mx + half, content.top + depth);
    downArrow_.setBounds(mx - half, content.bottom - depth, mx + half, content.bottom);
}

void LandmarkViewerDialog::paint(RasterCanvas& canvas) {
    // The arrows go over the 3D picture: the view first, then the rest.
    if (modelView_.isVisible() && modelView_.isDirty()) {
        modelView_.paintBackground(canvas);
        modelView_.paint(canvas);
        // With the flag cleared, BaseDialog::paint() does not take the view for unpainted and draw
        // it over the arrows. The arrows are marked instead, since the new picture has covered
        // them.
        modelView_.setFlag(kFlagDirty, false);
        for (const Arrow& arrow : arrows_) {
            arrow.element->setFlag(kFlagDirty, true);
        }
    }
    BaseDialog::paint(canvas);
}

// Hidden and disabled arrows are passed over, so a point on one of them falls through to the view
// or the base dialog.
const LandmarkViewerDialog::Arrow* LandmarkViewerDialog::arrowAt(UIPoint point) const {
    for (const Arrow& arrow : arrows_) {
        const AlignedShapeElement& e = *arrow.element;
        if (e.isVisible() && e.hasFlag(kFlagEnabled) && e.bounds().contains(point)) return &arrow;
    }
    return nullptr;
}

int LandmarkViewerDialog::commandAt(UIPoint point) {
    const Arrow* arrow = arrowAt(point);
    return arrow != nullptr ? arrow->command : BaseDialog::commandAt(point);
}

void LandmarkViewerDialog::handlePointer(int kind, PointerEvent& event) {
    const Arrow* arrow = arrowAt({event.x, event.y});
    if (kind == kPointerPress && arrow != nullptr) {
        handleEvent(kEventKindKeyDown, arrow->command);
        return;
    }
    if (kind == kPointerRelease && arrow != nullptr) {
        // On a key release handleEvent() treats the four arrow commands alike, so kTurnLeft stands
        // here for whichever arrow was held.
        handleEvent(kEventKindKeyUp, kTurnLeft);
        return;
    }
    if (kind != kPointerPress && kind != kPointerRelease && arrow == nullptr && pressedArrow_ != nullptr) {
        // The pen slid off the arrow: the movement stops.
        handleEvent(kEventKindKeyUp, kTurnLeft);
    }
    BaseDialog::handlePointer(kind, event);
}

// The previous arrow is released first, so one at most looks pressed. The motion is written
// without kAutomatic, which ends the automatic turning and makes tick() use the fixed step for
// held arrows.
void LandmarkViewerDialog::pressArrow(int command) {
    releaseArrow();
    switch (command) {
        case kTiltUp:
            modelView_.motion = LandmarkModelView::kTiltUp;
            break;
        case kTiltDown:
            modelView_.motion = LandmarkModelView::kTiltDown;
            break;
        case kTurnLeft:
            modelView_.motion = LandmarkModelView::kTurnDown;
            break;
        default:
            modelView_.motion = LandmarkModelView::kTurnUp;
            break;
    }
    pressedArrow_ = &arrow(command);
    pressedArrow_->setPressed(true);
    pressedArrow_->invalidate();
}

// Changes only the look of the arrow; the motion is stopped separately in handleEvent().
void LandmarkViewerDialog::releaseArrow() {
    if (pressedArrow_ == nullptr) return;
    pressedArrow_->setPressed(false);
    pressedArrow_->invalidate();
    pressedArrow_ = nullptr;
}

void LandmarkViewerDialog::handleEvent(int kind, intptr_t id) {
    const bool arrowCommand = id == kTurnLeft || id == kTurnRight || id == kTiltUp || id == kTiltDown;
    if (kind == kEventKindKeyDown && arrowCommand) {
        pressArrow(int(id));
        return;
    }
    if (kind == kEventKindKeyUp && (arrowCommand || id == ENKey_Ok)) {
        // The low three bits give the movement without the automatic flag. Only turns are
        // remembered: after a tilt, lastMotion still holds the earlier turn, so the view resumes
        // turning and does not go on tilting.
        const int32_t moving = modelView_.motion & 7;
        if (moving == LandmarkModelView::kTurnDown || moving == LandmarkModelView::kTurnUp) {
            modelView_.lastMotion = moving;
        }
        modelView_.motion = LandmarkModelView::kStill;
        releaseArrow();
        // The details open on the release of Ok, after the motion has been set to still.
        if (id == ENKey_Ok) openDetails();
        return;
    }
    if (kind == kEventKindKeyDown) releaseArrow();
    BaseDialog::handleEvent(kind, id);
}

std::unique_ptr<FavouriteRecord> LandmarkViewerDialog::makePlaceRecord() const {
    std::string name;
    uint32_t main = 0;
    // A failed read may have left something in the name, so it is emptied. Without a map no read
    // is tried and the name is empty as well.
    if (landmark_.map != nullptr && landmark_.map->readNameRecord(uint32_t(landmark_.nameRef), name, main) < 0) {
        name.clear();
    }
    return makeMapPoiRecord({landmark_.map, landmark_.elementOffset, landmark_.category, name, position_, ""},
                            context_.host.poiIcons());
}

void LandmarkViewerDialog::openDetails() {
    // Opened from the details: back to them rather than a second pair.
    const UIDialog* below = context_.stack.previousOf(this);
    // The dialog beneath is recognised by its class name, so this text must match what
    // getClassName() of the detail dialog returns.
    if (below != nullptr && std::strcmp(below->getClassName(), "PoiDetailDialog") == 0) {
        context_.stack.close(this, false);
        return;
    }
    // The first country of the map stands for the place; 0 is passed when there is no map or it
    // lists none.
    const uint16_t country =
        landmark_.map != nullptr && !landmark_.map->countries().empty() ? landmark_.map->countries().front() : 0;
    // The detail screen reads the map; it never writes it.
    auto* details = new (std::nothrow)
        PoiDetailDialog(context_, mode_, makePlaceRecord(), country, const_cast<MapFile*>(landmark_.map));
    if (details == nullptr) return;
    // The landmark is handed over before the dialog is shown, so the details have it from their
    // first display.
    details->setLandmark(landmark_);
    context_.stack.show(details);
}

}  // namespace korvel

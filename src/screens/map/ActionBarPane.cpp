/*
 * Draws the bar at the bottom of the map screen and turns pen input into commands. layout() hides
 * every child, then shows those of the current mode; the menu button is placed first because the
 * caption, the progress panel and the action buttons fill the room to its left. The public flags
 * for the action buttons are read there, so a change shows only after the next layout().
 * handlePointer() keeps the held element in pressed_ from press to release, then sends its command
 * to the root container; the volume control takes its own events.
 */
#include "screens/map/ActionBarPane.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/elements/BuiltinShapes.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <vector>

namespace korvel {

namespace {

constexpr int kTextMenu = 207, kTextPreviewMenu = 371, kTextNoGps = 112, kTextNoFix = 113, kTextUnnamed = 15,
              kTextCalculating = 174;
constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 96, 128};
// The command of each button, in the order of ActionBarPane::Button.
constexpr std::array<int, ActionBarPane::kButtonCount> kCommands = {
    ActionBarPane::kMenuCommand, ActionBarPane::kSmsCommand, ActionBarPane::kFavouriteCommand,
    ActionBarPane::kNavigateCommand, ActionBarPane::kItineraryCommand};

// Landscape too while there is no canvas.
bool landscapeScreen(const RasterCanvas* canvas) {
    return canvas == nullptr || canvas->width() > canvas->height();
}

// The largest icon size that fits s, at least the smallest.
int iconSizeFor(int s) {
    // Relies on kIconSizes being in ascending order, as the last candidate that fits wins: 50
    // gives 48, while 10 fits none and keeps 16.
    int size = kIconSizes[0];
    for (int candidate : kIconSizes) {
        if (candidate <= s) {
            size = candidate;
        }
    }
    return size;
}

}  // namespace

ActionBarPane::ActionBarPane(MapScreenMode startMode) : mode(startMode) {
    const UIScheme& s = UIScheme::current();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        IconTextElement& b = buttons_[i];
        b.faceMode = IconTextElement::kTwoGradients;
        b.setFlag(kFlagTouchable, true);
        if (i == kMenu) {
            b.setFaceColours({s.NavigationBarMenuButtonBackgroundTopFromGradColor,
                              s.NavigationBarMenuButtonBackgroundPressedTopFromGradColor,
                              s.NavigationBarMenuButtonBackgroundBottomFromGradColor,
                              s.NavigationBarMenuButtonBackgroundPressedBottomFromGradColor,
                              s.NavigationBarMenuButtonBackgroundTopToGradColor,
                              s.NavigationBarMenuButtonBackgroundPressedTopToGradColor,
                              s.NavigationBarMenuButtonBackgroundBottomToGradColor,
                              s.NavigationBarMenuButtonBackgroundPressedBottomToGradColor});
            b.borderColour = s.NavigationBarMenuButtonBorderColor;
            b.pressedBorderColour = s.NavigationBarMenuButtonPressedBorderColor;
            b.captionColour = s.NavigationBarMenuButtonForeColor;
        } else {
            b.setFaceColours({s.NavigationBarButtonBackgroundTopFromGradColor,
                              s.NavigationBarButtonBackgroundPressedTopFromGradColor,
                              s.NavigationBarButtonBackgroundBottomFromGradColor,
                              s.NavigationBarButtonBackgroundPressedBottomFromGradColor,
                              s.NavigationBarButtonBackgroundTopToGradColor,
                              s.NavigationBarButtonBackgroundPressedTopToGradColor,
                              s.NavigationBarButtonBackgroundBottomToGradColor,
                              s.NavigationBarButtonBackgroundPressedBottomToGradColor});
            b.borderColour = s.NavigationBarButtonBorderColor;
            b.pressedBorderColour = s.NavigationBarButtonPressedBorderColor;
            // At rest only the icon shows.
            b.borderWhenNormal = false;
            b.faceWhenNormal = false;
            // Stays hidden until layout() in Cursor mode picks it.
            b.setFlag(kFlagVisible, false);
        }
        addChild(&b);
    }
    caption_.colour = s.NavigationBarTextColor;
    caption_.setFlag(kFlagTouchable, false);
    addChild(&caption_);
    progress_.setFlag(kFlagVisible, false);
    addChild(&progress_);
}

void ActionBarPane::setVolumeHost(VolumeControlHost& host) {
    // The old control must leave the child list before the assignment below destroys it. pressed_
    // needs no reset, because pressable() never returns the volume control or a part of it.
    if (volume_) removeChild(volume_.get());
    volume_ = std::make_unique<VolumeControl>(host);
    // The next layout() in ExpandedActionBar mode shows it.
    volume_->setFlag(kFlagVisible, false);
    addChild(volume_.get());
}

ActionBarPane::~ActionBarPane() {
    // Unlinks the children while they still exist: they are members, or owned by the member
    // volume_.
    removeAllChildren();
}

void ActionBarPane::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    resetRegions();
    // Starts from nothing visible, so that children of the previous mode do not stay on the bar.
    for (UIElement* e : std::initializer_list<UIElement*>{&buttons_[0], &buttons_[1], &buttons_[2], &buttons_[3],
                                                          &buttons_[4], &caption_, &progress_}) {
        e->setFlag(kFlagVisible, false);
    }
    if (volume_) volume_->setFlag(kFlagVisible, false);
    const int h = rect.bottom - rect.top + 1;
    switch (mode) {
        case MapScreenMode::Cursor:
            layoutMenuButton();
            layoutCursorButtons();
            break;
        case MapScreenMode::RouteConfirmation: {
            layoutMenuButton();
            progress_.setFlag(kFlagVisible, true);
            // Needs the menu button's new bounds, so layoutMenuButton() must have run; 3 pixels
            // stay free on either side.
            progress_.layout(
                {rect.left + 3, rect.top + borderWidth, buttons_[kMenu].bounds().left - 3, rect.bottom - 2}, canvas);
            break;
        }
        case MapScreenMode::ExpandedActionBar: {
            if (!volume_) break;
            // A tenth of the height stays free above and below: 6 pixels each on a bar 60 high.
            const int t = h * 10 / 100;
            volume_->setFlag(kFlagVisible, true);
            volume_->layout({rect.left + 3, rect.top + t, rect.right - 3, rect.bottom - t}, canvas);
            break;
        }
        default:
            // Serves the modes without a case of their own, among them FreeMap, Navigation and the
            // two previews.
            layoutMenuButton();
            caption_.fontSize = h * 50 / 100;
            caption_.setFlag(kFlagVisible, true);
            caption_.setBounds(rect.left + 3, rect.top + borderWidth, buttons_[kMenu].bounds().left - 3, rect.bottom);
            break;
    }
    // Comes after the mode's layout because it replaces the plain menu text set by
    // layoutMenuButton() with the one for the mode, such as the preview text.
    refreshTexts();
    invalidate();
}

void ActionBarPane::layoutMenuButton() {
    const Rect& r = bounds_;
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    // The button takes 27 percent of a landscape bar and 20 percent otherwise: 480 wide gives 129,
    // 240 wide in portrait gives 48.
    const int width = landscapeScreen(stackCanvas()) ? w * 27 / 100 : w * 20 / 100;
    IconTextElement& menu = buttons_[kMenu];
    menu.setFlag(kFlagVisible, true);
    // Halves what 80 percent of the height and the border leave over: height 60 and border 1 give
    // (60 - 48 - 1) / 2 = 5, so the insets are 6 above and 5 below.
    const int m = (h - h * 80 / 100 - borderWidth) / 2;
    menu.setVerticalInsets(m + borderWidth, m);
    menu.insetLeft = 0;
    menu.insetRight = 3;
    menu.setBounds(r.right - width + 1, r.top, r.right, r.bottom);
    menu.captionPixels = h * 40 / 100;
    // Back to the text face; in Cursor mode showMenuShape() turns the glyph on again afterwards.
    menu.useShape = false;
    setMenuText(presentString(kTextMenu, 6));
}

// The action buttons share the room left of the menu button; a bar too
// narrow for all of them drops the SMS button, then the itinerary button.
void ActionBarPane::layoutCursorButtons() {
    const Rect& r = bounds_;
    const Rect& menu = buttons_[kMenu].bounds();
    const int mh = menu.bottom - menu.top + 1, mw = menu.right - menu.left + 1;
    // Takes nine tenths of the menu button's shorter side: 60 high and 129 wide gives 54, hence
    // the 48 icons.
    const int iconSize = iconSizeFor(std::min(mh * 90 / 100, mw * 90 / 100));
    auto icon = [iconSize](IconTextElement& b, const char* name) {
        b.image.setImageName((std::to_string(iconSize) + "/" + name).c_str());
    };
    icon(buttons_[kFavourite], pickedFavourite ? "heart_edit" : "heart_add");
    icon(buttons_[kItinerary], "add_to_itinerary");
    icon(buttons_[kNavigate], "wheel2");
    std::vector<Button> shown = {kFavourite, kItinerary};
    if (canSendSms) {
        icon(buttons_[kSms], "mobilephone2");
        shown.push_back(kSms);
    }
    // Navigating from here needs a fix status of at least 2, the same bound below which
    // setGpsQuality() clears the guidance copy.
    if (fixStatus >= 2) {
        shown.push_back(kNavigate);
    }
    const int b = menu.bottom - menu.top;
    // Spreads n buttons of width b with n + 1 equal gaps. On a portrait bar 240 wide and 60 high,
    // with a menu button 48 wide, four buttons give (239 - 236 - 47 - 6) / 5 = -10, so the SMS
    // button goes; three give (239 - 177 - 47 - 6) / 4 = 2 and fit.
    auto gap = [&](int n) { return (r.right - r.left - n * b - (menu.right - menu.left) - 6) / (n + 1); };
    while (gap(int(shown.size())) < 0) {
        auto drop = std::find(shown.begin(), shown.end(), kSms);
        if (drop == shown.end()) {
            drop = std::find(shown.begin(), shown.end(), kItinerary);
        }
        // The favourite and navigate buttons are not dropped, so the loop must end here even if
        // the gap is still negative.
        if (drop == shown.end()) {
            break;
        }
        shown.erase(drop);
    }
    const int g = gap(int(shown.size()));
    int x = r.left + g;
    for (Button which : shown) {
        IconTextElement& button = buttons_[size_t(which)];
        button.setFlag(kFlagVisible, true);
        button.setBounds(x, menu.top, x + b - 1, menu.bottom);
        x += g + b;
    }
    showMenuShape();
    setMenuText("");
}

// The menu glyph stands in a square in the middle of the button, in the
// button's shape colour: stretched over the whole wide button it would
// shrink to a sliver.
void ActionBarPane::showMenuShape() {
    IconTextElement& menu = buttons_[kMenu];
    ShapeIconElement& glyph = menu.shape;
    const uint32_t colour = UIScheme::current().NavigationBarMenuButtonShapeColor;
    // Each layout in Cursor mode comes through here, so a redraw is asked for only when the look
    // changes.
    if (!menu.useShape || glyph.fillColour != colour || glyph.ownColours) {
        menu.invalidate();
    }
    menu.useShape = true;
    glyph.shape = &builtinShape(BuiltinShape::Menu);
    glyph.fillColour = colour;
    glyph.ownColours = false;
    // Shrinks the box to a centred square: 100 by 40 at the origin gives side 40 and x = 30. A box
    // that is already square keeps its place, so repeated calls do not move it.
    const Rect box = glyph.bounds();
    const int side = std::min(box.right - box.left, box.bottom - box.top);
    const int x = (box.left + box.right - side) / 2, y = (box.top + box.bottom - side) / 2;
    glyph.setBounds(x, y, x + side, y + side);
}

void ActionBarPane::setMenuText(const std::string& text) {
    IconTextElement& menu = buttons_[kMenu];
    if (menu.caption != text) {
        menu.caption = text;
        menu.invalidate();
    }
}

void ActionBarPane::refreshTexts() {
    // Passing the stored status changes no state; it only writes the caption again in FreeMap
    // mode.
    setGpsQuality(gpsQuality_);
    progressText = presentString(kTextCalculating, 6) + "...";
    if (mode == MapScreenMode::ItineraryPreview || mode == MapScreenMode::LocationPreview) {
        setMenuText(presentString(kTextPreviewMenu, 6));
    } else if (mode == MapScreenMode::Cursor) {
        setMenuText("");
    } else {
        setMenuText(presentString(kTextMenu, 6));
    }
}

// In FreeMap mode -1 shows one text and 0 or 1 another; 2 and above, kNoStatus included, leave the
// caption as it is. gpsQuality_ starts as kNoStatus, so the first real report counts as a change.
void ActionBarPane::setGpsQuality(int32_t status) {
    const bool changed = status != gpsQuality_;
    if (changed) {
        gpsQuality_ = status;
        if (status < 2 && mode != MapScreenMode::Navigation) {
            // Later records are then compared with a blank copy and not with a stale one;
            // Navigation mode keeps its copy when the fix is lost.
            copy_ = GuidanceInfo{};
        }
    }
    if (mode == MapScreenMode::FreeMap) {
        if (status == -1) {
            caption_.setText(presentString(kTextNoGps, 6).c_str());
        } else if (status == 0 || status == 1) {
            caption_.setText(presentString(kTextNoFix, 6).c_str());
        }
    }
    if (changed) {
        invalidate();
    }
}

void ActionBarPane::setGuidanceInfo(const GuidanceInfo& info, bool nameChanged) {
    copy_ = info;
    if (nameChanged) {
        // A temporary string lives until the whole statement ends, so its c_str() stays valid
        // during setText().
        caption_.setText(info.currentRoadName.empty() ? presentString(kTextUnnamed, 6).c_str()
                                                      : info.currentRoadName.c_str());
    }
    caption_.invalidate();
}

void ActionBarPane::setTitleText(const std::string& text) {
    if (text == titleText_) return;
    titleText_ = text;
    showPreviewTexts();
}

void ActionBarPane::setDetailText(const std::string& text) {
    if (text == detailText_) return;
    detailText_ = text;
    showPreviewTexts();
}

void ActionBarPane::showPreviewTexts() {
    // "Home" and "2 km" give "Home: 2 km"; if one is empty, the other stands alone without the
    // colon.
    const std::string shown =
        titleText_.empty() || detailText_.empty() ? titleText_ + detailText_ : titleText_ + ": " + detailText_;
    caption_.setText(shown.c_str());
    caption_.invalidate();
}

void ActionBarPane::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    canvas.fillMode = RasterCanvas::kNone;
    // The pen is at least 1 wide, so the top line is drawn even with a borderWidth of 0.
    canvas.penWidth = std::max<int>(1, borderWidth);
    canvas.setStrokeColor(UIScheme::current().MapDialogWidgetBorderColor);
    canvas.drawLine(bounds_.left, bounds_.top, bounds_.right, bounds_.top, false);
    // Undoes the kNone set for the line, so that later painting fills its shapes again.
    canvas.fillMode = RasterCanvas::kSolid;
}

int ActionBarPane::commandOf(const UIElement* element) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (&buttons_[i] == element) {
            return kCommands[i];
        }
    }
    // The caption and the bar itself are not in buttons_, so a tap on either ends here.
    return kBarCommand;
}

// What the pen can hold: a button, the caption, or the bar itself for any
// other place on it but the volume control.
UIElement* ActionBarPane::pressable(UIElement* element) {
    for (IconTextElement& b : buttons_) {
        if (&b == element) {
            return element;
        }
    }
    if (element == &caption_) {
        return element;
    }
    // Other children, such as the progress panel, count as the bar; the volume control's parts and
    // elements outside the bar cannot be held.
    if (element == nullptr || (volume_ && isWithin(element, volume_.get())) || !isWithin(element, this)) {
        return nullptr;
    }
    return this;
}

void ActionBarPane::releasePressed() {
    if (pressed_ != nullptr) {
        pressed_->setPressed(false);
        pressed_->invalidate();
        pressed_ = nullptr;
    }
}

// A release is credited to the child held down, wherever the pen is lifted;
// moving onto another child lets go of it without a command.
void ActionBarPane::handlePointer(int kind, PointerEvent& event) {
    // Comes before the press logic, so events on the volume control leave pressed_ unchanged.
    if (volume_ && volume_->isVisible() && event.element != nullptr && isWithin(event.element, volume_.get())) {
        volume_->handlePointer(kind, event);
        return;
    }
    UIElement* under = pressable(event.element);
    if (kind == kPointerPress) {
        // If the last press never got its release, the former element must not stay drawn as held.
        releasePressed();
        if (under != nullptr) {
            pressed_ = under;
            pressed_->setPressed(true);
            pressed_->invalidate();
        }
        return;
    }
    if (kind == kPointerRelease) {
        if (pressed_ == nullptr) {
            return;
        }
        // Must be read before releasePressed(), which sets pressed_ to null.
        const int command = commandOf(pressed_);
        releasePressed();
        // Sent last, once the held state is cleared: nothing of the bar is used after the handler,
        // whatever it does to the bar. Without a container at the root the command is dropped.
        if (UIElement* top = root(); top != nullptr && top->isContainer()) {
            static_cast<UIComponent*>(top)->handleEvent(1, command);
        }
        return;
    }
    // Handles the other kinds, such as moves. Once the pen has slid off, pressed_ is null, so the
    // later release sends nothing, even if the pen came back to the same element.
    if (pressed_ != nullptr && under != pressed_) {
        releasePressed();
    }
}

}  // namespace korvel

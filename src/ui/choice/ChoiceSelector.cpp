/*
 * Shows one option out of a list that belongs to someone else and steps to the next on a tap or
 * Enter. Selecting an option copies its text into the caption and loads its icon; setBounds then
 * places both, and paint draws them over a box that appears while the button is selected and
 * enabled. Input goes through the pressed and selected flags, and the step happens on release.
 */
#include "ui/choice/ChoiceSelector.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

// With a filled list, this first selection also fixes initialIndex_ at 0. With an empty or null
// list nothing is selected, and the first later selection that succeeds sets it.
ChoiceSelector::ChoiceSelector(const std::vector<ChoiceOption*>* options) : options_(options) {
    addChild(&caption_);
    setFlag(kFlagPressed, false);
    setFlag(kFlagSelected, false);
    setFlag(kFlagEnabled, true);
    selectIndex(0);
}

ChoiceSelector::~ChoiceSelector() {
    removeAllChildren();
}

void ChoiceSelector::joinStack(DialogStack& stack) {
    UIComponent::joinStack(stack);
    // Just the size is noted here; the icon already loaded is replaced at the next selection or
    // setBounds.
    iconSize_ = stack.canvas().iconStep;
}

void ChoiceSelector::loadIcon(const ChoiceOption& option) {
    // An option without an icon keeps the previous one on show.
    if (!option.iconName.empty()) icon_.loadNamed(sizedIconName({}, iconSize_, option.iconName));
}

// Out-of-range values do not wrap by remainder: with three options, -1 and -5 both give 2, while 3
// and 7 give 0. An empty list leaves everything as it was.
void ChoiceSelector::selectIndex(int index) {
    if (options_ == nullptr || options_->empty()) return;
    const int n = int(options_->size());
    if (index < 0) {
        index = n - 1;
    } else if (index >= n) {
        index = 0;
    }
    currentIndex_ = index;
    if (firstPending_) {
        initialIndex_ = index;
        firstPending_ = false;
    }
    const ChoiceOption* option = (*options_)[size_t(index)];
    // A null entry still becomes the current index, but the caption and icon of the previous
    // option stay on show.
    if (option == nullptr) return;
    if (option->text) caption_.setText(option->text->c_str());
    loadIcon(*option);
}

bool ChoiceSelector::selectByName(const std::string& name) {
    if (options_ == nullptr) return false;
    for (size_t i = 0; i < options_->size(); ++i) {
        if ((*options_)[i] != nullptr && (*options_)[i]->name == name) {
            selectIndex(int(i));
            return true;
        }
    }
    return false;
}

void ChoiceSelector::setSelected(bool selected) {
    if (hasFlag(kFlagSelected) == selected) return;
    setFlag(kFlagSelected, selected);
    if (selected) {
        caption_.select();
    } else {
        caption_.deselect();
    }
    invalidate();
}

void ChoiceSelector::setPressed(bool pressed) {
    if (hasFlag(kFlagPressed) == pressed) return;
    setFlag(kFlagPressed, pressed);
    invalidate();
}

void ChoiceSelector::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    setFlag(kFlagRightToLeft, toolkitEnvironment().rightToLeft());
    UIElement::setBounds(left, top, right, bottom);
    radius_ = (bottom - top) * 6 / 100;
    // Small buttons get a fixed extra margin: a height difference of 24 gives radius 1 and margins
    // of 5 and 3, while 50 gives radius 3 and margins of 3.
    marginH_ = radius_ < 2 ? radius_ + 4 : radius_;
    marginV_ = radius_ < 2 ? radius_ + 2 : radius_;
    // The scheme's colour is set again at each call, so setTextColour must come after setBounds to
    // last.
    caption_.colour = UIScheme::current().ImageButtonTextColor;
    // The icon is loaded again because the icon size may have changed since the selection. The
    // index is checked first, as the owner may have shortened the list.
    if (options_ != nullptr && currentIndex_ < int(options_->size()) && (*options_)[size_t(currentIndex_)] != nullptr) {
        loadIcon(*(*options_)[size_t(currentIndex_)]);
    }

    Rect text;
    if (!icon_) {
        iconAt_ = {left, top};
        text = {left + marginH_, top + marginV_, right - marginH_, bottom - marginV_};
    } else if (iconPlacement == kIconLeft) {
        // The icon is centred on the height and the caption takes the rows beside it, so the
        // icon's height sets the font size: 24 gives 25 rows and a font of 13.
        iconAt_ = {left + marginH_, top + (bottom - top + 1 + 1) / 2 - icon_.height() / 2};
        text = {iconAt_.x + 2 * marginH_ + icon_.width(), iconAt_.y, right - marginH_, iconAt_.y + icon_.height()};
    } else {
        iconAt_ = {left + (right - left + 1 + 1) / 2 - icon_.width() / 2, top + radius_};
        text = {left + marginH_, iconAt_.y + marginV_ + icon_.height(), right - marginH_, bottom - marginV_};
    }
    // The caption's text takes 55 % of the height it is given.
    caption_.fontSize = (text.bottom - text.top + 1) * 55 / 100;
    caption_.setBounds(text);
}

void ChoiceSelector::paint(RasterCanvas& canvas) {
    canvas.penWidth = 1;
    const UIScheme& scheme = UIScheme::current();
    if (hasFlag(kFlagSelected) && hasFlag(kFlagEnabled)) {
        const bool pressed = hasFlag(kFlagPressed);
        canvas.penWidth = pressed ? 2 : 1;
        canvas.fillMode = RasterCanvas::kSolid;
        canvas.setFillColor(pressed ? scheme.ImageButtonPressedBackgroundColor : scheme.ImageButtonBackgroundColor);
        canvas.setStrokeColor(scheme.ImageButtonSelectedBorderColor);
        canvas.drawRoundRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom, radius_, radius_, radius_,
                             radius_, true);
    }
    drawRowImage(canvas, icon_, iconAt_.x, iconAt_.y, false);
    caption_.paint(canvas);
}

// The key-down gives the pressed look and the key-up takes the step. With cycling off, the look
// still changes but the option stays.
void ChoiceSelector::handleEvent(int kind, intptr_t code) {
    if (code != ENKey_Enter || !hasFlag(kFlagEnabled)) return;
    if (kind == kEventKindKeyDown) {
        setPressed(true);
        invalidate();
    } else if (kind == kEventKindKeyUp) {
        setPressed(false);
        if (cycling) stepToNext();
        invalidate();
    }
}

// A press selects the button, and a release counts while it is still selected, so deselecting it
// in between cancels the step. The event's position is not examined here.
void ChoiceSelector::handlePointer(int kind, PointerEvent& /*event*/) {
    if (!isVisible() || !hasFlag(kFlagEnabled)) return;
    if (kind == kPointerPress) {
        setSelected(true);
        setPressed(true);
        invalidate();
    } else if (kind == kPointerRelease && hasFlag(kFlagSelected)) {
        setPressed(false);
        if (cycling) stepToNext();
        invalidate();
    }
}

}  // namespace korvel

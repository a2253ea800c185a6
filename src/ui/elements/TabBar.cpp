/*
 * Builds a strip of overlapping tab buttons from the dialog's records, lays them out, paints them
 * and moves the selection by key or pointer. rebuild creates the buttons but gives them no
 * rectangles; setBounds or layoutTabs has to follow, and that is when a button picks its icon
 * size, caption and icon. selectedIndex holds the selection, and paint sets the buttons' selected
 * flags from it again on every pass. buttons_ owns the buttons while the component's child list
 * also refers to them, so they leave that list before they are destroyed.
 */
#include "ui/elements/TabBar.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/UIDialog.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

TabButton::TabButton(int index, const std::string& iconName, const std::string& iconFolder, int textId)
    : index_(index), textId_(textId), iconName_(iconName), iconFolder_(iconFolder) {
    // Stays hidden until setBounds knows whether the text exists.
    caption.setFlag(kFlagVisible, false);
}

TabButton::~TabButton() {
    releaseCachedImage(icon_);
}

void TabButton::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIComponent::setBounds(left, top, right, bottom);
    penWidth_ = 1;
    const int h = bottom - top + 1;
    cornerRadius_ = h / 3;
    RasterCanvas* canvas = stackCanvas();
    iconSize_ = canvas != nullptr ? canvas->iconStep : 16;
    // The icon has to fit the height less the corner radius. A button 60 high has a radius of 20,
    // so a step of 48 exceeds the 40 left and the loop settles on 32; 16 is used even where it
    // does not fit.
    if (iconSize_ > h - cornerRadius_) {
        iconSize_ = 16;
        for (int size : {128, 64, 48, 32, 24, 16}) {
            if (size <= h - cornerRadius_) {
                iconSize_ = size;
                break;
            }
        }
    }
    const char* text = getString(textId_, 6);
    const bool hasText = std::string_view(text) != LanguageTable::kMissingText;
    caption.setFlag(kFlagVisible, hasText);
    if (hasText) {
        caption.attachCanvas(canvas, boldFace(canvas, uiPointsToPixels(canvas, 6)), uiPointsToPixels(canvas, 8));
        caption.colour = UIScheme::current().FooterTextColor;
        caption.align = kAlignCentre | kAlignMiddle;
        caption.setText(text);
        caption.setBounds(left + cornerRadius_ / 2, top, right - cornerRadius_ / 2, bottom);
    }
    // Comes last because the icon's path and position depend on iconSize_ and bounds_.
    loadIcon();
}

void TabButton::loadIcon() {
    releaseCachedImage(icon_);
    // Cleared at once, so that after the early return below neither paint nor a later release
    // meets the image already handed back.
    icon_ = nullptr;
    if (iconName_.empty()) return;
    // Folder tabs, size 32 and name mail give tabs/32/mail.
    iconPath_ = iconFolder_.empty() ? safeFormat("%d/%s", {iconSize_, iconName_})
                                    : safeFormat("%s/%d/%s", {iconFolder_, iconSize_, iconName_});
    icon_ = loadCachedImage(iconPath_, true);
    if (icon_ != nullptr) {
        iconAt_ = {(bounds_.left + bounds_.right) / 2 - iconSize_ / 2,
                   (bounds_.top + bounds_.bottom) / 2 - iconSize_ / 2};
    }
}

void TabButton::paint(RasterCanvas& canvas) {
    const UIScheme& s = UIScheme::current();
    const Rect& b = bounds_;
    const bool selected = hasFlag(kFlagSelected);
    const int r = cornerRadius_;
    const uint32_t from = selected ? s.TabButtonSelectedFromColor : s.TabButtonFromColor;
    const uint32_t to = selected ? s.TabButtonSelectedToColor : s.TabButtonToColor;
    gradient_.set(b.left, b.top, from, b.left, b.bottom, to, true);
    canvas.setAntialias(true);
    canvas.gradient = &gradient_;
    canvas.fillMode = RasterCanvas::kFillGradient;
    if (selected) {
        canvas.drawRoundRect(b.left + 1, b.top + 1, b.right - 1, b.bottom, r, r, 0, 0, false);
    } else {
        canvas.drawRoundRect(b.left, b.top + 1, b.right, b.bottom - 1, r, r, 0, 0, false);
    }
    canvas.gradient = nullptr;
    canvas.fillMode = RasterCanvas::kNone;
    canvas.penWidth = std::max(1, penWidth_);
    canvas.setStrokeColor(s.TabButtonBorderColor);
    if (selected) {
        canvas.drawRoundRect(b.left, b.top + 1, b.right, b.bottom, r, r, 0, 0, true);
        // The end colour of the gradient covers the border along the bottom, so the selected tab
        // opens onto what lies below it.
        canvas.setStrokeColor(s.TabButtonSelectedToColor);
        canvas.drawLine(b.left + 1, b.bottom, b.right - 1, b.bottom, false);
    } else {
        canvas.drawLine(b.left, b.bottom, b.right, b.bottom, false);
    }
    canvas.fillMode = RasterCanvas::kSolid;
    // The caption is a fallback: it shows only when no icon was loaded.
    if (icon_ != nullptr) {
        canvas.drawImage(*icon_, int16_t(iconAt_.x), int16_t(iconAt_.y));
    } else if (caption.isVisible()) {
        caption.paint(canvas);
    }
}

TabBar::TabBar() {
    backgroundColour = UIScheme::current().DialogBackground;
    setFlag(kFlagOpaque, true);
}

TabBar::~TabBar() {
    removeAllChildren();
}

void TabBar::rebuild() {
    removeAllChildren();
    buttons_.clear();
    if (tabList == nullptr || tabList->empty()) {
        selectedIndex = 0;
        return;
    }
    bool selectionFound = false;
    for (size_t i = 0; i < tabList->size(); ++i) {
        TabEntry* entry = (*tabList)[i].get();
        if (entry == nullptr) continue;
        auto button = std::make_unique<TabButton>(int(i), entry->iconName, entry->iconFolder, entry->textId);
        const bool isSelected = int(i) == selectedIndex;
        // The first record's button is flagged too, which covers a selectedIndex that matches no
        // record; paint clears the flag when another tab is selected.
        if (i == 0 || isSelected) button->setFlag(kFlagSelected, true);
        selectionFound = selectionFound || isSelected;
        entry->index = int32_t(i);
        addChild(button.get());
        buttons_.push_back(std::move(button));
    }
    if (!selectionFound) selectedIndex = 0;
}

void TabBar::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIComponent::setBounds(left, top, right, bottom);
    layoutTabs();
}

void TabBar::layoutTabs() {
    const Rect& b = bounds_;
    const int h = b.bottom - b.top + 1;
    const int w = b.right - b.left + 1;
    const int n = buttonCount();
    const int o = h / 6;
    int t = 0;
    if (n > 0) {
        // o is the overlap and t the width, so neighbours start t - o apart. A strip 300 wide and
        // 60 high with three tabs has o = 10 and t = 110, and the buttons start 100 apart.
        t = w / n + o;
        if (t <= 48) t = 48;
    }
    const int start = n * t < w ? (b.left + b.right) / 2 - (n * t) / 2 : b.left;
    for (int i = 0; i < n; ++i) {
        const int x = start + i * (t - o);
        buttons_[size_t(i)]->setBounds(x, b.top, x + t, b.bottom);
    }
}

void TabBar::paint(RasterCanvas& canvas) {
    UIComponent::paint(canvas);
    canvas.setFillColor(backgroundColour);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    paintOrder_.clear();
    const int n = buttonCount();
    auto paintButton = [&](int i) {
        if (i == selectedIndex) return;
        TabButton& button = *buttons_[size_t(i)];
        button.setFlag(kFlagSelected, false);
        button.paint(canvas);
        paintOrder_.push_back(i);
    };
    // Buttons drawn later cover their neighbours, so the pass starts at the end farther from the
    // selection. With five tabs, selection 3 gives the order 0, 1, 2, 4, 3 and selection 1 gives
    // 4, 3, 2, 0, 1.
    if (selectedIndex > n / 2) {
        for (int i = 0; i < n; ++i) paintButton(i);
    } else {
        for (int i = n - 1; i >= 0; --i) paintButton(i);
    }
    if (TabButton* selected = button(selectedIndex)) {
        selected->setFlag(kFlagSelected, true);
        selected->paint(canvas);
        paintOrder_.push_back(selectedIndex);
    }
    for (auto& button : buttons_) button->setFlag(kFlagDirty, false);
}

void TabBar::switchTab(TabButton* previous, TabButton* chosen, bool pressed) {
    // previous may be null or the chosen tab itself, which then just takes the new pressed state;
    // chosen must not be null.
    if (previous != nullptr && previous != chosen) {
        previous->setFlag(kFlagSelected, false);
        previous->setPressed(false);
        previous->invalidate();
    }
    chosen->setFlag(kFlagSelected, true);
    chosen->setPressed(pressed);
    chosen->invalidate();
    selectedIndex = chosen->index();
}

void TabBar::handleEvent(int kind, intptr_t code) {
    if (code != ENKey_Left && code != ENKey_Right) return;
    if (kind != kEventKindKeyDown) return;
    TabButton* previous = button(selectedIndex);
    if (code == ENKey_Left && selectedIndex > 0) --selectedIndex;
    if (code == ENKey_Right && selectedIndex < buttonCount() - 1) ++selectedIndex;
    TabButton* next = button(selectedIndex);
    // At either end, or with no buttons, the selection has not moved and nothing is repainted.
    if (previous == next) return;
    if (previous != nullptr) {
        previous->setPressed(false);
        previous->setFlag(kFlagSelected, false);
        previous->invalidate();
    }
    if (next != nullptr) {
        next->setPressed(false);
        next->setFlag(kFlagSelected, true);
        next->invalidate();
    }
}

bool TabBar::routePointer(int kind, PointerEvent& event, UIComponent& owner) {
    if (!isVisible() || !bounds_.contains(UIPoint{event.x, event.y})) return false;
    handlePointer(kind, event);
    // Sent after the tabs have handled the release, so the owner finds selectedIndex already
    // updated.
    if (kind == kPointerRelease) owner.handleCommand(ENKey_Tab);
    return true;
}

void TabBar::handlePointer(int kind, PointerEvent& event) {
    const UIPoint point{event.x, event.y};
    TabButton* selected = button(selectedIndex);
    if (kind != kPointerMove) {
        for (auto& candidate : buttons_) {
            if (!candidate->bounds().contains(point)) continue;
            // A press selects the tab under it at once, but a release does so only on a tab that
            // is still pressed. Pressing one tab, sliding onto another and letting go keeps the
            // first selected and clears its pressed state.
            const bool chosen = kind == kPointerPress || candidate->hasFlag(kFlagPressed);
            switchTab(selected,
                      chosen                ? candidate.get()
                      : selected != nullptr ? selected
                                            : candidate.get(),
                      kind == kPointerPress);
            return;
        }
    }
    // Reached by moves and by events that hit no button: once the pointer is off the selected tab,
    // the tab loses its pressed state but stays selected.
    if (selected == nullptr) return;
    if (bounds_.contains(point) && selected->bounds().contains(point)) return;
    selected->setFlag(kFlagSelected, true);
    selected->setPressed(false);
    selected->invalidate();
}

}  // namespace korvel

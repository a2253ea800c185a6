/*
 * Shows a received place or shared category and offers the buttons that fit it. The constructor
 * parses the text into location_ or category_, and build() derives focusList_ from the result.
 * Layout, focus movement and hit testing all work from that list, which runs from the bottom
 * button to the top one. Pen and keys meet in handleEvent(), where the release of Enter passes
 * through handleCommand() to activate(), which acts on focused_. Saving adds a favourite first and
 * a recent destination second, because the second needs the id of the first.
 */
#include "screens/messages/ReceivedSMSDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "favourites/FavouritesDB.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/text/UiFonts.h"
#include "ui/text/Utf8Characters.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

// Language texts of table 6, with the words shown when a table lacks one.
struct Caption {
    int id;
    const char* fallback;
};
constexpr Caption kCloseText{97, "Close"};
constexpr Caption kAcceptText{370, "Accept"};
constexpr Caption kDismissText{191, "Dismiss"};
constexpr Caption kSaveText{192, "Save"};
constexpr Caption kSavedText{282, "Saved"};
constexpr Caption kGoText{50, "Go"};
// messageText() fills the slots in order, sender first and place second, so a text in the language
// table needs the same order. The tags are markup for textPane_.
constexpr Caption kLocationFormat{26, "%s sent you a place:<br><b>%s</b>"};
constexpr Caption kCategoryFormat{368, "%s shares the favourites category <b>%s</b> with you."};

std::string languageText(const Caption& caption) {
    const char* text = LanguageTable::global().getString(caption.id, 6);
    // Three cases lead to the built-in words: no entry, an empty entry, and the marker the table
    // gives for a missing text.
    if (text == nullptr || *text == '\0' || std::strcmp(text, LanguageTable::kMissingText) == 0) {
        return caption.fallback;
    }
    return text;
}

// The commands that leave the dialog to the global handling.
bool isPassedCommand(intptr_t code) {
    switch (code) {
        case -27:
        case -26:
        case -25:
        case 6:
        case 7:
        case -29:
        // Up and Down are handled by this dialog's handleCommand(), which moves the focus; the
        // other codes reach UIDialog through its default case.
        case ENKey_Up:
        case ENKey_Down:
            return true;
        default:
            return false;
    }
}

void setGradient(SoftKeyBar& button, uint32_t topFrom, uint32_t topTo, uint32_t bottomFrom, uint32_t bottomTo) {
    SoftKeyBar::ColourSet& colours = button.colours[0];
    colours = {true, topFrom, topTo, bottomFrom, bottomTo};
}

}  // namespace

ReceivedSMSDialog::ReceivedSMSDialog(DialogStack& stack, ReceivedMessageServices services, int kind,
                                     const std::string& sender, const std::string& text)
    : stack_(stack), services_(std::move(services)) {
    // An empty text leaves both optionals unset, and build() then offers the close button alone. A
    // kind other than kLocation is read as a category.
    if (!text.empty()) {
        if (kind == kLocation) {
            location_ = readLocationMessage(sender, text);
        } else {
            category_ = readCategoryMessage(sender, text);
        }
    }
    build();
}

ReceivedSMSDialog::~ReceivedSMSDialog() {
    // The children are members of this object, so they are detached here while they are still
    // alive.
    removeAllChildren();
}

// The order in each list is the order on screen from the bottom up, and layout() and
// handleCommand() both rely on it. Each branch puts in at least one button, so front() and back()
// are valid. The first entry takes the focus, so Enter on a fresh dialog closes it; saving or
// accepting needs a move up first.
void ReceivedSMSDialog::build() {
    addChild(&background_);
    addChild(&panel_);
    addChild(&textPane_);
    if (category_) {
        focusList_ = {&close_, &accept_};
    } else if (location_ && location_->hasPosition()) {
        focusList_ = {&dismiss_, &save_, &go_};
    } else if (location_) {
        // A place that cannot be read is shown, but never kept or driven to.
        focusList_ = {&dismiss_};
    } else {
        focusList_ = {&close_};
    }
    for (SoftKeyBar* button : focusList_) {
        button->setFlag(kFlagEnabled, true);
        button->setFlag(kFlagVisible, true);
        addChild(button);
    }
    focused_ = focusList_.front();
}

std::string ReceivedSMSDialog::messageText() const {
    if (category_) {
        return safeFormat(languageText(kCategoryFormat), {category_->sender, category_->name});
    }
    if (location_) {
        // An empty sender or a lacking description becomes a single space, so both slots of the
        // format are still filled.
        const std::string& sender = location_->sender.empty() ? std::string(" ") : location_->sender;
        return safeFormat(languageText(kLocationFormat), {sender, location_->description.value_or(" ")});
    }
    return {};
}

void ReceivedSMSDialog::onShow() {
    captions_[0] = languageText(kCloseText);
    captions_[1] = languageText(kAcceptText);
    captions_[2] = languageText(kDismissText);
    // The enabled flag of save_ doubles as the record of a save: saveLocation() clears it, so a
    // later layout, which calls onShow() again, keeps the saved caption.
    captions_[3] = languageText(save_.hasFlag(kFlagEnabled) ? kSaveText : kSavedText);
    captions_[4] = languageText(kGoText);
    SoftKeyBar* buttons[] = {&close_, &accept_, &dismiss_, &save_, &go_};
    for (size_t i = 0; i < 5; ++i) {
        buttons[i]->setCaption(captions_[i].c_str());
        buttons[i]->invalidate();
    }
    text_ = messageText();
    textPane_.setText(text_.c_str());
}

// Reads the enabled flag at the time of the call, so it has to run again after that flag or the
// focus changes. The focus comes as an argument because setFocus() updates focused_ only at its
// end.
void ReceivedSMSDialog::colourButton(SoftKeyBar& button, bool focused) {
    const UIScheme& s = UIScheme::current();
    const bool enabled = button.hasFlag(kFlagEnabled);
    if (enabled && !focused) {
        setGradient(button, s.PoiInfoButtonTopMiddleFromColor, s.PoiInfoButtonTopMiddleToColor,
                    s.PoiInfoButtonMiddleBottomFromColor, s.PoiInfoButtonMiddleBottomToColor);
    } else if (enabled) {
        setGradient(button, s.OptionPaneButtonTopMiddleFromColor, s.OptionPaneButtonTopMiddleToColor,
                    s.OptionPaneButtonMiddleBottomFromColor, s.OptionPaneButtonMiddleBottomToColor);
    } else if (!focused) {
        setGradient(button, s.SoftButtonDisabledTopMiddleFromColor, s.SoftButtonDisabledTopMiddleToColor,
                    s.SoftButtonDisabledMiddleBottomFromColor, s.SoftButtonDisabledTopMiddleToColor);
    } else {
        setGradient(button, s.OptionPaneCriticalButtonMiddleBottomFromColor, s.OptionPaneCriticalButtonTopMiddleToColor,
                    s.OptionPaneCriticalButtonTopMiddleFromColor, s.OptionPaneCriticalButtonTopMiddleToColor);
    }
}

void ReceivedSMSDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    UIDialog::layout(rect, canvas);
    background_.layout(rect, canvas);
    const int H = rect.bottom - rect.top + 1;
    const int W = rect.right - rect.left + 1;
    // Buttons take a tenth of the height, but no less than kMinButtonHeight. In a view of 480 by
    // 800 pixels h is 80, g is 80 / 6 = 13 and m is 3 * 14 = 42; at a height of 320 the tenth
    // would be 32, so h becomes 45.
    const int h = std::max(H * 10 / 100, kMinButtonHeight);
    const int g = h / 6;
    const int m = 3 * (W * 3 / 100);
    int bottom = rect.bottom - g;
    for (SoftKeyBar* button : focusList_) {
        button->setBounds(rect.left + m, bottom - h, rect.right - m, bottom);
        colourButton(*button, button == focused_);
        button->setFlag(kFlagSelected, false);
        addDirtyRegion(button->bounds(), button, 1);
        // Steps up past this button and a double gap. With h = 80, g = 13 and a last row of 799,
        // the buttons span 706 to 786, 600 to 680 and 494 to 574.
        bottom -= 2 * g + h;
    }
    // The text has to be in the pane before its content height is asked for below.
    onShow();
    const int b = focusList_.back()->bounds().top - g;
    textPane_.attachCanvas(&canvas, regularFace(&canvas, uiPointsToPixels(&canvas, 6)), uiPointsToPixels(&canvas, 8));
    textPane_.colour = UIScheme::current().OptionPaneTextColor;
    textPane_.align = kAlignCentre;
    textPane_.setBounds(rect.left + m, rect.top, rect.right - m, b);
    // The pane first gets all the space above the buttons. If the text is taller than that at 8
    // points, it is laid out once more at 6 points.
    if (b - textPane_.contentHeight() < rect.top) {
        textPane_.fontSize = uiPointsToPixels(&canvas, 6);
        textPane_.relayout();
    }
    // The text is pushed down to end just above the top button, and the panel starts one gap above
    // the text where the view has room for it.
    const int textTop = b - textPane_.contentHeight();
    textPane_.setBounds(rect.left + m, textTop, rect.right - m, b);
    panel_.setBounds(rect.left, textTop - g > rect.top ? textTop - g : textTop, rect.right, rect.bottom);
    // handleEvent() accepts Enter only while the focused button carries this flag, which the loop
    // above has cleared on all of them.
    focused_->setFlag(kFlagSelected, true);
    invalidate();
}

// Does nothing for null or for a state already shown, so repeated pointer events cause no needless
// repaint.
void ReceivedSMSDialog::showPressed(SoftKeyBar* button, bool pressed) {
    if (button != nullptr && button->hasFlag(kFlagPressed) != pressed) {
        button->setPressed(pressed);
        button->invalidate();
    }
}

// Clears selection, pressed look and focus colours on the other buttons, so one button at most
// shows the focus. The button must not be null. A disabled one can take the focus but is not shown
// pressed.
void ReceivedSMSDialog::setFocus(SoftKeyBar* button, bool pressed) {
    for (SoftKeyBar* other : focusList_) {
        if (other != button) {
            other->setFlag(kFlagSelected, false);
            showPressed(other, false);
            colourButton(*other, false);
        }
    }
    button->setFlag(kFlagSelected, true);
    colourButton(*button, true);
    if (button->hasFlag(kFlagEnabled)) {
        showPressed(button, pressed);
    }
    button->invalidate();
    focused_ = button;
    invalidate();
}

// Events other than a key release only give the pressed look; the action waits for the release.
void ReceivedSMSDialog::handleEvent(int kind, intptr_t code) {
    if (kind != kEventKindKeyUp) {
        if (code == ENKey_Enter) {
            showPressed(focused_, true);
        }
        return;
    }
    if (isPassedCommand(code) || (code == ENKey_Enter && focused_->hasFlag(kFlagSelected))) {
        handleCommand(int(code));
    }
    showPressed(focused_, false);
}

SoftKeyBar* ReceivedSMSDialog::buttonAt(const PointerEvent& event) {
    const UIPoint point{event.x, event.y};
    for (SoftKeyBar* button : focusList_) {
        if (button->bounds().contains(point)) {
            return button;
        }
    }
    return nullptr;
}

// A press moves the focus to an enabled button, and a release acts only on the button that has the
// focus. Pressing one button and letting go over another therefore runs neither action.
void ReceivedSMSDialog::handlePointer(int kind, PointerEvent& event) {
    SoftKeyBar* button = buttonAt(event);
    if (button == nullptr) {
        showPressed(focused_, false);
    } else if (kind == kPointerPress) {
        if (button->hasFlag(kFlagEnabled)) {
            setFocus(button, true);
        }
    } else if (kind == kPointerRelease && button == focused_ && button->hasFlag(kFlagEnabled)) {
        showPressed(button, false);
        // The pen release is replayed as a release of Enter, so pen and keys share one path to
        // activate(). setFocus() has set the selected flag that this path requires.
        handleEvent(kEventKindKeyUp, ENKey_Enter);
    } else {
        showPressed(focused_, focused_->hasFlag(kFlagSelected));
    }
}

void ReceivedSMSDialog::handleCommand(int command) {
    const auto at = std::find(focusList_.begin(), focusList_.end(), focused_);
    switch (command) {
        case ENKey_Enter:
            activate();
            break;
        case ENKey_Up:
            // Up means the next entry, since the list starts at the bottom: from dismiss_ it goes
            // to save_, then to go_. At either end the focus stays put and does not wrap.
            if (at + 1 < focusList_.end()) {
                setFocus(*(at + 1), false);
            }
            break;
        case ENKey_Down:
            if (at != focusList_.begin()) {
                setFocus(*(at - 1), false);
            }
            break;
        default:
            UIDialog::handleCommand(command);
            break;
    }
}

void ReceivedSMSDialog::activate() {
    if (focused_ == &close_ || focused_ == &dismiss_) {
        stack_.close(this, false);
    } else if (focused_ == &accept_) {
        acceptCategory();
    } else if (focused_ == &save_) {
        saveLocation();
    } else if (focused_ == &go_) {
        saveAndNavigate();
    }
}

std::string ReceivedSMSDialog::favouriteName(const std::string& description) {
    std::string name;
    for (char c : description) {
        // The cast matters where char is signed: there the byte 0xB0 reads as -80 and would never
        // equal 176.
        if (static_cast<unsigned char>(c) == 0xB0) {
            name += "\xC2\xB0";
        } else {
            name += c;
        }
    }
    // The cut comes after the replacement because each replaced sign adds a byte: the three bytes
    // 34 38 B0 become the four bytes 34 38 C2 B0.
    return std::string(characterPrefix(name, name.size(), kMaxNameBytes));
}

void ReceivedSMSDialog::saveLocation() {
    captions_[3] = languageText(kSavedText);
    save_.setCaption(captions_[3].c_str());
    // Once disabled, the button no longer reacts to the pen, as handlePointer() checks this flag.
    // The colours are set after it because they depend on it.
    save_.setFlag(kFlagEnabled, false);
    colourButton(save_, focused_ == &save_);
    save_.invalidate();
    if (!location_ || !location_->hasPosition() || services_.favourites == nullptr) {
        return;
    }
    FavouritesDB& favourites = *services_.favourites;
    FavouriteRecord record;
    record.x = location_->x;
    record.y = location_->y;
    record.name = favouriteName(location_->description.value_or(std::string()));
    // The category is looked up inside its group, and the favourite takes over that category's
    // icon, or an empty icon name if there is none.
    record.categoryId = favourites.categoryIdByName(kSavedCategory, favourites.groupIdByName(kSavedGroup));
    record.iconName = favourites.categoryIcon(record.categoryId).value_or(std::string());
    if (!favourites.addFavourite(record, 0, false)) {
        return;
    }
    RecentDestination recent;
    recent.type = kRecentFavourite;
    // addFavourite() is used only for success or failure, so the id is found by searching for the
    // new record with the same shortened name, position and category.
    recent.id = uint32_t(favourites.findFavourite(record.name, record.x, record.y, record.categoryId));
    recent.x = record.x;
    recent.y = record.y;
    recent.text = record.name;
    recent.icon = record.iconName;
    if (services_.addRecent) {
        services_.addRecent(recent);
    }
}

// Navigation does not depend on the save: it starts for a readable position even when there is no
// favourites store or the store refuses the record.
void ReceivedSMSDialog::saveAndNavigate() {
    saveLocation();
    if (location_ && location_->hasPosition() && services_.navigateTo) {
        services_.navigateTo(location_->x, location_->y);
    }
}

void ReceivedSMSDialog::acceptCategory() {
    // The dialog goes first: nothing of it is used after the close.
    const std::optional<ReceivedCategory> category = category_;
    // The copy keeps the callbacks alive for the call below, which runs after the close.
    const ReceivedMessageServices services = services_;
    DialogStack& stack = stack_;
    stack.close(this, false);
    UIDialog* dialog =
        category && services.sharedCategoryDialog ? services.sharedCategoryDialog(category->id) : nullptr;
    if (dialog == nullptr) {
        return;
    }
    // The top is read after the close, so it no longer means this dialog. An open categories
    // dialog is replaced only once its successor exists; when none could be made, the return above
    // leaves it open.
    if (UIDialog* top = stack.top(); top != nullptr && top->getDialogId() == kCategoriesDialogId) {
        stack.close(top, false);
    }
    stack.show(dialog);
}

}  // namespace korvel

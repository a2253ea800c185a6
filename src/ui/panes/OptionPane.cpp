/*
 * Shows a message in a framed panel with up to two buttons and reports a single result to whoever
 * asked. The button set number selects the captions, the visible keys and the result of each key.
 * Pointer and key input meet in handleEvent(), which tracks the pressed state and calls
 * handleCommand(); from there closeWith() closes the pane and report() delivers the result. Two
 * flags keep the result from being delivered twice, even when the pane is removed from outside.
 * MessagePane reuses all this with its buttons hidden.
 */
#include "ui/panes/OptionPane.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/StackHost.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/UiFonts.h"
#include "ui/text/Utf8Characters.h"
#include "ui/theme/UIScheme.h"

#include <cstring>

namespace korvel {

namespace {

// One row of the table below: the language id and built-in caption of each key, and the results by
// key. An id of 0 means an empty caption.
struct ButtonSet {
    int leftId;
    const char* leftText;
    int rightId;
    const char* rightText;
    int results[3];  // keys 10, 11 and 1
};

// Sets 0 to 6; any other set shows the set-1 captions without buttons.
constexpr ButtonSet kButtonSets[] = {
    {0, nullptr, 0, nullptr, {0, 0, 0}},
    {96, "Ok", 0, nullptr, {ENKey_Ok, ENKey_Ok, ENKey_Ok}},
    {94, "Yes", 95, "No", {ENKey_Yes, ENKey_No, ENKey_No}},
    {96, "Ok", 97, "Cancel", {ENKey_Ok, ENKey_Cancel, ENKey_Cancel}},
    {97, "Cancel", 96, "Ok", {ENKey_Cancel, ENKey_Ok, ENKey_Ok}},
    {97, "Cancel", 0, nullptr, {ENKey_Cancel, ENKey_Cancel, ENKey_Cancel}},
    {56, "Exit", 0, nullptr, {ENKey_Enter, ENKey_Enter, ENKey_Enter}},
};

const ButtonSet& buttonSetOf(int set) {
    return kButtonSets[set >= 0 && set <= 6 ? set : 1];
}

// Called from each layout, so the keys take on the colours of the scheme that is current at that
// time.
void setGradient(SoftKeyBar& key, bool critical) {
    const UIScheme& s = UIScheme::current();
    SoftKeyBar::ColourSet& c = key.colours[0];
    c.set = true;
    c.topMiddleFrom = critical ? s.OptionPaneCriticalButtonTopMiddleFromColor : s.OptionPaneButtonTopMiddleFromColor;
    c.topMiddleTo = critical ? s.OptionPaneCriticalButtonTopMiddleToColor : s.OptionPaneButtonTopMiddleToColor;
    c.middleBottomFrom =
        critical ? s.OptionPaneCriticalButtonMiddleBottomFromColor : s.OptionPaneButtonMiddleBottomFromColor;
    c.middleBottomTo = critical ? s.OptionPaneCriticalButtonMiddleBottomToColor : s.OptionPaneButtonMiddleBottomToColor;
}

}  // namespace

// A text the language table lacks comes back as null or as a marker string. Both are replaced by
// the built-in caption, so that the marker is not shown on a button.
std::string OptionPane::buttonText(int id, const char* fallback) {
    if (id <= 0) return {};
    const char* text = LanguageTable::global().getString(id, 6);
    if (text == nullptr || std::strcmp(text, LanguageTable::kMissingText) == 0) return fallback ? fallback : "";
    return text;
}

OptionPane::OptionPane(DialogStack& stack, int buttonSet, int messageId, ResultCallback callback,
                       std::initializer_list<FormatArg> args)
    : resultCallback(std::move(callback)), stack_(stack), messageId_(messageId), buttonSet_(buttonSet) {
    // An id of 0 or less means no message; init() then sets an empty text.
    const char* format = messageId > 0 ? LanguageTable::global().getString(messageId, 6) : nullptr;
    init(format, args);
}

OptionPane::OptionPane(DialogStack& stack, int buttonSet, const char* format, ResultCallback callback,
                       std::initializer_list<FormatArg> args)
    : resultCallback(std::move(callback)), stack_(stack), buttonSet_(buttonSet) {
    init(format, args);
}

// Both constructors end here, after the button set has been stored, because the set decides which
// keys become children. The children are added from back to front: snapshot, frame, message, keys.
void OptionPane::init(const char* format, std::initializer_list<FormatArg> args) {
    const UIScheme& scheme = UIScheme::current();
    textColour = scheme.OptionPaneTextColor;
    frame_.backgroundColour = scheme.OptionPaneBackgroundColor;
    frame_.borderColour = scheme.OptionPaneBorderColor;
    frame_.borderWidth = 2;
    addChild(&background_);
    addChild(&frame_);
    addChild(&message_);
    if (buttonSet_ != 0) {
        addChild(&leftKey_);
    } else {
        // Clearing the visible flag matters beyond painting: handlePointer() and commandAt() skip
        // a key by that flag, not by whether it is a child.
        leftKey_.setFlag(kFlagVisible, false);
    }
    if (buttonSet_ != 0 && !oneButton()) {
        addChild(&rightKey_);
    } else {
        rightKey_.setFlag(kFlagVisible, false);
    }
    // Language texts are formats with arguments of known kinds only.
    setMessage(format != nullptr ? safeFormat(format, args) : std::string());
}

OptionPane::~OptionPane() {
    removeAllChildren();
}

void OptionPane::setMessage(const std::string& text) {
    // The limit counts bytes, so a text with multi-byte characters is cut after fewer characters.
    // The cut text is kept in a member because the message element is given a pointer into it.
    messageText_ = std::string(characterPrefix(text, text.size(), kMaxMessageBytes));
    message_.setText(messageText_.c_str());
}

// Null and an empty text differ. An empty text stays as a custom blank caption, whereas null drops
// the custom caption; the key is then blank until onShow() puts the caption of the button set
// back.
void OptionPane::setLeftCaption(const char* text) {
    leftCaption_ = text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    leftShown_ = leftCaption_.value_or(std::string());
    leftKey_.setCaption(leftShown_.c_str());
    leftKey_.invalidate();
}

void OptionPane::setRightCaption(const char* text) {
    rightCaption_ = text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    rightShown_ = rightCaption_.value_or(std::string());
    rightKey_.setCaption(rightShown_.c_str());
    rightKey_.invalidate();
}

// Set 3 gives ENKey_Ok for the first soft key and ENKey_Cancel for the second, and set 4 the
// reverse. A set outside 0 to 6 yields 0 here, although buttonSetOf() lends it the captions of set
// 1.
int OptionPane::resultFor(int key) const {
    if (buttonSet_ < 0 || buttonSet_ > 6) return 0;
    const ButtonSet& set = kButtonSets[buttonSet_];
    switch (key) {
        case ENKey_Soft1:
            return set.results[0];
        case ENKey_Soft2:
            return set.results[1];
        case ENKey_Enter:
            return set.results[2];
        default:
            return 0;
    }
}

// Runs on showing and again from each layout. The captions are built afresh each time, so a suffix
// is not appended twice and a changed language text is picked up.
void OptionPane::onShow() {
    const ButtonSet& set = buttonSetOf(buttonSet_);
    const bool twoButtons = buttonSet_ >= 2 && buttonSet_ <= 4;
    // The OEM suffix follows the left and the right key whatever they mean.
    auto caption = [&](const std::optional<std::string>& custom, int id, const char* text, const char* subkey) {
        // A custom caption is used as it stands, without the suffix. Otherwise "Yes" with a suffix
        // "A" would be shown as "Yes A".
        if (custom) return *custom;
        std::string shown = buttonText(id, text);
        std::string suffix;
        if (twoButtons && toolkitEnvironment().oemValue("AdditionalStrings", "OptionPane", subkey, suffix)) {
            shown += " " + suffix;
        }
        return shown;
    };
    leftShown_ = caption(leftCaption_, set.leftId, set.leftText, "addToAffirmative");
    rightShown_ = caption(rightCaption_, set.rightId, set.rightText, "addToNegative");
    leftKey_.setCaption(leftShown_.c_str());
    rightKey_.setCaption(rightShown_.c_str());
    leftKey_.invalidate();
    rightKey_.invalidate();
}

void OptionPane::layout(const Rect& rect, RasterCanvas& canvas) {
    UIDialog::layout(rect, canvas);
    const int W = rect.right - rect.left + 1;
    const int H = rect.bottom - rect.top + 1;
    // On 800 by 480 the panel measures 680 by 312 and G is 20. A single button is then 560 wide,
    // and each of two buttons 290.
    const int PH = H * 65 / 100;
    const int PW = W * 85 / 100;
    const int BH = std::max(PH / 6, kMinButtonHeight);
    const int G = PW * 3 / 100;
    const int BW = oneButton() ? PW - 6 * G : (PW - G) / 2 - 2 * G;
    // The gap to the left of, between and to the right of two buttons: for a panel of 680 and
    // buttons of 290 it is 33. With one button the value is negative and is not used.
    const int S = (PW - 2 * BW) / 3;
    background_.layout(rect, canvas);
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    frame_.setBounds(cx - PW / 2, cy - PH / 2, cx + PW / 2, cy + PH / 2);
    const Rect& panel = frame_.bounds();
    const int radius = frame_.cornerRadius;
    const int top = panel.bottom - radius / 2 - BH;
    if (oneButton()) {
        const int left = panel.left + (panel.right - panel.left + 1) / 2 - BW / 2;
        leftKey_.setBounds(left, top, left + BW, top + BH);
        // A single button has the critical colours only while buttonColouring is 0. A pane whose
        // one button is harmless has to set another value before layout.
        setGradient(leftKey_, buttonColouring == 0);
    } else {
        const int left = panel.left + S;
        leftKey_.setBounds(left, top, left + BW, top + BH);
        const int right = leftKey_.bounds().right + S;
        rightKey_.setBounds(right, top, right + BW, top + BH);
        // With two buttons one of them is critical: the right one for the values 0 and 1, the left
        // one for any other value.
        const bool normalLeft = buttonColouring == 0 || buttonColouring == 1;
        setGradient(leftKey_, !normalLeft);
        setGradient(rightKey_, normalLeft);
        // Only the positions are exchanged. Each key keeps its caption, colours and command, so
        // the left key still reports as the first soft key although it now stands on the right.
        if (hasFlag(kFlagRightToLeft) && leftKey_.isVisible() && rightKey_.isVisible()) {
            const Rect l = leftKey_.bounds();
            leftKey_.setBounds(rightKey_.bounds());
            rightKey_.setBounds(l);
        }
    }
    for (SoftKeyBar* key : {&leftKey_, &rightKey_}) {
        if (key->isVisible()) addDirtyRegion(key->bounds(), key, 1);
    }
    // The call is virtual, so a derived pane's onShow() runs here as well, before that pane has
    // placed its own children.
    onShow();
    const int points = uiPointsToPixels(&canvas, 6);
    message_.attachCanvas(&canvas, boldFace(&canvas, points), uiPointsToPixels(&canvas, 7));
    message_.colour = textColour;
    message_.align = kAlignCentre | kAlignMiddle;
    // The message ends half a radius above the buttons: with a radius of 20, their top edge lies
    // 10 pixels below the text area. Derived panes that need other room change these bounds after
    // calling this method.
    message_.setBounds(panel.left + radius, panel.top + radius, panel.right - radius, panel.bottom - radius - BH);
    invalidate();
}

void OptionPane::setPressedLook(SoftKeyBar& key, bool pressed) {
    // An unchanged state returns early, which saves a repaint for repeated key-down events.
    if (key.hasFlag(kFlagPressed) == pressed) return;
    key.setPressed(pressed);
    key.invalidate();
}

void OptionPane::handleEvent(int kind, intptr_t key) {
    // Any kind other than key-down counts as a release.
    const bool down = kind == kEventKindKeyDown;
    switch (key) {
        case ENKey_Soft1:
            if (!leftKey_.hasFlag(kFlagEnabled)) return;
            if (down) {
                setPressedLook(leftKey_, true);
            } else if (leftKey_.hasFlag(kFlagPressed)) {
                // The look is reset before the command runs, since the command normally closes the
                // pane.
                setPressedLook(leftKey_, false);
                handleCommand(ENKey_Soft1);
            }
            return;
        case ENKey_Soft2:
            if (!rightKey_.hasFlag(kFlagEnabled)) return;
            if (!down && rightKey_.hasFlag(kFlagPressed)) {
                setPressedLook(rightKey_, false);
                handleCommand(ENKey_Soft2);
                if (UIDialog* top = stack_.top()) top->invalidate();
            } else if (down && !rightKey_.hasFlag(kFlagPressed)) {
                // Sets 5 and 6 have no right button to press.
                if (buttonSet_ == 5 || buttonSet_ == 6) return;
                setPressedLook(rightKey_, true);
            }
            return;
        case ENKey_Enter:
            // Enter stands in for the left key and works only when that is the sole button, so
            // with two buttons it chooses neither of them.
            if (!oneButton() || !rightKey_.hasFlag(kFlagEnabled)) return;
            if (down) {
                setPressedLook(leftKey_, true);
            } else if (leftKey_.hasFlag(kFlagPressed)) {
                setPressedLook(leftKey_, false);
                handleCommand(ENKey_Enter);
            }
            return;
        default:
            // Other keys are passed on as commands when released. This class ignores them in
            // handleCommand(), but a derived pane can act on them there.
            if (!down) handleCommand(int(key));
    }
}

void OptionPane::handlePointer(int kind, PointerEvent& event) {
    const UIPoint point{event.x, event.y};
    if (kind == kPointerPress || kind == kPointerRelease) {
        // Pointer presses take the same path as the soft keys, so enabled and pressed checks are
        // made in one place.
        const int action = kind == kPointerPress ? kEventKindKeyDown : kEventKindKeyUp;
        if (leftKey_.isVisible() && leftKey_.bounds().contains(point)) {
            handleEvent(action, ENKey_Soft1);
        } else if (rightKey_.isVisible() && rightKey_.bounds().contains(point)) {
            handleEvent(action, ENKey_Soft2);
        }
        return;
    }
    // Other pointer kinds, such as a move, release a pressed key once the point has left it. A
    // later release over that key then finds the flag cleared and does nothing.
    for (SoftKeyBar* key : {&leftKey_, &rightKey_}) {
        if (key->hasFlag(kFlagPressed) && !key->bounds().contains(point)) setPressedLook(*key, false);
    }
}

// Gives 0 where there is no key, and also over a hidden or disabled one.
int OptionPane::commandAt(UIPoint point) {
    auto usable = [&](const SoftKeyBar& key) {
        return key.isVisible() && key.hasFlag(kFlagEnabled) && key.bounds().contains(point);
    };
    if (usable(leftKey_)) return ENKey_Soft1;
    if (usable(rightKey_)) return ENKey_Soft2;
    return 0;
}

void OptionPane::handleCommand(int command) {
    // These three commands close the pane even when their result is 0, as with button set 0.
    if (command == ENKey_Enter || command == ENKey_Soft1 || command == ENKey_Soft2) closeWith(resultFor(command));
}

void OptionPane::closeWith(int result) {
    if (answering_) return;
    // Set before closing, because removal from the stack can lead to onRemoved(), which would
    // otherwise report 0 ahead of the real result. It also stops a second answer, for example when
    // a download ends after Cancel was chosen.
    answering_ = true;
    stack_.close(this, false);
    // The dialog now on top is the one beneath the pane, looked up now.
    report(stack_.top(), result);
}

void OptionPane::report(UIDialog* dialog, int result) {
    if (reported_) return;
    // Set before the callbacks run, so that one which leads back here does not report again. The
    // callback comes first and the continuation second, each only if it is set.
    reported_ = true;
    if (resultCallback) resultCallback(dialog, result);
    if (resultContinuation) resultContinuation(OptionPaneResultRecord{result, 0});
}

void OptionPane::onRemoved() {
    // Taken off with the dialogs around it: the asker still hears "none".
    // The dialogs beneath may be leaving as well, so none is handed over.
    if (!reported_ && !answering_) report(nullptr, 0);
}

void OptionPane::setActive(bool active) {
    UIDialog::setActive(active);
    // The snapshot looks the dialog beneath up itself at its next paint.
    if (active) background_.recapture = true;
}

void OptionPane::onBeneathChanged() {
    // The snapshot still shows the old content beneath, so it is marked for a new capture and the
    // pane is repainted to bring that about.
    background_.recapture = true;
    invalidate();
}

MessagePane::MessagePane(DialogStack& stack, int messageId)
    : OptionPane(stack, 1, messageId, [](UIDialog* dialog, int result) {
          // The result is handed to the dialog beneath as the kind of an event with key 0. When
          // the pane is removed without an answer the dialog is null and nothing is sent.
          if (dialog != nullptr) dialog->handleEvent(result, 0);
      }) {
    removeChild(&leftKey_);
    removeChild(&rightKey_);
    // Hidden keys get no pointer presses, but handleEvent() does not test visibility, so pressing
    // and releasing Enter can still close the pane.
    leftKey_.setFlag(kFlagVisible, false);
    rightKey_.setFlag(kFlagVisible, false);
}

void MessagePane::layout(const Rect& rect, RasterCanvas& canvas) {
    OptionPane::layout(rect, canvas);
    leftKey_.setFlag(kFlagVisible, false);
    rightKey_.setFlag(kFlagVisible, false);
    const Rect& panel = frame_.bounds();
    // Without buttons the message takes the whole panel, inset equally on all four sides: a radius
    // of 20 gives 25 pixels. This replaces the bounds set by the base layout, which leave room for
    // a button row.
    const int inset = frame_.cornerRadius + 5;
    message_.setBounds(panel.left + inset, panel.top + inset, panel.right - inset, panel.bottom - inset);
}

void MessagePane::setActive(bool active) {
    OptionPane::setActive(active);
    // The hold on pen input ends with the pane's active state, whether the pane was closed or
    // another dialog took over.
    if (!active) stack().host().setPenInputHold(false);
}

}  // namespace korvel

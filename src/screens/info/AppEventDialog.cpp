/*
 * Shows a waiting notice in one of two forms: a message with a progress bar, or a connection panel
 * in place of both. The event code selects the form in applyContent and the wording in applyTexts.
 * setEvent moves an open notice to another code, setText feeds the bar, and layout divides the
 * pane's message area between the parts. Soft keys and Enter end in handleCommand, which either
 * closes the notice or tells the host to close the program.
 */
#include "screens/info/AppEventDialog.h"

#include "core/text/SafeFormat.h"
#include "graphics/canvas/RasterCanvas.h"
#include "screens/info/LanguageText.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/text/UiFonts.h"

#include <algorithm>

namespace korvel {
namespace {

// Button sets of the option pane: one Cancel button, one Exit button, one OK
// button.
constexpr int kCancelButton = 5;
constexpr int kExitButton = 6;
constexpr int kOkText = 96;

// Numbers for languageText. kCardBackText serves twice: as the message of kCardBack and as the
// bar's caption in both notices after a resume.
constexpr int kCardRemovedText = 197;
constexpr int kCardRemovedCaption = 198;
constexpr int kCardBackText = 199;
constexpr int kGaveUpText = 200;
constexpr int kRemovedAfterResumeText = 201;
constexpr int kBackAfterResumeText = 202;
constexpr int kConnectingTextId = 346;
constexpr int kConnectionErrorTextId = 29;

// Shared by handleEvent and handleCommand, so that both accept the same three keys.
bool endsNotice(int command) {
    return command == ENKey_Enter || command == ENKey_Soft1 || command == ENKey_Soft2;
}

}  // namespace

// The pane starts without text and callback, because applyTexts supplies the one and handleCommand
// the reaction. cancellable selects the button set and is not changed later: a notice opened for
// connecting stays cancellable after setEvent gives it another code.
AppEventDialog::AppEventDialog(const InfoContext& context, int code, bool cancellable)
    : OptionPane(context.stack, cancellable ? kCancelButton : kExitButton, static_cast<const char*>(nullptr),
                 ResultCallback{}),
      host_(context.host),
      eventCode_(code),
      cancellable_(cancellable) {
    // Both parts must be flagged hidden first. showProgress and showConnectionPanel return early
    // when the flag already has the wanted value, so a part flagged visible from the start would
    // not be added as a child.
    progress_.setFlag(kFlagVisible, false);
    connectionPanel_.setFlag(kFlagVisible, false);
    applyContent();
    const bool startsEmpty = code == kWaitingForCard || code == kCardRemovedAfterResume || code == kCardBackAfterResume;
    progress_.setPercent(startsEmpty ? 0 : 100);
    applyTexts();
}

AppEventDialog::~AppEventDialog() {
    // The notice's own parts leave before the pane lets go of its children.
    removeChild(&progress_);
    removeChild(&connectionPanel_);
}

AppEventDialog* AppEventDialog::openWaitingForCard(const InfoContext& context) {
    return new AppEventDialog(context, kWaitingForCard, false);
}

AppEventDialog* AppEventDialog::openCardRemoved(const InfoContext& context) {
    return new AppEventDialog(context, kCardRemoved, false);
}

AppEventDialog* AppEventDialog::openCardBack(const InfoContext& context) {
    return new AppEventDialog(context, kCardBack, false);
}

AppEventDialog* AppEventDialog::openCardRemovedAfterResume(const InfoContext& context) {
    return new AppEventDialog(context, kCardRemovedAfterResume, false);
}

AppEventDialog* AppEventDialog::openCardBackAfterResume(const InfoContext& context) {
    return new AppEventDialog(context, kCardBackAfterResume, false);
}

AppEventDialog* AppEventDialog::openConnecting(const InfoContext& context) {
    return new AppEventDialog(context, kConnecting, true);
}

// The visible flag doubles as the record of whether the element is a child, which keeps repeated
// calls from adding or removing it twice.
void AppEventDialog::showProgress(bool shown) {
    if (shown == progress_.isVisible()) return;
    progress_.setFlag(kFlagVisible, shown);
    if (shown) {
        addChild(&progress_);
    } else {
        removeChild(&progress_);
    }
}

void AppEventDialog::showConnectionPanel(bool shown) {
    if (shown == connectionPanel_.isVisible()) return;
    connectionPanel_.setFlag(kFlagVisible, shown);
    if (shown) {
        addChild(&connectionPanel_);
    } else {
        removeChild(&connectionPanel_);
    }
}

void AppEventDialog::applyContent() {
    const bool connection = usesConnectionPanel();
    showConnectionPanel(connection);
    // Code 22 gets bar and message, code 25 the message alone, and code 28 only the connection
    // panel.
    showProgress(!connection && eventCode_ != kCardWaitGaveUp);
    message_.setFlag(kFlagVisible, !connection);
}

void AppEventDialog::applyTexts() {
    std::string message;
    std::string caption;
    switch (eventCode_) {
        case kWaitingForCard:
            message = caption = kWaitingText;
            break;
        case kCardRemoved:
            message = languageText(kCardRemovedText);
            caption = languageText(kCardRemovedCaption);
            break;
        case kCardBack:
            message = languageText(kCardBackText);
            break;
        case kCardWaitGaveUp:
            // The caption stays empty here, since this notice has no bar. The line breaks and the
            // edition's name are arguments of the language's text.
            message = safeFormat(languageText(kGaveUpText), {"<br><br>", host_.editionName()});
            break;
        case kCardRemovedAfterResume:
            message = languageText(kRemovedAfterResumeText);
            caption = languageText(kCardBackText);
            break;
        case kCardBackAfterResume:
            message = languageText(kBackAfterResumeText);
            caption = languageText(kCardBackText);
            break;
        case kConnecting:
            // The connection codes write straight into the panel and leave message and caption
            // empty.
            connectionPanel_.message.setText(languageText(kConnectingTextId, kConnectingText).c_str());
            break;
        case kConnectionFailed:
            connectionPanel_.message.setText(languageText(kConnectionErrorTextId, kConnectionErrorText).c_str());
            break;
        default:
            // Codes without a notice of their own (the imagery codes among
            // them) show the placeholder, never a text of another service.
            message = kUnknownText;
            break;
    }
    // A text fed through setText outranks the caption of every code until it is cleared.
    if (!progressText_.empty()) caption = progressText_;
    progress_.setCaption(caption);
    shownMessage_ = usesConnectionPanel() ? std::string() : message;
    setMessage(shownMessage_);
}

void AppEventDialog::setEvent(int code) {
    eventCode_ = code;
    // The gave-up and failure notices show no bar, so the percentage is left alone for them.
    if (code == kCardWaitGaveUp) {
        message_.invalidate();
    } else if (code != kConnectionFailed) {
        const bool full = code == kCardRemoved || code == kCardBackAfterResume;
        progress_.setPercent(full ? 100 : 0);
        message_.invalidate();
    }
    applyContent();
    // The host can get this call twice for one notice: here, and again from handleCommand when the
    // user then ends the program.
    if (code == kCardWaitGaveUp) host_.endCardWait();
    if (code == kConnectionFailed) {
        setLeftCaption(buttonText(kOkText, "Ok").c_str());
        // errorShown_ is not cleared again, so the picture is switched on once in the life of the
        // notice.
        if (!errorShown_) {
            errorShown_ = true;
            connectionPanel_.failurePicture.setFlag(kFlagVisible, true);
        }
    }
    if (canvas_ != nullptr && !bounds_.isEmpty()) {
        layout(bounds_, *canvas_);
    } else {
        onShow();
    }
    invalidate();
}

void AppEventDialog::setText(uint32_t percent, const char* text) {
    progressText_ = text != nullptr ? text : "";
    if (progressText_.empty()) {
        setEvent(eventCode_);
    } else {
        progress_.setCaption(progressText_);
    }
    // Set after the text, because setEvent above may put the bar to 0 or 100 itself. The type is
    // unsigned, so a negative argument becomes a huge value and also leaves the bar as it is.
    if (percent <= 100) progress_.setPercent(percent);
    invalidate();
}

void AppEventDialog::onShow() {
    OptionPane::onShow();
    applyTexts();
}

void AppEventDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    canvas_ = &canvas;
    OptionPane::layout(rect, canvas);
    // Copied after the base layout has run and before message_ is resized below, so the
    // calculations keep working with the whole area.
    const Rect area = message_.bounds();
    const int points = uiPointsToPixels(&canvas, 6);
    connectionPanel_.message.attachCanvas(&canvas, boldFace(&canvas, points), points);
    // Asked again on each layout, ahead of the panel's own layout, so that the panel works with
    // the current answer.
    connectionPanel_.startupFailed = host_.startupFailed();
    if (usesConnectionPanel()) {
        const int height = area.bottom - area.top + 1;
        // The band takes 40 percent of the area, at least 45 pixels but never more than there is,
        // and is centred. A height of 200 gives 80 with 60 above it; 100 gives 45 instead of 40;
        // 30 gives 30. Rectangles include their last pixel, hence the + 1 and - 1.
        const int band = std::min(height, std::max(kMinPanelHeight, height * 40 / 100));
        const int top = area.top + (height - band) / 2;
        connectionPanel_.layout(Rect{area.left, top, area.right, top + band - 1}, canvas);
        message_.setBounds(area.left, top + band + kGap, area.right, area.bottom);
        return;
    }
    if (!progress_.isVisible()) return;
    // The bar is as high as the left key, so the key's bounds are read after the base layout. With
    // a key 30 high and the area starting at 10, the bar covers 15 to 44 and the message begins at
    // 49.
    const int buttonHeight = leftKey_.bounds().bottom - leftKey_.bounds().top + 1;
    const Rect bar{area.left + kGap, area.top + kGap, area.right - kGap, area.top + kGap + buttonHeight - 1};
    progress_.layout(bar, canvas);
    // The limit keeps the message's top from passing its bottom when the area is too low for the
    // bar.
    message_.setBounds(area.left, std::min(bar.bottom + kGap, area.bottom), area.right, area.bottom);
}

void AppEventDialog::handleEvent(int kind, intptr_t key) {
    // Every soft key counts, also where the pane shows no button for it.
    if (kind == kEventKindKeyUp && endsNotice(int(key))) {
        handleCommand(int(key));
        return;
    }
    OptionPane::handleEvent(kind, key);
}

void AppEventDialog::handleCommand(int command) {
    if (!endsNotice(command)) {
        OptionPane::handleCommand(command);
        return;
    }
    if (cancellable_) {
        // Only an attempt still under way is aborted. After a failure the code is 30, and the key
        // just closes the notice.
        if (eventCode_ == kConnecting) host_.abortConnection();
        closeWith(ENKey_Cancel);
        return;
    }
    // The program waits for its card: the user chose to end it.
    host_.endCardWait();
    host_.closeMainWindow();
}

}  // namespace korvel

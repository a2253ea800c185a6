/*
 * Shows a message, a bar and a cancel button, and turns download events into bar updates or into
 * closing. Each constructor ends in init(), which decides whether those events count and registers
 * a following pane with the host. Progress only moves the bar; an end or a failure closes the pane
 * through closeWith(0) first and then involves the dialog beneath or an error pane.
 */
#include "ui/panes/DownloadPane.h"

#include "core/events/AppEvents.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/StackHost.h"

#include <cmath>

namespace korvel {

DownloadPane::DownloadPane(DialogStack& stack, int messageId, ResultCallback callback,
                           std::initializer_list<FormatArg> args)
    : OptionPane(stack, 5, messageId, std::move(callback), args) {
    init(true);
}

DownloadPane::DownloadPane(DialogStack& stack, const char* format, ResultCallback callback,
                           std::initializer_list<FormatArg> args)
    : OptionPane(stack, 5, format, std::move(callback), args) {
    init(true);
}

DownloadPane::DownloadPane(DialogStack& stack, const char* format, ResultCallback callback, NotFollowingTransfers)
    : OptionPane(stack, 5, format, std::move(callback), {}) {
    init(false);
}

void DownloadPane::init(bool followTransfers) {
    followsTransfers_ = followTransfers;
    buttonColouring = 0;
    setBar(0);
    if (followTransfers) stack().host().setDownloadPane(this);
    addChild(&bar_);
}

DownloadPane::~DownloadPane() {
    stack().host().downloadPaneGone(this);
    removeAllChildren();
}

void DownloadPane::setBar(uint64_t percent) {
    bar_.percent = percent;
    bar_.showSizes = false;
    bar_.updateText();
    bar_.updateFill();
    bar_.invalidate();
}

void DownloadPane::layout(const Rect& rect, RasterCanvas& canvas) {
    OptionPane::layout(rect, canvas);
    const int height = rect.bottom - rect.top + 1;
    // At 8 pixels per millimetre and a height of 600 this is the larger of 24 and 30, so 30.
    const int barHeight = std::max(int(std::lround(canvas.pixelsPerMm * 3)), height * 5 / 100);
    Rect text = message_.bounds();
    // The base layout gave the message all the room above the button; it is cut here to make space
    // for the bar. With the button at 500, a radius of 20 and a bar of 30, the text ends at 456
    // and the bar runs from 463 to 492.
    text.bottom = buttonTop() - frame_.cornerRadius / 2 - barHeight - 4;
    message_.setBounds(text);
    const int top = (text.bottom + buttonTop()) / 2 - barHeight / 2;
    bar_.setBounds(text.left, top, text.right, top + barHeight - 1);
}

void DownloadPane::onDownloadProgress(int percent) {
    if (!followsTransfers_) return;
    // Clamping comes before the cast, as a negative percentage would turn into a huge unsigned
    // value.
    setBar(uint64_t(std::clamp(percent, 0, 100)));
    invalidate();
}

void DownloadPane::onDownloadFinished(intptr_t param) {
    if (!followsTransfers_) return;
    setBar(100);
    closeWith(0);
    // The dialog beneath, looked up now that the pane has gone.
    if (UIDialog* beneath = stack().top(); beneath != nullptr && beneath != this) beneath->onDownloadFinished(param);
}

void DownloadPane::onDownloadFailed(int /*code*/) {
    if (!followsTransfers_) return;
    // Closing first puts the error pane on top of the dialog beneath instead of on top of this
    // pane.
    closeWith(0);
    stack().show(new OptionPane(stack(), 1, kFailureMessageId, nullptr));
}

void DownloadPane::onConnectionEvent(int code) {
    if (code == kEventConnectionError && followsTransfers_) onDownloadFailed(0);
}

}  // namespace korvel

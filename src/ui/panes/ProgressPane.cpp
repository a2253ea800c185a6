/*
 * The pane is driven by the tick: it copies the channel's state, notes the end of the work, and at
 * the poll interval moves new progress into the bar and message. Answers go through closeWith to
 * report, which either cancels the channel or hands the final value to onDone. Both paths depend
 * on done_, so it has to be set before the pane is closed.
 */
#include "ui/panes/ProgressPane.h"

#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

namespace korvel {

ProgressPane::ProgressPane(DialogStack& stack, ResultCallback callback, const char* text,
                           std::shared_ptr<ProgressChannel> channel, bool autoClose_)
    : DownloadPane(stack, text != nullptr ? text : kBlankMessage, std::move(callback)),
      autoClose(autoClose_),
      channel_(channel ? std::move(channel) : ProgressChannel::create()),
      text_(messageText()) {
    startPolling();
}

ProgressPane::ProgressPane(DialogStack& stack, ResultCallback callback, const char* text,
                           std::shared_ptr<ProgressChannel> channel, NotFollowingTransfers notFollowing)
    : DownloadPane(stack, text != nullptr ? text : kBlankMessage, std::move(callback), notFollowing),
      autoClose(false),
      channel_(channel ? std::move(channel) : ProgressChannel::create()),
      text_(messageText()) {
    startPolling();
}

void ProgressPane::startPolling() {
    buttonColouring = 1;
    registerEvent(this);
    clock_.start();
}

ProgressPane::~ProgressPane() {
    unregisterEvent(this);
    // A worker still running hears that nobody waits for it any more.
    channel_->cancel();
}

void ProgressPane::onShow() {
    OptionPane::onShow();
    setLeftCaption((done_ ? buttonText(96, "Ok") : buttonText(97, "Cancel")).c_str());
}

void ProgressPane::onTick() {
    elapsed_ += uint32_t(clock_.lap() / 1000);
    const ProgressChannel::State state = channel_->read();
    // The end of the work is acted on at the next tick; progress is read
    // at the poll interval only.
    if (state.done && !doneShown_) {
        // These two are set before closeWith because report reads them: with done_ still false it
        // would cancel the channel and skip onDone.
        done_ = true;
        value_ = state.value;
        if (autoClose) {
            closeWith(0);
            return;
        }
        doneShown_ = true;
        // Runs again only for the caption, which changes from Cancel to Ok now that done_ is set.
        onShow();
    }
    if (elapsed_ <= kPollMs) return;
    elapsed_ = 0;
    const bool textChanged = state.textSet && state.text != text_;
    if (state.value != float(bar_.percent) || textChanged) {
        if (textChanged) {
            text_ = state.text;
            setMessage(text_);
        }
        value_ = state.value;
        // The clamp comes before the cast because a negative float has no defined unsigned value.
        // 130 shows as 100 and 42.7 as 42, while value_ keeps the number the worker sent.
        setBar(uint64_t(std::clamp(state.value, 0.0f, 100.0f)));
        invalidate();
    }
}

void ProgressPane::handleCommand(int command) {
    if (command == ENKey_Enter || command == ENKey_Soft1 || command == ENKey_Soft3) {
        // Enter and both soft keys mean the same here: 0 once the work is done, Cancel before
        // that.
        closeWith(done_ ? 0 : ENKey_Cancel);
        return;
    }
    OptionPane::handleCommand(command);
}

void ProgressPane::report(UIDialog* dialog, int result) {
    if (reported()) return;
    if (!done_) channel_->cancel();
    if (done_ && onDone) {
        // The end of the work goes to onDone instead of the result callback.
        resultCallback = nullptr;
        // Both callbacks are emptied first, so the base call has nobody to tell and onDone alone
        // receives the outcome.
        resultContinuation = nullptr;
        OptionPane::report(dialog, result);
        onDone(dialog, value_);
        return;
    }
    OptionPane::report(dialog, result);
}

}  // namespace korvel

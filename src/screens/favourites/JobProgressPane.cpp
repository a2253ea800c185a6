/*
 * Polls a job shared with a worker and mirrors it into the pane's channel, before the base's tick
 * runs, so that tick already sees the new state.
 */
#include "screens/favourites/JobProgressPane.h"

namespace korvel {

JobProgressPane::JobProgressPane(DialogStack& stack, ResultCallback callback, const char* text,
                                 std::shared_ptr<ProgressJob> job)
    : ProgressPane(stack, std::move(callback), text, jobChannel, NotFollowingTransfers{}), job_(std::move(job)) {}

void JobProgressPane::onTick() {
    if (jobChannel->cancelled()) job_->cancel = true;
    jobChannel->setValue(job_->progress.load());
    // An empty message is skipped, so the last text stays; an unchanged one is not set again.
    if (std::string message = job_->message(); !message.empty() && message != message_) {
        message_ = message;
        jobChannel->setText(message);
    }
    if (job_->done) jobChannel->setDone();
    ProgressPane::onTick();
}

void JobProgressPane::report(UIDialog* dialog, int result) {
    if (!done()) job_->cancel = true;
    ProgressPane::report(dialog, result);
}

}  // namespace korvel

// The map screen's traffic update job: the traffic icon shows its progress
// while the feed downloads, and the screens show its end.
#include "platform/ConnectionManager.h"
#include "screens/map/MapDialog.h"
#include "ui/DialogStack.h"
#include "ui/panes/OptionPane.h"

#include <cstring>

namespace korvel {

namespace {

// The traffic item of the navigation menu follows the job.
void refreshNavigationMenu(DialogStack& stack) {
    UIDialog* top = stack.top();
    if (top != nullptr && std::strcmp(top->getClassName(), "NavigationMenuDialog") == 0) {
        stack.prepareTop(top);
    }
}

}  // namespace

void MapDialog::onJobStarted() {
    traffic_.startProgress();
    traffic_.invalidate();
}

void MapDialog::onDownloadProgress(int percent) {
    traffic_.setProgress(percent);
    traffic_.invalidate();
}

void MapDialog::onTransferCancelled(intptr_t /*param*/) {
    traffic_.stopProgress();
    refreshNavigationMenu(*stack_);
}

void MapDialog::onDownloadFinished(intptr_t /*param*/) {
    traffic_.stopProgress();
    refreshNavigationMenu(*stack_);
    if (stack_->top() == this) {
        pane_->requestRedraw();
    }
}

void MapDialog::onConnectionEvent(int code) {
    if (code == platform::kConnectionErrorEvent) {
        onTransferCancelled(0);
    }
}

void MapDialog::onDownloadFailed(int /*code*/) {
    traffic_.stopProgress();
    if (stack_->top() != this && stack_->top() != nullptr) {
        stack_->prepareTop(stack_->top());
    }
    stack_->show(
        new OptionPane(*stack_, 1, kTrafficFailedText, [this](UIDialog*, int result) { handleCommand(result); }));
}

}  // namespace korvel

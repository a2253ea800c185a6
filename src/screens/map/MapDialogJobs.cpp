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
    if (DialogStack* stack = DialogStack::current(); stack != nullptr) {
        refreshNavigationMenu(*stack);
    }
}

void MapDialog::onDownloadFinished(intptr_t /*param*/) {
    traffic_.stopProgress();
    DialogStack* stack = DialogStack::current();
    if (stack == nullptr) {
        return;
    }
    refreshNavigationMenu(*stack);
    if (stack->top() == this) {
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
    DialogStack* stack = DialogStack::current();
    if (stack == nullptr) {
        return;
    }
    if (stack->top() != this && stack->top() != nullptr) {
        stack->prepareTop(stack->top());
    }
    stack->show(
        new OptionPane(*stack, 1, kTrafficFailedText, [this](UIDialog*, int result) { handleCommand(result); }));
}

}  // namespace korvel

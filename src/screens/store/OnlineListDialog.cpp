/*
 * Sends one request per dialog, on its first activation, through the derived class's request().
 * The client's reports then switch loaded_ under the results lock, which lets the screen tell a
 * partial list from a whole one. Typed words never cause a new request. When the service refuses
 * or is offline, a message is shown whose answer detaches the dialog and closes it.
 */
#include "screens/store/OnlineListDialog.h"

#include "screens/store/StorePanes.h"
#include "ui/DialogStack.h"

namespace korvel {

OnlineListDialog::OnlineListDialog(const StoreContext& context, OnlineContent* content)
    : host_(context.host), stack_(context.stack), content_(content) {
    // The typed words filter the rows: a plain text field. The lists open
    // browsing, with their soft keys (and tabs) in view.
    searchKind = kFieldKind;
    setKeyboardState(kKeyboardMinimised, false);
}

OnlineListDialog::~OnlineListDialog() {
    std::unique_lock<std::mutex> lock = lockResults();
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
}

void OnlineListDialog::startSearch(const std::string& text) {
    words_.setText(text);
    if (!bounds_.isEmpty()) {
        refreshResults();
    }
}

void OnlineListDialog::onActivated(bool active) {
    if (active) {
        load();
    }
}

void OnlineListDialog::load() {
    if (requested_) {
        return;
    }
    // Set before the outcome is known, so a refused or offline request is not repeated when the
    // dialog is activated again.
    requested_ = true;
    switch (request()) {
        case Request::Started:
            onSearchProgress();
            break;
        case Request::Refused:
            detach();
            showMessage(kTextConnectionFailed, "Please configure your internet connection!%s", true);
            break;
        case Request::Offline:
            showMessage(kTextOffline, "The online services are not available.", true);
            break;
    }
}

void OnlineListDialog::onStarted() {
    std::unique_lock<std::mutex> lock = lockResults();
    loaded_ = false;
}

void OnlineListDialog::onFinished() {
    {
        // The inner scope releases the results lock before onSearchFinished() is called.
        std::unique_lock<std::mutex> lock = lockResults();
        loaded_ = true;
    }
    onSearchFinished();
}

void OnlineListDialog::showMessage(int textId, const char* fallback, bool closesList) {
    showStorePane(stack_, false, textId, fallback, "", [this, closesList](int) {
        if (closesList) {
            leave();
        }
    });
}

void OnlineListDialog::leave() {
    detach();
    stack_.close(this, false);
}

}  // namespace korvel

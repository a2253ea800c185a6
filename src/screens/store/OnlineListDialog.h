// What the store list and the voice list share: one request to a service
// whose records arrive on the client's job thread, the typed words that
// filter the rows, and the message that ends the list when the service
// cannot be asked (offline, or the request refused).
#pragma once

#include "content/StoreClient.h"
#include "screens/store/StoreHost.h"
#include "search/SearchWords.h"
#include "ui/search/BaseSearchDialog.h"

#include <string>

namespace korvel {

class OnlineContent;

class OnlineListDialog : public BaseSearchDialog, public StoreObserver {
public:
    // Language texts of the online lists.
    enum Text : int {
        kTextCancel = 97,
        kTextNext = 322,
        kTextInstall = 370,
        kTextDownloadQuestion = 503,
        kTextNoSpace = 505,
        kTextConnectionFailed = 515,
        kTextNothingToInstall = 526,
        kTextOffline = 590,
    };
    enum class Request { Started, Refused, Offline };
    // The commands of a toggled row and of closing the dialog.
    static constexpr int kCommandToggle = -23;
    static constexpr int kCommandClose = -27;
    // The search layout of a plain text field.
    static constexpr int kFieldKind = 2;

    ~OnlineListDialog() override;

    // The search base's hooks: the records come once per dialog, the typed
    // text only filters them (the rows are rebuilt by the next layout).
    void startSearch(const std::string& text) override;
    void onActivated(bool active) override;

    // The client's reports (job thread).
    void onStarted() override;
    void onFinished() override;

    bool loaded() const { return loaded_; }

protected:
    // `content` is borrowed (null or offline: the list says so and goes).
    OnlineListDialog(const StoreContext& context, OnlineContent* content);

    // Sends the list's request with this dialog as the client's observer.
    virtual Request request() = 0;
    // Stops the request and forgets this dialog as observer; derived
    // destructors call it too.
    virtual void detach() = 0;

    void showMessage(int textId, const char* fallback, bool closesList);
    void leave();
    bool rejected(const std::string& name) { return words_.rejects(name) != 0; }

    StoreHost& host_;
    DialogStack& stack_;
    OnlineContent* content_;
    // Written under the results lock.
    bool loaded_ = false;

private:
    void load();

    SearchWords words_;
    bool requested_ = false;
};

}  // namespace korvel

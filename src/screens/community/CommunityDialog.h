// The browser of the community: the categories the service offers for the
// current country, filtered by the typed text (sent to the service 500 ms
// after the last key) and ordered by the chosen sort tab. A category not on
// the device is downloaded after a question and imported into the
// favourites; one on the device offers its update, a vote and sharing by
// text message. Actions that need an account lead to the registration.
#pragma once

#include "community/CommunityCallbacks.h"
#include "community/CommunityListAnswer.h"
#include "core/threading/TimerSlot.h"
#include "screens/community/CommunityDownload.h"
#include "screens/community/CommunityHost.h"
#include "ui/NamedFields.h"
#include "ui/elements/TabBar.h"
#include "ui/search/BaseSearchDialog.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class CommunityClient;
class CommunityRowItem;
class ProgressChannel;

class CommunityDialog : public BaseSearchDialog, public NamedFields {
public:
    static constexpr int kDialogId = 15;
    static constexpr uint32_t kListDelayMs = 500;
    static constexpr uint32_t kReportDelayMs = 10;
    // The user's own category counts as up to date while its last local
    // change lies at most this long after its publication.
    static constexpr uint32_t kOwnChangeSlackSeconds = 120;
    enum State : int {
        kIdle = 0,
        kDownloadRequested = 1,
        kRegistrationQuestion = 3,
        kVotePane = 4,
        kVoteSending = 5,
    };
    // The action items: their commands are their caption texts.
    enum Action : int { kActionUpdate = 294, kActionVote = 330, kActionSms = 169 };

    // One category of the last list answer and what the device knows of it.
    struct Entry {
        CommunityListEntry listed;
        // The flags below were worked out (once per entry).
        bool described = false;
        bool current = false;
        bool mine = false;
        bool downloaded = false;
        bool localAndMine = false;
        bool voted = false;
        bool upToDate = false;
        int32_t localId = 0;
        uint32_t localLastChange = 0;
    };

    explicit CommunityDialog(const CommunityContext& context);
    ~CommunityDialog() override;

    const char* getClassName() const override { return "CommunityDialog"; }
    int getDialogId() const override { return kDialogId; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onShow() override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void setActive(bool active) override;
    void onFirstActivate() override;
    // A failed (30) or aborted (32) connection ends the list's wait.
    void onConnectionEvent(int code) override;
    void onMenuItem(int commandId, uint32_t heldMilliseconds) override;

    // The search base's hooks: the typed text is the service's filter.
    void startSearch(const std::string& text) override;
    void onActivated(bool /*active*/) override {}
    void fillResults(bool queryEmpty) override;
    // The filter field with the text it shows, while it is shown.
    std::vector<NamedField> namedFields() const override;

    int state() const { return state_; }
    // The entries of the last answer with their flags (copied under the lock).
    std::vector<Entry> entries();
    const std::vector<std::unique_ptr<TabEntry>>& tabs() const { return tabs_; }
    int selectedTab() const { return tabBar.selectedIndex; }
    bool listPending() const { return listTimer_.id() != 0 && listArmed_; }

    TabBar tabBar;

private:
    // The list answer and the transfers' reports (HTTP worker).
    static void onListAnswer(void* self, const char* text, size_t received);
    static void onTransferError(void* self, int code);
    static void onVoteCompleted(void* self, int32_t localId);
    static void onVoteProgress(void* self, int kind, int percent);
    static void onVoteError(void* self, int code);
    static void onListTimer(uint32_t id, void* self);
    static void onReportTimer(uint32_t id, void* self);
    void wake();
    void handleReports();

    void armListRequest();
    void requestList();
    Entry describe(const CommunityListEntry& listed);
    CommunityRowItem* rowFor(const Entry& entry) const;
    bool selectedEntry(Entry& entry);
    void tabChanged();
    void activateSelected();
    void openActions();
    void runAction(int action);
    void askRegistration();
    void download(const Entry& entry, uint32_t lastUpdate);
    void showImportResult(float value);
    void sendVote();
    void showVotePane();
    void closeTopPane();

    CommunityHost& host_;
    DialogStack& stack_;
    CommunityClient* client_;
    std::string listPath_;
    std::vector<std::unique_ptr<TabEntry>> tabs_;
    int lastTab_ = -1;
    bool myCategories_ = false;
    bool closing_ = false;
    bool requestOnFirstActivation_ = true;
    bool refreshNeeded_ = false;
    uint16_t country_;
    int state_ = kIdle;
    uint32_t voteServerId_ = 0;
    uint32_t voteRating_ = 0;
    // Written under the results lock.
    std::vector<Entry> entries_;
    std::vector<size_t> shownEntries_;
    uint32_t page_ = 0;
    uint32_t pageCount_ = 0;
    // Set by the HTTP worker, taken on the user-interface thread.
    std::atomic<int> transferError_{0};
    std::atomic<bool> transferFailed_{false};
    std::atomic<bool> voteFailed_{false};
    std::mutex answerMutex_;
    std::shared_ptr<ProgressChannel> voteChannel_;
    bool listArmed_ = false;
    TimerSlot listTimer_;
    // Guarded by answerMutex_: the HTTP worker arms it.
    TimerSlot reportTimer_;
    // Last: its panes and timers go before the members they report into.
    std::unique_ptr<CommunityDownload> download_;
};

}  // namespace korvel

// The screen of an update run: shows the update engine's status and
// progress, asks before going online and before downloading, lets the user
// cancel, and at the end puts what changed into use. The engine's reports
// arrive on its threads and only record the next step; every step runs on
// the user-interface thread 250 ms later, from the dialog's tick.
#pragma once

#include "content/UpdateManager.h"
#include "core/threading/TimeValue.h"
#include "screens/store/StoreHost.h"
#include "ui/TickReceiver.h"
#include "ui/dialogs/BaseDialog.h"
#include "ui/panes/DownloadProgressView.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace korvel {

class OnlineContent;

class UpdateDialog : public BaseDialog, public TickReceiver, public UpdateObserver {
public:
    enum Mode : int { kModeProgram = 0, kModeVoices = 1, kModeStore = 3 };
    enum Flag : int { kAskBeforeConnecting = 1, kKeepVoiceSelection = 2, kKeepStoreSelection = 8 };
    enum Step : int {
        kStepNone = 0,
        kStepListDownload = 1,
        kStepListParse = 2,
        kStepVoiceSelection = 5,
        kStepStoreSelection = 6,
        kStepConfirmation = 7,
        kStepFinished = 9,
    };
    // Language texts of the update screen.
    enum Text : int {
        kTextConnect = 500,
        kTextCancelQuestion = 502,
        kTextDownloadQuestion = 503,
        kTextNotReady = 506,
        kTextChecking = 514,
        kTextFailures = 565,
        kTextCancel = 97,
    };
    static constexpr int64_t kStepDelayMicroseconds = 250000;
    static constexpr int64_t kRefreshMicroseconds = 200000;

    // The program's own files, fetched again when the start finds them
    // damaged or outdated or an update unfinished: asks before it connects,
    // restarts the program at its end.
    static UpdateDialog* openProgramUpdate(const StoreContext& context, OnlineContent* content);
    // The content store's installation (mode 3) and the voices' (mode 1).
    static UpdateDialog* openStoreDownload(const StoreContext& context, OnlineContent* content);
    static UpdateDialog* openVoiceDownload(const StoreContext& context, OnlineContent* content);
    // The voices picked at the first start: a program run that restarts
    // the program with them.
    static UpdateDialog* openVoiceProgramUpdate(const StoreContext& context, OnlineContent* content);

    UpdateDialog(const StoreContext& context, OnlineContent* content, int mode, int flags);
    ~UpdateDialog() override;

    const char* getClassName() const override { return "UpdateDialog"; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void onShow() override;
    // The data connection failed (30) or was aborted (32): the program
    // update cannot go on without it, the other runs end.
    void onConnectionEvent(int code) override;
    void setActive(bool active) override;
    void onTick() override;

    // The engine's reports (its threads).
    void onListReady(const std::string& listFile, bool failed) override;
    void onFinished(int32_t code) override;
    void onConfirmDownload() override;

    int step() const { return step_.load(); }

private:
    enum Question : int {
        kNoQuestion = 0,
        kCancelQuestion = 1,
        kConnectQuestion = 2,
        kFailuresNotice = 3,
        kDownloadQuestion = 4
    };

    void armStep(int step);
    void runDueStep();
    void runStep();
    void ask(int question, bool yesNo, int textId, const char* fallback, const std::string& first);
    void cancel();
    void finish();
    void applyChanges(bool maps, bool voices, bool alerts);
    void refresh();
    void close();

    StoreHost& host_;
    DialogStack& stack_;
    OnlineContent* content_;
    UpdateManager* manager_;
    int mode_;
    int flags_;
    bool finished_ = false;
    bool askBeforeConnecting_ = false;
    // The download question is asked and not answered yet.
    bool confirmationPending_ = false;
    int question_ = kNoQuestion;
    std::atomic<int> step_{kStepNone};
    // Set by a report: the step runs at `stepDue_` (tick time).
    std::atomic<bool> stepArmed_{false};
    std::atomic<int64_t> stepDue_{0};
    TimeValue lastRefresh_;
    std::string cancelCaption_;
    DownloadProgressView view_;
};

}  // namespace korvel

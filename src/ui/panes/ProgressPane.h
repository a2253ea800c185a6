// A download pane for work that is not a download: the worker reports
// through a shared progress channel that the pane reads on the stack's
// tick. When the work is done the Cancel button becomes OK, or the pane
// closes by itself. Closing it before the work is done cancels the channel.
#pragma once

#include "core/threading/Stopwatch.h"
#include "ui/TickReceiver.h"
#include "ui/panes/DownloadPane.h"
#include "ui/panes/ProgressChannel.h"

#include <functional>
#include <memory>
#include <string>

namespace korvel {

class ProgressPane : public DownloadPane, public TickReceiver {
public:
    // Progress and text are read at most this often (milliseconds).
    static constexpr uint32_t kPollMs = 200;
    static constexpr const char* kBlankMessage = "<br><br><br>";

    // The dialog beneath and the final value, once the work is done.
    using DoneCallback = std::function<void(UIDialog* dialog, float value)>;

    // A null text shows three blank lines until the worker sends one.
    ProgressPane(DialogStack& stack, ResultCallback callback, const char* text,
                 std::shared_ptr<ProgressChannel> channel, bool autoClose);
    ~ProgressPane() override;

    const char* getClassName() const override { return "ProgressPane"; }
    int getDialogId() const override { return 83; }
    void onShow() override;
    void handleCommand(int command) override;
    void onTick() override;

    DoneCallback onDone;
    bool autoClose;
    bool done() const { return done_; }

protected:
    // A pane of work that is no transfer, shown while one may run: the
    // application's downloads pass it by.
    ProgressPane(DialogStack& stack, ResultCallback callback, const char* text,
                 std::shared_ptr<ProgressChannel> channel, NotFollowingTransfers);
    void report(UIDialog* dialog, int result) override;

private:
    void startPolling();

    std::shared_ptr<ProgressChannel> channel_;
    std::string text_;
    float value_ = 0;
    bool done_ = false;
    bool doneShown_ = false;
    uint32_t elapsed_ = 0;
    Stopwatch clock_;
};

}  // namespace korvel

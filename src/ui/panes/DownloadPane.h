// The pane that follows a web transfer of the application: a message, a
// progress bar and a red Cancel button. The application hands it its
// download events; it closes itself when the transfer ends and tells the
// dialog beneath, or makes way for an error message when it fails.
#pragma once

#include "ui/elements/ProgressBar.h"
#include "ui/panes/OptionPane.h"

namespace korvel {

class DownloadPane : public OptionPane {
public:
    // The language text shown when a transfer fails.
    static constexpr int kFailureMessageId = 29;

    DownloadPane(DialogStack& stack, int messageId, ResultCallback callback,
                 std::initializer_list<FormatArg> args = {});
    DownloadPane(DialogStack& stack, const char* format, ResultCallback callback,
                 std::initializer_list<FormatArg> args = {});
    // The application forgets it as its download pane.
    ~DownloadPane() override;

    const char* getClassName() const override { return "DownloadPane"; }
    int getDialogId() const override { return 84; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onDownloadProgress(int percent) override;
    void onDownloadFinished(intptr_t param) override;
    void onDownloadFailed(int code) override;
    void onMemoryDownloadFinished(intptr_t param) override { onDownloadFinished(param); }
    void onMemoryDownloadFailed(int code) override { onDownloadFailed(code); }
    void onConnectionEvent(int code) override;

    const ProgressBar& bar() const { return bar_; }

protected:
    // A pane that shows other work than a transfer: it neither follows the
    // application's downloads nor closes when one ends.
    struct NotFollowingTransfers {};
    DownloadPane(DialogStack& stack, const char* format, ResultCallback callback, NotFollowingTransfers);

    void setBar(uint64_t percent);
    ProgressBar bar_;

private:
    void init(bool followTransfers);
    bool followsTransfers_ = true;
};

}  // namespace korvel

// One published category fetched from the community service and imported
// into the favourites, for the dialog that asked for it: the request on the
// download channel under a progress pane with Cancel, the answer handed
// from the HTTP worker to the user-interface thread by a short timer, and
// the import of the answer (the service's KML) under its own progress pane.
// The panes report to the owner only while it lies beneath them.
#pragma once

#include "core/threading/TimerSlot.h"
#include "screens/community/CommunityHost.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace korvel {

class ProgressChannel;

class CommunityDownload {
public:
    static constexpr uint32_t kImportDelayMs = 150;
    static constexpr uint32_t kReportDelayMs = 10;

    // `answerPath` is the file the answer and the import go through.
    CommunityDownload(const CommunityContext& context, UIDialog& owner, CommunityClient* client,
                      std::string answerPath);
    ~CommunityDownload();
    CommunityDownload(const CommunityDownload&) = delete;
    CommunityDownload& operator=(const CommunityDownload&) = delete;

    // Asks for the category (lastUpdate 0: whole) and shows the transfer's
    // pane with text `paneText` of table 6; false when the client refused.
    bool start(uint32_t serverId, uint32_t lastUpdate, int paneText);
    // Stops the transfer or a pending import; nothing is reported then.
    void cancel();
    // A transfer runs or its import is due.
    bool running() const { return running_; }
    uint32_t serverId() const { return serverId_; }

    // The import ended with the job's final value (100 when it was whole).
    std::function<void(float value)> onImported;
    // The transfer failed with the client's code (never for a cancel).
    std::function<void(int code)> onFailed;

private:
    static void onAnswer(void* self, const char* text, size_t received);
    static void onError(void* self, int code);
    static void onProgress(void* self, int kind, int percent);
    static void onReportTimer(uint32_t id, void* self);
    static void onImportTimer(uint32_t id, void* self);
    void wake();
    void handleReports();
    void startImport();
    void closePaneAbove();

    CommunityHost& host_;
    DialogStack& stack_;
    UIDialog& owner_;
    CommunityClient* client_;
    std::string answerPath_;
    uint32_t serverId_ = 0;
    bool running_ = false;
    // Set by the HTTP worker, taken on the user-interface thread.
    std::atomic<bool> answered_{false};
    std::atomic<bool> failed_{false};
    std::atomic<int> error_{0};
    std::mutex lock_;
    std::string answerText_;
    std::shared_ptr<ProgressChannel> channel_;
    TimerSlot importTimer_;
    // Guarded by lock_: the HTTP worker arms it.
    TimerSlot reportTimer_;
};

}  // namespace korvel

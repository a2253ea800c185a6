// What a community screen keeps of one request's report: the client calls
// its answer and error functions on the HTTP worker, which only store what
// came and restart a 500 ms one-shot timer; the screen's own handler then
// runs on the user-interface thread when the timer fires, so a burst of
// reports is handled once.
#pragma once

#include "community/CommunityCallbacks.h"
#include "core/threading/TimerSlot.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace korvel {

class CommunityClient;

// The file a registration step's long answer goes to: "uri.tmp" in the
// client's data folder, "" without a client.
std::string accountAnswerPath(CommunityClient* client);

class CommunityReply {
public:
    static constexpr uint32_t kDelayMs = 500;

    // `answerPath` is where an answer too long for memory goes.
    explicit CommunityReply(std::string answerPath);
    ~CommunityReply();
    CommunityReply(const CommunityReply&) = delete;
    CommunityReply& operator=(const CommunityReply&) = delete;

    // Callbacks whose context is this reply.
    CommunityCallbacks callbacks();
    // Runs on the user-interface thread after an answer or an error.
    std::function<void()> onHandle;

    // Forgets the last answer and error.
    void clear();
    // Stops a pending handling.
    void cancel();
    // The answer in memory, or "" with textInMemory() false when it went
    // to the answer file.
    bool available() const;
    bool textInMemory() const;
    std::string text() const;
    int error() const;
    const std::string& answerPath() const { return answerPath_; }

private:
    static void onAnswer(void* self, const char* text, size_t received);
    static void onError(void* self, int code);
    static void onTimer(uint32_t id, void* self);
    void restart();

    std::string answerPath_;
    mutable std::mutex mutex_;
    bool available_ = false;
    bool inMemory_ = false;
    std::string text_;
    int error_ = 0;
    TimerSlot timer_;
};

}  // namespace korvel

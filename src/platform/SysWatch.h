// The storage-card watch: a worker that looks whether the installed data's
// folder is still there. Idle (suspended) it waits for a resume; active it
// checks the folder once a second for one round of at most 31 polls and
// reports to the main window by posted messages: the card state
// (kCardStateMessage with kCardInserted or kCardRemoved), the progress of the
// wait for the card and its time-out. A change in the file system around the
// folder (inotify) wakes an idle watch as a resume does.
#pragma once

#include "platform/MessageSink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace korvel::platform {

// Window messages of the watch.
inline constexpr uint32_t kCardWaitProgressMessage = 1025;
inline constexpr uint32_t kCardWaitTimeoutMessage = 1040;
inline constexpr uint32_t kCardStateMessage = 1561;
// wParam of kCardStateMessage.
inline constexpr uintptr_t kCardInserted = 0x8000;
inline constexpr uintptr_t kCardRemoved = 0x8004;

// Flags of the device's power state; the device counts as on with either.
inline constexpr uint32_t kPowerStateOn = 0x10000;
inline constexpr uint32_t kPowerStateIdle = 0x100000;

class SysWatch {
public:
    // Polls of a round before the wait times out.
    static constexpr int kRoundPolls = 31;
    // Polls that must find the folder before the round ends.
    static constexpr int kPresentPolls = 3;
    // The poll that reports the removal of a card believed present.
    static constexpr int kRemovalPoll = 3;
    // Successful checks the one-time wait needs, more than this.
    static constexpr int kOnceSuccesses = 10;
    static constexpr uint32_t kPollIntervalMs = 1000;
    static constexpr uint32_t kOnceIntervalMs = 100;
    static constexpr size_t kMaxPath = 255;

    enum class Mode { WaitOnce = 0, Rounds = 1 };
    using PowerState = std::function<uint32_t()>;

    // `cardPresent` is the program's flag, read by the polls; the watch
    // starts idle, in rounds mode, with the device always on.
    SysWatch(MessageSink* mainWindow, const std::atomic<bool>& cardPresent);
    ~SysWatch();
    SysWatch(const SysWatch&) = delete;
    SysWatch& operator=(const SysWatch&) = delete;

    // The folder to watch, with a leading "\" added when it has none (the
    // form the program keeps); false when longer than kMaxPath.
    bool setWatchedPath(const std::string& path);
    const std::string& watchedPath() const { return watchedPath_; }
    void setMode(Mode mode) { mode_ = mode; }
    void setPowerState(PowerState state) { powerState_ = std::move(state); }
    // Shortens the waits (tests); the counts stay as they are.
    void setIntervals(uint32_t pollMs, uint32_t onceMs);

    // Starts the thread when none runs; answers whether one runs.
    bool createThread();
    // Makes an idle watch active (a new round); nothing while active.
    void resume();
    // Makes the watch idle.
    void suspend();
    // Ends the thread and forgets it.
    void stopThread();
    // Ends the thread for good (shutdown).
    void stop() { stopThread(); }
    bool isSuspended() const { return suspended_; }
    bool hasThread() const { return thread_.joinable(); }

    // Whether the folder exists; a leading "\" is not part of the path.
    static bool pathFound(const std::string& path);

    // The steps the thread takes, callable on their own by tests that play
    // the clock: what the suspend and resume signals do, one poll of a round,
    // and one check of the one-time wait (true once the card counts as back,
    // after the card-inserted message).
    void onSuspendSignal();
    void onResumeSignal();
    void poll();
    bool waitOnceStep();

    int pollCount() const { return pollCount_; }

private:
    enum Signal : uint32_t { kStop = 1, kSuspend = 2, kResume = 4, kTimeout = 8 };

    void raise(uint32_t signal);
    void run();
    void runRounds();
    void runWaitOnce();
    // Waits for a signal or a change near the folder, at most `ms` (-1:
    // forever); answers the signals taken (a change counting as a resume),
    // or kTimeout.
    uint32_t waitForSignal(int ms);
    void watchFolders();
    bool deviceOn() const;
    void post(uint32_t message, uintptr_t wParam) const;

    MessageSink* mainWindow_;
    const std::atomic<bool>& cardPresent_;
    PowerState powerState_;
    std::string watchedPath_;
    Mode mode_ = Mode::Rounds;
    uint32_t pollMs_ = kPollIntervalMs;
    uint32_t onceMs_ = kOnceIntervalMs;
    std::atomic<bool> suspended_{true};
    int pollCount_ = 0;
    int presentCount_ = 0;
    std::atomic<uint32_t> signals_{0};
    int wakeFd_ = -1;
    int notifyFd_ = -1;
    std::mutex threadMutex_;
    std::thread thread_;
};

}  // namespace korvel::platform

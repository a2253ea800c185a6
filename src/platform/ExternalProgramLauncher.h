// Runs the external programs the program starts (the screensaver program,
// tools of the launcher menus): one instance of each (a lock file per path
// in the run folder), each waited for on a thread of its own, and the main
// window told when it started and when it ended. Stopping sends SIGTERM to
// the programs started here and to no other process.
#pragma once

#include "platform/MessageSink.h"

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvel::platform {

// Window message of the launcher: wParam kProgramStarted or kProgramEnded.
inline constexpr uint32_t kExternalProgramMessage = 1030;
inline constexpr uintptr_t kProgramStarted = 0;
inline constexpr uintptr_t kProgramEnded = 1;

class ExternalProgramLauncher {
public:
    // The program counts as started once it ran this long.
    static constexpr int kStartedAfterMs = 600;
    // How long the end waits for stopped programs before it kills them.
    static constexpr int kStopGraceMs = 2000;

    ExternalProgramLauncher(MessageSink* mainWindow, std::string runFolder);
    // Stops the programs still running and waits for their threads.
    ~ExternalProgramLauncher();
    ExternalProgramLauncher(const ExternalProgramLauncher&) = delete;
    ExternalProgramLauncher& operator=(const ExternalProgramLauncher&) = delete;

    // Starts the program at `path` (checked by the caller against the
    // allow-list) on its own thread; a path already running, missing or
    // failing to start only posts kProgramEnded.
    void launch(const std::string& path);
    // Asks every running program started here to end.
    void stop();
    // Asks the running programs started here from `path` to end.
    void stop(const std::string& path);
    // The lock file that keeps a path to one instance.
    std::string lockPath(const std::string& path) const;

private:
    void run(const std::string& path);
    void post(uintptr_t state) const;
    // Signals the children of `path`, of every path when it is empty.
    void signalChildren(int signal, const std::string& path = {});

    MessageSink* mainWindow_;
    std::string runFolder_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<std::thread> threads_;
    // The running children and the paths they were started from.
    std::map<pid_t, std::string> children_;
    int running_ = 0;
    bool closing_ = false;
};

}  // namespace korvel::platform

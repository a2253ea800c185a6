// The program's shell socket: a Unix stream socket "korvel.sock" in the run
// folder (a folder only its user may enter) through which companions and a
// second start reach the running program. Every connection carries one
// frame (ShellFrame.h) from a peer of our own user id, checked with
// SO_PEERCRED; frames from other users, unknown or oversized frames and
// peers that stall are dropped without an answer.
#pragma once

#include "platform/linux/ShellFrame.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace korvel::platform {

inline constexpr const char* kShellSocketName = "korvel.sock";

// Makes the folder (one level) when missing and leaves it open to its user
// only; false with the reason when it is not a folder of this user.
bool makePrivateFolder(const std::string& folder, std::string& error);

class ShellServer {
public:
    // Answers an accepted frame on the server's thread; the answer goes back
    // to the peer.
    using Handler = std::function<int32_t(const ShellFrame&)>;
    // How long a peer may take to send its frame or to read the answer.
    static constexpr std::chrono::milliseconds kPeerTimeout{1000};

    ShellServer() = default;
    ~ShellServer() { stop(); }
    ShellServer(const ShellServer&) = delete;
    ShellServer& operator=(const ShellServer&) = delete;

    // Listens on the run folder's socket (a socket left there by a program
    // that ended is replaced: only the holder of the instance lock starts a
    // server) and serves frames on a thread of its own; false with the reason.
    bool start(const std::string& runFolder, Handler handler, std::string& error);
    // Ends the thread and removes the socket.
    void stop();
    // Frames dropped so far (bad peers or bad frames).
    int droppedFrames() const { return dropped_.load(); }

private:
    void serve();
    void serveClient(int client);

    Handler handler_;
    std::string path_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<int> dropped_{0};
};

// Sends one frame to the program running on this run folder and waits at
// most `timeout` for its answer; false when no program accepts it.
bool sendShellFrame(const std::string& runFolder, const ShellFrame& frame, int32_t* answer = nullptr,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

}  // namespace korvel::platform

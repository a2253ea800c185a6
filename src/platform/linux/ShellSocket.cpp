/*
 * Carries shell frames over a Unix stream socket, one frame per connection. The server runs a
 * single thread that polls the listener together with a wake pipe and handles clients one after
 * another: check the peer, read header and payload, call the handler, send back its result.
 * Stopping writes to the pipe, joins the thread and only then closes the descriptors and removes
 * the socket file. The client side connects, sends and waits for the result with the same time-out
 * and transfer helpers.
 */
#include "platform/linux/ShellSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <vector>

namespace korvel::platform {

namespace {

// A socket path that fits sockaddr_un; false when it is too long.
bool socketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, since the copy below includes the terminating
    // zero.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void setTimeouts(int fd, std::chrono::milliseconds limit) {
    timeval tv{};
    // Splits milliseconds into whole seconds and microseconds: 1500 becomes 1 and 500000.
    tv.tv_sec = limit.count() / 1000;
    tv.tv_usec = (limit.count() % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Reads exactly `count` bytes; false on end, error or time-out.
bool readAll(int fd, uint8_t* bytes, size_t count) {
    // A stream may hand over a frame in pieces, so the loop goes on until the count is met. A
    // count of 0 succeeds without touching the socket, which is how frames without a payload pass.
    while (count > 0) {
        const ssize_t got = recv(fd, bytes, count, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        count -= size_t(got);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        // Without MSG_NOSIGNAL, a peer that has already closed its end would raise SIGPIPE, which
        // by default ends the process.
        const ssize_t sent = send(fd, bytes, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes += sent;
        count -= size_t(sent);
    }
    return true;
}

bool peerIsOurUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == geteuid();
}

}  // namespace

bool makePrivateFolder(const std::string& folder, std::string& error) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link in the folder's place fails the directory
    // test even when it points to a folder of this user.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        error = folder + " is not a folder of this user";
        return false;
    }
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        error = "cannot close " + folder + " to other users";
        return false;
    }
    return true;
}

bool ShellServer::start(const std::string& runFolder, Handler handler, std::string& error) {
    // Ends an earlier run first. This has to come before path_ is set, because stop removes the
    // old socket and clears path_.
    stop();
    sockaddr_un address{};
    path_ = runFolder + "/" + kShellSocketName;
    if (!makePrivateFolder(runFolder, error)) {
        return false;
    }
    if (!socketAddress(path_, address)) {
        error = "socket path too long: " + path_;
        return false;
    }
    // bind fails when the path already exists, even if nobody listens there any more.
    unlink(path_.c_str());
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        // The message is built before stop runs, since stop clears path_ and its calls may change
        // errno.
        error = "cannot listen on " + path_ + ": " + std::strerror(errno);
        stop();
        return false;
    }
    // Set before the thread starts, because the thread reads it without a lock.
    handler_ = std::move(handler);
    thread_ = std::thread([this] { serve(); });
    return true;
}

// The join comes before the closing, so the thread never polls a closed descriptor. Calling this
// twice, or without a start, does nothing more. It must not be called from the handler: that runs
// on the server's thread, which would then join itself.
void ShellServer::stop() {
    if (thread_.joinable()) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = write(wake_[1], &wake, 1);
        thread_.join();
    }
    for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    if (!path_.empty()) {
        unlink(path_.c_str());
        path_.clear();
    }
}

void ShellServer::serve() {
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Looked at before the listener, so a stop is not held up by further waiting clients.
        if (watched[1].revents != 0) {
            return;
        }
        if ((watched[0].revents & POLLIN) != 0) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                serveClient(client);
                close(client);
            }
        }
    }
}

void ShellServer::serveClient(int client) {
    setTimeouts(client, kPeerTimeout);
    uint8_t header[kShellHeaderBytes];
    ShellFrameType type{};
    uint32_t length = 0;
    std::string error;
    std::vector<uint8_t> payload;
    ShellFrame frame;
    // The order matters: the peer's user is checked before a byte is read, and the length is
    // checked against the cap before the payload buffer is sized, so a header cannot ask for more
    // than 16 KiB.
    if (!peerIsOurUser(client) || !readAll(client, header, sizeof header) ||
        !decodeShellHeader(header, type, length, error)) {
        ++dropped_;
        return;
    }
    payload.resize(length);
    if (!readAll(client, payload.data(), length) || !decodeShellPayload(type, payload.data(), length, frame, error)) {
        ++dropped_;
        return;
    }
    // Runs on the server's thread, so other clients wait in the listen queue until the handler
    // returns.
    const int32_t answer = handler_(frame);
    uint8_t bytes[kShellAnswerBytes];
    for (size_t i = 0; i < kShellAnswerBytes; ++i) {
        // Little-endian like the frame header; the unsigned cast keeps the bits of negative
        // results, so -1 goes out as FF FF FF FF.
        bytes[i] = uint8_t(uint32_t(answer) >> (8 * i));
    }
    writeAll(client, bytes, sizeof bytes);
}

bool sendShellFrame(const std::string& runFolder, const ShellFrame& frame, int32_t* answer,
                    std::chrono::milliseconds timeout) {
    sockaddr_un address{};
    if (!socketAddress(runFolder + "/" + kShellSocketName, address)) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    setTimeouts(fd, timeout);
    const std::string bytes = encodeShellFrame(frame);
    uint8_t reply[kShellAnswerBytes];
    const bool answered = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                          writeAll(fd, bytes.data(), bytes.size()) && readAll(fd, reply, sizeof reply);
    close(fd);
    // The caller's value stays untouched unless the whole answer arrived.
    if (answered && answer != nullptr) {
        *answer =
            int32_t(uint32_t(reply[0]) | uint32_t(reply[1]) << 8 | uint32_t(reply[2]) << 16 | uint32_t(reply[3]) << 24);
    }
    return answered;
}

}  // namespace korvel::platform

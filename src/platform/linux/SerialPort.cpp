/*
 * Reads bytes from a serial device or from a gpsd service over TCP, both through one descriptor.
 * open chooses by the path's prefix and records the choice in service_, which configure, read,
 * purge and close consult. A device is opened, configured with a baud rate, read and closed;
 * closing puts back the terminal settings found at opening. Service data passes a filter that
 * removes status lines, whose state carries over from one read to the next. Failing calls leave an
 * errno value in lastError_.
 */
#include "platform/SerialPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace korvel::platform {
namespace {

// `speed` is left unset when the result is false, so callers must test it first.
bool speedFor(uint32_t baudRate, speed_t& speed) {
    switch (baudRate) {
        case 2400:
            speed = B2400;
            return true;
        case 4800:
            speed = B4800;
            return true;
        case 9600:
            speed = B9600;
            return true;
        case 19200:
            speed = B19200;
            return true;
        case 38400:
            speed = B38400;
            return true;
        case 57600:
            speed = B57600;
            return true;
        default:
            return false;
    }
}

SerialOpenResult resultOfErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
        case ENOTDIR:
            return SerialOpenResult::kNotFound;
        case EBUSY:
        // flock with LOCK_NB reports a lock held elsewhere this way.
        case EWOULDBLOCK:
            return SerialOpenResult::kBusy;
        case EACCES:
        case EPERM:
            return SerialOpenResult::kNoAccess;
        default:
            return SerialOpenResult::kFailed;
    }
}

int64_t nowMs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so differences are true waiting
    // times.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Connects the non-blocking socket within `ms`: 0, or the errno of the
// failure (ETIMEDOUT when the other side does not answer in time).
int connectWithin(int fd, const sockaddr_in& target, int ms) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
        return 0;
    }
    if (errno != EINPROGRESS) {
        return errno;
    }
    // The socket becomes writable when the attempt ends, in success or failure; only SO_ERROR
    // tells which.
    pollfd entry{fd, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, ms);
    if (ready <= 0) {
        return ready == 0 ? ETIMEDOUT : errno;
    }
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : errno;
}

}  // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort() {
    close();
}

bool SerialPort::isSupportedBaud(uint32_t baudRate) {
    speed_t speed;
    return speedFor(baudRate, speed);
}

const char* SerialPort::describe(SerialOpenResult result) {
    switch (result) {
        case SerialOpenResult::kOpened:
            return "opened";
        case SerialOpenResult::kNotFound:
            return "no such device";
        case SerialOpenResult::kBusy:
            return "in use by another program";
        case SerialOpenResult::kNoAccess:
            return "permission denied";
        case SerialOpenResult::kNotATerminal:
            return "not a serial device";
        case SerialOpenResult::kFailed:
            break;
    }
    return "cannot be opened";
}

SerialOpenResult SerialPort::open(const std::string& path) {
    // An open port is closed first, even if the new path then fails.
    close();
    if (path.rfind(kGpsdPrefix, 0) == 0) {
        return openGpsd(path.substr(std::string_view(kGpsdPrefix).size()));
    }
    // Non-blocking so that a line without carrier does not hold the open;
    // reads wait in poll().
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        lastError_ = errno;
        return resultOfErrno(lastError_);
    }
    if (!::isatty(fd)) {
        lastError_ = ENOTTY;
        ::close(fd);
        return SerialOpenResult::kNotATerminal;
    }
    // The terminal's exclusive mode keeps other users out; the lock also
    // keeps out a second opener with the privileges to ignore it.
    if (::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before the close, which may change errno.
        lastError_ = errno;
        ::close(fd);
        return resultOfErrno(lastError_);
    }
    fd_ = fd;
    auto saved = std::make_unique<termios>();
    // Taken before configure changes the line, for close to restore. If it fails, configure starts
    // from zeroed settings and close restores nothing.
    if (::tcgetattr(fd_, saved.get()) == 0) savedSettings_ = std::move(saved);
    return SerialOpenResult::kOpened;
}

SerialOpenResult SerialPort::openGpsd(const std::string& address) {
    const size_t colon = address.rfind(':');
    sockaddr_in target{};
    target.sin_family = AF_INET;
    const std::string host = address.substr(0, colon);
    char* end = nullptr;
    // Without a colon the number is 0 and is refused. "host:70000" fails the range, and "host:12x"
    // fails because `end` stops at the "x". The host must be a numeric IPv4 address, as inet_pton
    // looks up no names.
    const unsigned long number = colon == std::string::npos ? 0 : std::strtoul(address.c_str() + colon + 1, &end, 10);
    if (number == 0 || number > 65535 || end == nullptr || *end != '\0' ||
        ::inet_pton(AF_INET, host.c_str(), &target.sin_addr) != 1) {
        lastError_ = EINVAL;
        return SerialOpenResult::kNotFound;
    }
    target.sin_port = htons(static_cast<uint16_t>(number));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        lastError_ = errno;
        return SerialOpenResult::kFailed;
    }
    int error = connectWithin(fd, target, kGpsdConnectMs);
    // NMEA sentences from now on; the answers to the request are status lines.
    static constexpr char kWatch[] = "?WATCH={\"enable\":true,\"nmea\":true};\n";
    // MSG_NOSIGNAL turns a connection closed by the other side into an error instead of a SIGPIPE,
    // which would end the process. A partly sent request counts as a failure.
    if (error == 0 && ::send(fd, kWatch, sizeof kWatch - 1, MSG_NOSIGNAL) != ssize_t(sizeof kWatch - 1)) {
        error = errno != 0 ? errno : EIO;
    }
    if (error != 0) {
        lastError_ = error;
        ::close(fd);
        return SerialOpenResult::kNotFound;
    }
    fd_ = fd;
    service_ = true;
    // A new connection begins at a line start, so a status line that comes first is recognised.
    lineStart_ = true;
    inStatusLine_ = false;
    return SerialOpenResult::kOpened;
}

// Compacts the buffer in place; `kept` never passes `i`, so no unread byte is overwritten. Of the
// 7 bytes "{a}\n$B\n" the last 3 remain. The flags are members because a line may be split between
// two reads.
size_t SerialPort::dropStatusLines(uint8_t* buffer, size_t size) {
    size_t kept = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = buffer[i];
        if (lineStart_ && byte == '{') {
            inStatusLine_ = true;
        }
        if (!inStatusLine_) {
            buffer[kept++] = byte;
        }
        // Updated after the copy step, so a status line's own line break is dropped with it.
        lineStart_ = byte == '\n';
        if (lineStart_) {
            inStatusLine_ = false;
        }
    }
    return kept;
}

bool SerialPort::configure(uint32_t baudRate) {
    if (service_) {
        // The service has no line to set.
        return fd_ >= 0;
    }
    speed_t speed;
    if (fd_ < 0 || !speedFor(baudRate, speed)) {
        lastError_ = EINVAL;
        return false;
    }
    termios settings = savedSettings_ ? *savedSettings_ : termios{};
    ::cfmakeraw(&settings);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    // The size bits are a field and must be cleared before CS8 is set. The result is 8 data bits,
    // no parity, one stop bit and no hardware flow control.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    // With both at 0 a read returns at once; the waiting is left to poll.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0 ||
        ::tcsetattr(fd_, TCSANOW, &settings) != 0) {
        lastError_ = errno;
        return false;
    }
    return true;
}

// Returns the bytes received, 0 when the time ran out with none, and -1 when the port is closed or
// failed before any byte was kept.
int SerialPort::read(uint8_t* buffer, size_t size) {
    if (fd_ < 0) {
        return -1;
    }
    const int64_t start = nowMs();
    // With a multiplier of 2, a constant of 50 and 100 bytes wanted, the limit is 250 ms for the
    // whole call. A total of 0 means no overall limit.
    const int64_t total =
        int64_t{timeouts_.readTotalMultiplierMs} * static_cast<int64_t>(size) + timeouts_.readTotalConstantMs;
    size_t got = 0;
    while (got < size) {
        int64_t left = total > 0 ? total - (nowMs() - start) : INT32_MAX;
        // The gap limit starts with the first byte.
        int64_t wait =
            got == 0 || timeouts_.readIntervalMs == 0 ? left : std::min<int64_t>(left, timeouts_.readIntervalMs);
        if (wait <= 0) {
            break;
        }
        pollfd entry{fd_, POLLIN, 0};
        int ready = ::poll(&entry, 1, static_cast<int>(wait));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            break;
        }
        ssize_t n = ready > 0 ? ::read(fd_, buffer + got, size - got) : -1;
        if (n > 0) {
            // A chunk of status lines alone adds nothing to `got`; the loop waits on, still within
            // the overall limit.
            got += service_ ? dropStatusLines(buffer + got, static_cast<size_t>(n)) : static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        // End of file or an error: the other side hung up or the device went.
        lastError_ = n == 0 ? EIO : errno;
        // Bytes received before the failure are delivered first.
        return got > 0 ? static_cast<int>(got) : -1;
    }
    return static_cast<int>(got);
}

void SerialPort::purge() {
    // Drops unread and unsent bytes of a device; a service connection is left as it is.
    if (fd_ >= 0 && !service_) {
        ::tcflush(fd_, TCIOFLUSH);
    }
}

void SerialPort::close() {
    // Makes a repeated close harmless, which open and the destructor rely on.
    if (fd_ < 0) {
        return;
    }
    // Settings and exclusive mode need the open descriptor, so both are put back before it is
    // closed.
    if (savedSettings_) {
        ::tcsetattr(fd_, TCSANOW, savedSettings_.get());
    }
    if (!service_) {
        ::ioctl(fd_, TIOCNXCL);
    }
    ::close(fd_);
    fd_ = -1;
    service_ = false;
    // Otherwise a later open whose tcgetattr fails would keep another device's settings.
    savedSettings_.reset();
}

}  // namespace korvel::platform

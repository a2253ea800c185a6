// One serial line of the device opened exclusively as a raw 8N1 port, with
// read time-outs of the kind serial drivers offer (a total budget and a
// longest gap between bytes). Closing restores the line settings found at open.
// A path "gpsd:ADDRESS:PORT" (a numeric IPv4 address) is the system's shared
// GPS service instead: its NMEA sentences are read like a line's, without
// the service's own status lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The system's line settings; only the implementation needs their layout.
struct termios;

namespace korvel::platform {

struct SerialTimeouts {
    uint32_t readIntervalMs = 0;         // longest gap between two bytes of one read
    uint32_t readTotalMultiplierMs = 0;  // per byte asked for
    uint32_t readTotalConstantMs = 0;
};

enum class SerialOpenResult { kOpened, kNotFound, kBusy, kNoAccess, kNotATerminal, kFailed };

class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for reading and writing, not shared with any other
    // opener (a second open, ours or another program's, finds it busy).
    SerialOpenResult open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    // Raw 8N1 without flow control at the rate; false when the rate is not
    // one the system offers or the settings cannot be applied.
    bool configure(uint32_t baudRate);
    void setTimeouts(const SerialTimeouts& timeouts) { timeouts_ = timeouts; }
    // Up to `size` bytes within the time-outs: the count, 0 when nothing
    // came, -1 when the line failed (device gone, other side hung up).
    int read(uint8_t* buffer, size_t size);
    // Drops what waits in both directions.
    void purge();
    // Restores the saved line settings and closes; nothing when closed.
    void close();

    // The errno of the last failed operation.
    int lastError() const { return lastError_; }
    static bool isSupportedBaud(uint32_t baudRate);
    static const char* describe(SerialOpenResult result);

    // The prefix of the shared GPS service's paths, and its usual address.
    static constexpr const char* kGpsdPrefix = "gpsd:";
    static constexpr const char* kDefaultGpsd = "gpsd:127.0.0.1:2947";
    // How long the service may take to accept the connection.
    static constexpr int kGpsdConnectMs = 2000;

private:
    SerialOpenResult openGpsd(const std::string& address);
    // Drops the service's status lines (JSON objects, one a line) from
    // what was read; answers the bytes kept.
    size_t dropStatusLines(uint8_t* buffer, size_t size);

    int fd_ = -1;
    bool service_ = false;
    // Where the next byte from the service stands: at a line's start, or
    // inside a status line being dropped.
    bool lineStart_ = true;
    bool inStatusLine_ = false;
    // The line settings found at open, restored at close; null when they
    // could not be read.
    std::unique_ptr<termios> savedSettings_;
    SerialTimeouts timeouts_;
    int lastError_ = 0;
};

}  // namespace korvel::platform

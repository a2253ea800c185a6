// The live GPS source on a serial port: its thread scans the candidate ports
// and rates for NMEA data, opens the chosen port, reads it in small blocks
// into the NMEA receiver, and moves to a port the user chose. It remembers
// the last working port and rate in the settings and reopens the port after
// 5 s of read errors.
#pragma once

#include "navigation/positioning/GpsNmea.h"
#include "platform/Event.h"
#include "platform/GpsPortTable.h"
#include "platform/NativeThread.h"
#include "platform/SerialPort.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace korvel {

namespace platform {
class PlatformProfile;
}

class CeSerialGps : public GpsNmea {
public:
    enum State : int { kScan = 1, kRead = 2, kOpen = 3, kSwitch = 4 };
    // What a block read while scanning looks like.
    enum class BlockKind { kNmea, kGarbage, kUndecided };
    enum OpenMode : int { kNormal = 1, kProbing = 2 };

    static constexpr uint32_t kRestartStackSize = 32768;
    static constexpr uint32_t kReadErrorLimitMs = 5000;
    static constexpr uint32_t kReceivingWindowMs = 3000;
    static constexpr uint32_t kStaleDataMs = 1000;
    static constexpr int32_t kFirstScanBaud = 57600;

    CeSerialGps(GpsFix* fix, const platform::PlatformProfile& profile, platform::GpsPortTable ports);
    ~CeSerialGps() override;

    // Stores the wish; the thread switches to it. A rate the serial layer
    // cannot set is refused: the answer is then the unchanged state.
    int setPort(int32_t port, int32_t baudRate) override;
    bool isOpen() const override;
    const char* className() const override { return "CeSerialGps"; }
    // Chooses the port to start with.
    bool openSource() override;
    void closeSource() override;
    void restart() override;
    bool isReceiving() const override;
    void stop() override;
    void run() override;

    // Classifies a block read while probing a port; `keepGoing` false gives garbage.
    static BlockKind classifyBlock(const uint8_t* bytes, size_t count, const std::atomic<bool>& keepGoing);
    // The next rate of the scan after `baudRate` (rates the system lacks are
    // passed over); 0 for a rate not in the list.
    static int32_t nextBaudRate(int32_t baudRate);
    // Moves the scan to the next rate of the port, or to the next port.
    void advanceScan(bool nextBaud);

    int state() const { return state_; }
    int32_t port() const { return port_; }
    int32_t baudRate() const { return baud_; }
    bool bluetooth() const { return bluetooth_; }
    int scanSlowness() const { return slowness_; }

private:
    bool keepRunning() const { return isRunning() && !closed_; }
    bool gpsOff() const { return !receiver_.fix()->gpsOn; }
    void publishIfOff();
    // Sleeps unless the source is stopped meanwhile.
    void pause(uint32_t milliseconds);
    bool openPort(OpenMode mode);
    void closePort();
    void rememberPort();
    void logOpenFailure(const std::string& path, const std::string& reason);
    int nextState(int result) const { return switchRequested_ ? kSwitch : result; }

    int scanStep();
    int readStep();
    int openStep();
    void switchStep();

    platform::GpsPortTable ports_;
    platform::SerialPort serial_;
    mutable std::mutex portMutex_;
    platform::Event wake_;
    platform::NativeThread restartThread_;

    std::atomic<int> state_{kScan};
    std::atomic<bool> switchRequested_{false};
    std::atomic<bool> closed_{false};
    std::atomic<int32_t> requestedPort_{-1};
    std::atomic<int32_t> requestedBaud_{-1};
    int32_t port_ = 8;
    int32_t baud_ = 9600;
    int32_t profilePort_;
    int32_t profileBaud_;
    bool bluetooth_ = false;
    bool forceBluetooth_ = false;
    bool portFixed_ = false;
    bool builtIn_ = false;
    bool mayFallBackToScan_ = true;
    bool everOpened_ = false;
    bool discardOldData_ = true;
    std::atomic<uint32_t> lastReadTime_{0};
    uint32_t errorStart_ = 0;
    int slowness_ = 1;
    int scanIndex_ = -1;
    std::string lastOpenFailure_;
};

}  // namespace korvel

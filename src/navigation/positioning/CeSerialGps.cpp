/*
 * Finds a serial GPS receiver, keeps its port open and feeds its NMEA characters to receiver_.
 * openSource picks the first state from the requested, saved or profile port, and run then repeats
 * one step per state: scanning probes pairs of port and rate, opening sets the line up, reading
 * passes the characters on. A found pair is closed and opened again in normal mode, which also
 * saves it. setPort only leaves a request, which switchStep carries out in the loop. serial_ is
 * used under portMutex_, since restart and closeSource close the port from outside the loop.
 */
#include "navigation/positioning/CeSerialGps.h"

#include "core/io/ErrorLog.h"
#include "platform/Clock.h"
#include "platform/PlatformProfile.h"
#include "storage/SettingsStore.h"

#include <array>
#include <cstdio>

namespace korvel {
namespace {

// Scan order of the rates; the one after the last is the first again.
constexpr std::array<int32_t, 7> kBaudRates = {57600, 38400, 19200, 14400, 9600, 4800, 2400};
constexpr size_t kProbeBlock = 127;
constexpr size_t kReadBlock = 64;
constexpr uint32_t kOpenSettleMs = 1000;
constexpr uint32_t kRetryMs = 1000;
constexpr uint32_t kIdleReadMs = 25;
// Caps the waits of scanStep at 3 * 200 = 600 ms before the first probe and 3 * 1100 = 3300 ms
// before the second.
constexpr int kMaxSlowness = 3;

bool isListedBaud(int32_t baudRate) {
    for (int32_t rate : kBaudRates) {
        if (rate == baudRate) {
            return true;
        }
    }
    return false;
}

// A rate of the list that the serial layer can also set.
bool isUsableBaud(int32_t baudRate) {
    // The list check must come first: it turns away negative rates such as -1 before the cast
    // would make them huge unsigned numbers.
    return isListedBaud(baudRate) && platform::SerialPort::isSupportedBaud(static_cast<uint32_t>(baudRate));
}

// Folds only the bytes, so `word` must be given in lower case: 'B' (66) becomes 66 + 32 = 98, 'b'.
bool startsWithFolded(const uint8_t* bytes, size_t available, std::string_view word) {
    if (available < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        uint8_t c = bytes[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<uint8_t>(c + 32);
        }
        if (c != static_cast<uint8_t>(word[i])) {
            return false;
        }
    }
    return true;
}

// The two letters after '$' name the satellite system in a standard NMEA sentence, as GP does in
// $GPGGA.
bool isNmeaTalker(uint8_t first, uint8_t second) {
    static constexpr std::array<std::array<char, 2>, 7> kTalkers = {
        {{'G', 'P'}, {'G', 'N'}, {'G', 'L'}, {'G', 'A'}, {'G', 'B'}, {'B', 'D'}, {'G', 'Q'}}};
    for (const auto& talker : kTalkers) {
        if (first == static_cast<uint8_t>(talker[0]) && second == static_cast<uint8_t>(talker[1])) {
            return true;
        }
    }
    return false;
}

}  // namespace

CeSerialGps::CeSerialGps(GpsFix* fix, const platform::PlatformProfile& profile, platform::GpsPortTable ports)
    : GpsNmea(fix), ports_(std::move(ports)), profilePort_(profile.gpsPort()), profileBaud_(profile.gpsBaudRate()) {
    if (profile.number("GPS.ForceBT", 0) > 0) {
        forceBluetooth_ = true;
        port_ = profile.number("GPS.Port", 1);
        // A missing rate becomes -1, which isUsableBaud rejects, so openSource goes on to the
        // profile's own port or to a scan.
        baud_ = profile.number("GPS.Baud", -1);
    }
    if (profile.isTrue("GPS.GpsIsBuiltIn")) {
        builtIn_ = true;
        port_ = profile.number("GPS.Port", 1);
        baud_ = profile.number("GPS.Baud", -1);
    }
    // Old data is discarded unless the profile has the key and it is not true; a missing key
    // counts as yes.
    discardOldData_ = !profile.has("GPS.DiscardOldNMEAData") || profile.isTrue("GPS.DiscardOldNMEAData");
    receiver_.setDeviceModel(profile.modelCode());
}

// The restart thread works on this object, so it must be joined before the members go away. The
// port is closed last, when neither thread should still need it.
CeSerialGps::~CeSerialGps() {
    stop();
    if (restartThread_.isAttached()) {
        restartThread_.join();
    }
    closePort();
}

// Only records the wish and wakes the loop. The port and rate are stored before switchRequested_
// is raised, so that switchStep finds them complete. A rate the system cannot set leaves the
// present port and state as they are.
int CeSerialGps::setPort(int32_t port, int32_t baudRate) {
    if (!platform::SerialPort::isSupportedBaud(static_cast<uint32_t>(baudRate))) {
        char line[96];
        std::snprintf(line, sizeof line, "GPS: %d baud cannot be set on this system; port %d not taken", baudRate,
                      port);
        logErrorLine(line);
        return state_;
    }
    requestedPort_ = port;
    requestedBaud_ = baudRate;
    switchRequested_ = true;
    state_ = kSwitch;
    wake_.signal();
    return kSwitch;
}

bool CeSerialGps::isOpen() const {
    std::lock_guard<std::mutex> hold(portMutex_);
    return serial_.isOpen();
}

bool CeSerialGps::isReceiving() const {
    uint32_t last = lastReadTime_;
    // Zero means that nothing was read yet. The unsigned difference stays right when the
    // millisecond clock wraps past 32 bits.
    return last != 0 && platform::Clock::now() - last < kReceivingWindowMs;
}

// Sets port_, baud_ and state_ for the loop without opening anything; openStep does that. After a
// switch portFixed_ is set, so the requested pair is used instead of the saved settings. A forced
// Bluetooth port overrides both.
bool CeSerialGps::openSource() {
    closed_ = false;
    int32_t port = portFixed_ ? requestedPort_.load() : getSettingInt("LastGpsPort");
    int32_t baudRate = portFixed_ ? requestedBaud_.load() : getSettingInt("LastGpsBaudRate");
    if (forceBluetooth_) {
        port = port_;
        baudRate = baud_;
        bluetooth_ = true;
    } else {
        bluetooth_ = !builtIn_ && ports_.isBluetooth(port);
    }
    if (port != platform::kNoGpsPort && isUsableBaud(baudRate)) {
        state_ = kOpen;
    } else if (profilePort_ != platform::kNoGpsPort && isUsableBaud(profileBaud_)) {
        port = profilePort_;
        baudRate = profileBaud_;
        state_ = kOpen;
    } else {
        // With no usable pair, the scan begins at port 0; advanceScan takes the later ports from
        // the table.
        port = 0;
        baudRate = kFirstScanBaud;
        state_ = kScan;
    }
    port_ = port;
    baud_ = baudRate;
    // A port asked for meanwhile comes first.
    if (switchRequested_) {
        state_ = kSwitch;
    }
    // This system never switches the Bluetooth radio (that needs privileges
    // the program does not have): the switch fails, nothing is restored
    // later, and the port is opened anyway.
    return true;
}

void CeSerialGps::closeSource() {
    closed_ = true;
    wake_.signal();
    closePort();
}

void CeSerialGps::restart() {
    if (state_ == kScan) {
        return;
    }
    // One thread object serves all restarts, so an earlier one must be joined before it is created
    // again.
    if (restartThread_.isAttached()) {
        restartThread_.join();
    }
    restartThread_.create(
        kRestartStackSize,
        [](void* self) {
            auto* source = static_cast<CeSerialGps*>(self);
            source->state_ = kOpen;
            // closePort may wait for the port lock, which openPort holds through its settle pause;
            // that wait falls on this thread and not on the caller of restart.
            source->closePort();
        },
        this);
}

void CeSerialGps::stop() {
    closed_ = true;
    // Signalled before Thread::stop so that a loop sitting in pause wakes at once instead of
    // sleeping out its time.
    wake_.signal();
    Thread::stop();
}

// Waits on wake_ rather than sleeping, so setPort, closeSource and stop can cut the wait short.
void CeSerialGps::pause(uint32_t milliseconds) {
    if (keepRunning()) {
        wake_.wait(milliseconds);
    }
}

void CeSerialGps::publishIfOff() {
    if (gpsOff()) {
        receiver_.clearSatelliteInfo();
        receiver_.fix()->update();
    }
}

void CeSerialGps::logOpenFailure(const std::string& path, const std::string& reason) {
    // One line per distinct failure, not one per retry.
    std::string line = "GPS: port " + std::to_string(port_) + " (" + path + "): " + reason;
    if (line != lastOpenFailure_) {
        lastOpenFailure_ = line;
        logErrorLine(line);
    }
}

// Opens port_ at baud_ and returns false if the port is already open, so callers must close it
// before changing either. A refused line setting closes the port again, which lets the next
// attempt start afresh.
bool CeSerialGps::openPort(OpenMode mode) {
    {
        std::lock_guard<std::mutex> hold(portMutex_);
        if (isSuspended() || !keepRunning() || serial_.isOpen()) {
            return false;
        }
        std::string path = ports_.devicePath(port_);
        if (path.empty()) {
            logOpenFailure("none", "no such port");
            return false;
        }
        platform::SerialOpenResult opened = serial_.open(path);
        if (opened != platform::SerialOpenResult::kOpened) {
            logOpenFailure(path, platform::SerialPort::describe(opened));
            return false;
        }
        pause(kOpenSettleMs);
        // The sign is tested before the cast, as -1 would otherwise be passed on as 4294967295.
        if (baud_ < 0 || !serial_.configure(static_cast<uint32_t>(baud_))) {
            logOpenFailure(path, "line settings refused at " + std::to_string(baud_) + " baud");
            serial_.close();
            return false;
        }
        serial_.setTimeouts(mode == kNormal ? platform::SerialTimeouts{500, 3, 5}
                                            : platform::SerialTimeouts{1000, 10, 0});
        // Drops the half sentence and the bytes left from before, so they do not run into the
        // first new sentence.
        receiver_.clearSentence();
        serial_.purge();
    }
    // Forgetting the last failure after a success lets the same failure be logged again if it
    // returns later.
    lastOpenFailure_.clear();
    // Outside the port lock: the settings are written under the application
    // lock, whose holders may ask whether the port is open.
    if (mode == kNormal && keepRunning()) {
        // Ports opened for a probe are not saved, since a scan also opens ports without a
        // receiver.
        rememberPort();
    }
    everOpened_ = true;
    errorStart_ = platform::Clock::now();
    return true;
}

void CeSerialGps::rememberPort() {
    std::lock_guard<platform::RecursiveLock> hold(receiver_.fix()->lock());
    if (getSettingInt("LastGpsPort") == port_ && getSettingInt("LastGpsBaudRate") == baud_) {
        return;
    }
    setSettingInt("LastGpsPort", port_);
    setSettingInt("LastGpsBaudRate", baud_);
}

void CeSerialGps::closePort() {
    std::lock_guard<std::mutex> hold(portMutex_);
    serial_.close();
}

// Judges a probed block by whichever comes first: a known sentence start means NMEA, a control
// byte other than CR and LF means garbage, typical of a wrong rate. A block with neither stays
// undecided, and scanStep then reads once more. In "$GPGGA" five bytes follow the '$' and "GP" is
// a known talker, so the answer is kNmea.
CeSerialGps::BlockKind CeSerialGps::classifyBlock(const uint8_t* bytes, size_t count,
                                                  const std::atomic<bool>& keepGoing) {
    for (size_t i = 0; i < count; ++i) {
        if (!keepGoing) {
            return BlockKind::kGarbage;
        }
        uint8_t c = bytes[i];
        if (c == '$') {
            const uint8_t* after = bytes + i + 1;
            size_t left = count - i - 1;
            if (left >= 3 && isNmeaTalker(after[0], after[1])) {
                logErrorLine("GPS: NMEA data found (beep)");
                return BlockKind::kNmea;
            }
            // P marks a maker's own sentence, so two letters are enough here.
            if (left >= 2 && after[0] == 'P' && (after[1] == 'G' || after[1] == 'S')) {
                return BlockKind::kNmea;
            }
            // The length asks for one byte beyond the word: "$CLK:1" has five bytes after the '$'
            // and passes, while a block ending in "$CLK:" does not.
            if ((left >= 5 && (startsWithFolded(after, left, "clk:") || startsWithFolded(after, left, "baud"))) ||
                (left >= 6 && startsWithFolded(after, left, "pplmm"))) {
                return BlockKind::kNmea;
            }
        } else if (c < 32 && c != '\r' && c != '\n') {
            return BlockKind::kGarbage;
        }
    }
    return BlockKind::kUndecided;
}

// Walks the list as a ring, so 2400 at index 6 is followed by index 7 % 7 = 0, 57600, if the
// system can set it. A rate outside the list gives 0.
int32_t CeSerialGps::nextBaudRate(int32_t baudRate) {
    for (size_t i = 0; i < kBaudRates.size(); ++i) {
        if (kBaudRates[i] != baudRate) {
            continue;
        }
        // Rates the serial layer lacks are passed over.
        for (size_t step = 1; step <= kBaudRates.size(); ++step) {
            int32_t next = kBaudRates[(i + step) % kBaudRates.size()];
            if (platform::SerialPort::isSupportedBaud(static_cast<uint32_t>(next))) {
                return next;
            }
        }
    }
    return 0;
}

// Moves the scan on by one rate, or by one port when nextBaud is false. The port changes only once
// the rates have come round to kFirstScanBaud, so each settable rate gets its turn on a port.
void CeSerialGps::advanceScan(bool nextBaud) {
    const auto& entries = ports_.entries();
    const int count = static_cast<int>(entries.size());
    // With no real choice of ports in the table, port_ and baud_ stay as they are.
    if (count <= 1 ||
        (count == 2 && (entries[0].port == platform::kNoGpsPort || entries[0].port == platform::kEndOfGpsPorts))) {
        return;
    }
    const int firstReal = entries[0].port == platform::kNoGpsPort ? 1 : 0;
    // The first call only enters the table and keeps the current rate.
    if (scanIndex_ == -1) {
        scanIndex_ = firstReal;
        port_ = entries[static_cast<size_t>(scanIndex_)].port;
        return;
    }
    if (nextBaud) {
        baud_ = nextBaudRate(baud_);
        if (baud_ != kFirstScanBaud) {
            return;
        }
    } else {
        baud_ = kFirstScanBaud;
    }
    auto at = [&](int index) { return entries[static_cast<size_t>(index)]; };
    // Wraps before the end mark. In a table of none, A, B, end, firstReal is 1; from index 2 the
    // next entry is the end mark, so the scan returns to index 1 and slowness_ grows, giving slow
    // receivers more time on the next round.
    if (at(scanIndex_).port == platform::kEndOfGpsPorts || at(scanIndex_ + 1).port == platform::kEndOfGpsPorts) {
        scanIndex_ = firstReal;
        if (slowness_ < kMaxSlowness) {
            ++slowness_;
        }
    } else {
        ++scanIndex_;
        // Passes over Bluetooth ports unless bluetooth_ is set. The bound stops at index count -
        // 2, so the index never runs onto the last entry.
        while (!bluetooth_ && at(scanIndex_).bluetooth && scanIndex_ + 1 < count - 1) {
            ++scanIndex_;
        }
    }
    port_ = at(scanIndex_).port;
}

void CeSerialGps::run() {
    while (keepRunning()) {
        switch (state_) {
            case kScan:
                state_ = nextState(scanStep());
                break;
            case kRead:
                state_ = nextState(readStep());
                break;
            case kOpen:
                state_ = nextState(openStep());
                break;
            default:
                // switchStep returns no state because openSource sets state_ itself.
                switchStep();
                break;
        }
        if (isSuspended()) {
            receiver_.markReceiverLost();
            closePort();
            pause(kRetryMs);
            waitIfSuspended();
            // The port was closed for the suspension, so reading has to resume with an open.
            if (state_ == kRead) {
                state_ = kOpen;
            }
        }
    }
    receiver_.fix()->status = kGpsOff;
    publishIfOff();
}

int CeSerialGps::scanStep() {
    GpsFix& gps = *receiver_.fix();
    gps.port = port_;
    gps.baudRate = baud_;
    gps.status = kGpsScanning;
    publishIfOff();
    if (!openPort(kProbing)) {
        // A port that fails to open is left at once, without trying its other rates.
        advanceScan(false);
        return kScan;
    }
    std::array<uint8_t, kProbeBlock> block{};
    std::atomic<bool> running{true};
    auto probe = [&] {
        int n;
        {
            std::lock_guard<std::mutex> hold(portMutex_);
            n = serial_.read(block.data(), block.size());
        }
        // After a stop, classifyBlock gives up on its first byte with kGarbage, which also spares
        // the longer second probe.
        running = keepRunning();
        return n > 0 ? classifyBlock(block.data(), static_cast<size_t>(n), running) : BlockKind::kUndecided;
    };
    pause(static_cast<uint32_t>(slowness_) * 200);
    BlockKind kind = probe();
    // Silence or a block without a sentence start may only mean that the receiver had not sent one
    // yet, so it gets a second, longer chance; garbage does not.
    if (kind == BlockKind::kUndecided) {
        pause(static_cast<uint32_t>(slowness_) * 1100);
        kind = probe();
    }
    int result = kScan;
    if (kind == BlockKind::kNmea) {
        result = kOpen;
        gps.port = port_;
        gps.baudRate = baud_;
        gps.status = kGpsReceiverFound;
        if (gpsOff()) {
            publishIfOff();
            closePort();
            return kOpen;
        }
    } else {
        advanceScan(true);
    }
    closePort();
    return result;
}

int CeSerialGps::openStep() {
    if (openPort(kNormal)) {
        return kRead;
    }
    // A pending switch goes ahead of the fallback and the retry pause.
    if (switchRequested_) {
        return kSwitch;
    }
    // Works once: the flag is cleared here, and switchStep clears it too, so a port asked for by
    // setPort is retried and not replaced by a scan.
    if (mayFallBackToScan_ && port_ == platform::kNoGpsPort) {
        mayFallBackToScan_ = false;
        port_ = 0;
        baud_ = kFirstScanBaud;
        return kScan;
    }
    if (!isSuspended()) {
        pause(kRetryMs);
    }
    return kOpen;
}

int CeSerialGps::readStep() {
    std::array<uint8_t, kReadBlock> block{};
    int n;
    {
        std::lock_guard<std::mutex> hold(portMutex_);
        // The port may have been closed from outside since the last step, by restart for instance.
        if (!serial_.isOpen()) {
            if (everOpened_ && port_ == platform::kNoGpsPort) {
                port_ = 0;
                baud_ = kFirstScanBaud;
                return kScan;
            }
            return kOpen;
        }
        n = serial_.read(block.data(), block.size());
    }
    uint32_t now = platform::Clock::now();
    if (n < 0) {
        if (errorStart_ == 0) {
            errorStart_ = now;
        }
        // errorStart_ is renewed by each open and each read that brings bytes, so the limit counts
        // from the later of these.
        if (now - errorStart_ >= kReadErrorLimitMs) {
            logOpenFailure(ports_.devicePath(port_), "read errors for 5 s; closed to reopen");
            closePort();
            receiver_.markReceiverLost();
            // Without a fixed port the step still returns kRead; the next one finds the port
            // closed and asks for the open.
            if (portFixed_) {
                pause(kRetryMs);
                return kOpen;
            }
        } else {
            // A failing line answers at once; do not spin on it.
            pause(kIdleReadMs);
        }
    } else if (n == 0) {
        pause(kIdleReadMs);
    } else {
        uint32_t last = lastReadTime_;
        // After a long gap the rest of the old sentence is dropped, so that it is not joined to
        // new characters. This needs the previous read time, hence the check before lastReadTime_
        // is renewed.
        if (discardOldData_ && last != 0 && now - last > kStaleDataMs) {
            receiver_.clearSentence();
        }
        lastReadTime_ = now;
        errorStart_ = now;
        for (int i = 0; i < n; ++i) {
            receiver_.onChar(static_cast<char>(block[static_cast<size_t>(i)]));
        }
    }
    return kRead;
}

void CeSerialGps::switchStep() {
    // Cleared before the values are read, so a request that arrives meanwhile raises it again and
    // openSource then keeps the state at kSwitch.
    switchRequested_ = false;
    port_ = requestedPort_;
    baud_ = requestedBaud_;
    mayFallBackToScan_ = false;
    portFixed_ = true;
    // A later scan enters the table from its first real port again.
    scanIndex_ = -1;
    // The old port must be closed here, because openPort refuses to work while one is open.
    closePort();
    pause(kRetryMs);
    openSource();
    GpsFix& gps = *receiver_.fix();
    gps.status = kGpsReceiving;
    gps.reset();
    gps.update();
    receiver_.clearSentence();
}

}  // namespace korvel

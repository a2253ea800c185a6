/*
 * Checks a serial GPS receiver end to end by playing recorded NMEA text into pseudo terminals.
 * Once start() is called, the receiver reads its port in the background and updates a GpsFix; a
 * listener on that fix keeps the latest latitude, which the test thread polls with a time limit.
 * The port table holds just the paths a test names, and a port's number is its place in that list,
 * counted from 1. The tests of scan order, starting port and block classification start no reader
 * and step the object by hand.
 */
#include "navigation/positioning/CeSerialGps.h"

#include "core/Publications.h"
#include "core/io/ErrorLog.h"
#include "platform/PlatformProfile.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace korvel {
namespace {

using Clock = std::chrono::steady_clock;
using platform::GpsPortTable;
using platform::PlatformProfile;

// Ends in a slash because the tests append the file name directly.
const std::string kLogs = KORVEL_SOURCE_DIR "/tests/fixtures/nmea/";

// Counts the published readings and keeps the last position, for the test thread.
class FixWatcher : public GpsFixListener {
public:
    // A reading without a position still raises the count but leaves the last latitude alone, so
    // updates() can grow while latitude() stays at 0.
    void recordFix(const GpsFix& fix) override {
        std::lock_guard<std::mutex> hold(mutex_);
        ++updates_;
        if (fix.latitude != kUnsetCoordinate) {
            // Coordinates are held in 1/600000 of a degree: 28870380 becomes 48.1173.
            latitude_ = fix.latitude / 600000.0;
        }
    }
    int updates() {
        std::lock_guard<std::mutex> hold(mutex_);
        return updates_;
    }
    double latitude() {
        std::lock_guard<std::mutex> hold(mutex_);
        return latitude_;
    }

private:
    std::mutex mutex_;
    int updates_ = 0;
    // Stays 0.0 until a position arrives; the tests wait for a value other than 0.0 as the sign of
    // a first fix.
    double latitude_ = 0.0;
};

// Polls about every 20 ms. The last check after the deadline counts a condition that came true
// during the final sleep.
bool waitFor(const std::function<bool()>& condition, int seconds) {
    auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

class SerialGpsTest : public ::testing::Test {
protected:
    SerialGpsTest() { fix_.addListener(&watcher_); }

    // A table of the given ports only (no devices of this machine).
    GpsPortTable tableOf(const std::string& ports) { return GpsPortTable::scan(dir_.file("no-devices"), ports, ""); }

    // Stores a port and rate as an earlier run would have left them. Call it before the receiver
    // picks its source. The flush leaves no pending change behind, which the test of the stored
    // port relies on.
    void useSettings(int32_t port, int32_t baudRate) {
        bool created = false;
        ASSERT_EQ(db_.open(dir_.file("appdata"), created), 0);
        ASSERT_EQ(SettingsStore::createSettingsTable(&db_), 0);
        settings_ = std::make_unique<SettingsStore>(&db_);
        published().settings = settings_.get();
        setSettingInt("LastGpsPort", port);
        setSettingInt("LastGpsBaudRate", baudRate);
        ASSERT_TRUE(flushSettings());
    }

    test::TempDir dir_;
    DBManager db_;
    std::unique_ptr<SettingsStore> settings_;
    // Declared before fix_, so it is destroyed after it and the registered listener outlives the
    // fix that points to it.
    FixWatcher watcher_;
    GpsFix fix_;
    PlatformProfile profile_;
};

TEST_F(SerialGpsTest, ALogPlayedIntoThePortIsReadToFixes) {
    test::PseudoTerminal pty;
    test::ReceiverPlayer player(pty, test::readFile(kLogs + "bu353s4.log"));
    CeSerialGps gps(&fix_, profile_, tableOf(pty.path()));
    gps.setPort(1, 4800);
    gps.start();
    ASSERT_TRUE(waitFor([&] { return watcher_.latitude() != 0.0; }, 20));
    EXPECT_NEAR(watcher_.latitude(), -37.7848, 1e-3);
    EXPECT_EQ(gps.state(), CeSerialGps::kRead);
    EXPECT_EQ(gps.port(), 1);
    EXPECT_EQ(gps.baudRate(), 4800);
    EXPECT_TRUE(gps.isOpen());
    EXPECT_TRUE(gps.isReceiving());
    // A restart closes the port on its own thread; the reader opens it again
    // and reads on.
    int updates = watcher_.updates();
    gps.restart();
    // Asks for at least three further readings, for example 13 after 10, so that one or two
    // already under way at the restart do not pass for reading on.
    ASSERT_TRUE(waitFor([&] { return gps.isOpen() && watcher_.updates() > updates + 2; }, 20));
    auto start = Clock::now();
    gps.stop();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(fix_.status, kGpsOff);
}

TEST_F(SerialGpsTest, TheScanFindsTheReceiverAndRemembersItsPort) {
    // Port -1 names no port, so start() has to scan; the terminal is the table's single entry and
    // must be found as port 1.
    useSettings(-1, 57600);
    test::PseudoTerminal pty;
    test::ReceiverPlayer player(pty, test::readFile(kLogs + "neo-m8n.log"));
    CeSerialGps gps(&fix_, profile_, tableOf(pty.path()));
    gps.start();
    ASSERT_TRUE(waitFor([&] { return watcher_.latitude() != 0.0; }, 30));
    EXPECT_EQ(gps.port(), 1);
    EXPECT_EQ(gps.baudRate(), 57600);
    EXPECT_EQ(getSettingInt("LastGpsPort"), 1);
    EXPECT_EQ(getSettingInt("LastGpsBaudRate"), 57600);
    gps.stop();
}

TEST_F(SerialGpsTest, AStoredPortIsOpenedAtOnceAndNotWrittenAgain) {
    useSettings(1, 4800);
    test::PseudoTerminal pty;
    test::ReceiverPlayer player(pty, test::readFile(kLogs + "bu353s4.log"));
    CeSerialGps gps(&fix_, profile_, tableOf(pty.path()));
    gps.start();
    ASSERT_TRUE(waitFor([&] { return gps.isReceiving(); }, 20));
    EXPECT_EQ(gps.baudRate(), 4800);
    // useSettings() flushed its own writes, so a pending change here would come from the receiver
    // storing the same values again.
    EXPECT_EQ(settings_->pendingChanges(), 0u);
    gps.stop();
}

TEST_F(SerialGpsTest, TheReceiverSurvivesTheOtherSideClosingAndReopening) {
    auto first = std::make_unique<test::PseudoTerminal>();
    std::filesystem::path link = dir_.file("gps0");
    // A new terminal has a path of its own. The link gives the port table one fixed path that can
    // later lead to the second terminal.
    std::filesystem::create_symlink(first->path(), link);
    auto player = std::make_unique<test::ReceiverPlayer>(*first, test::readFile(kLogs + "bu353s4.log"));
    CeSerialGps gps(&fix_, profile_, tableOf(link.string()));
    gps.setPort(1, 4800);
    gps.start();
    // The first log lies in the south and the second in the north, so the sign of the latitude
    // tells which terminal is being read.
    ASSERT_TRUE(waitFor([&] { return watcher_.latitude() < -37.0; }, 20));

    // The player was given a reference to the terminal, so it goes before the terminal is closed.
    player.reset();
    first->close();
    ASSERT_TRUE(waitFor([&] { return fix_.status == kGpsOff; }, 15));  // after 5 s of read errors

    test::PseudoTerminal second;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(second.path(), link);
    test::ReceiverPlayer secondPlayer(second, test::readFile(kLogs + "neo-m8n.log"));
    ASSERT_TRUE(waitFor([&] { return watcher_.latitude() > 0.0; }, 20));
    EXPECT_TRUE(gps.isReceiving());
    gps.stop();
}

TEST_F(SerialGpsTest, MissingAndBusyPortsKeepRetryingWithALogLine) {
    std::string log = dir_.file("errors.txt");
    ASSERT_TRUE(openErrorLog(log));
    test::PseudoTerminal pty;
    platform::SerialPort holder;
    // Keeps the terminal open for the whole test, so the receiver's own attempt finds it in use.
    ASSERT_EQ(holder.open(pty.path()), platform::SerialOpenResult::kOpened);
    {
        // A fix is written by one source at a time: each source has its own.
        GpsFix busyFix;
        CeSerialGps missing(&fix_, profile_, tableOf(dir_.file("ttyUSB7")));
        CeSerialGps busy(&busyFix, profile_, tableOf(pty.path()));
        missing.setPort(1, 4800);
        busy.setPort(1, 4800);
        missing.start();
        busy.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        for (CeSerialGps* gps : {&missing, &busy}) {
            // After 2.5 s both are still trying to open the chosen port; neither has reached kRead
            // or fallen back to a scan.
            EXPECT_EQ(gps->state(), CeSerialGps::kOpen);
            EXPECT_FALSE(gps->isOpen());
            EXPECT_FALSE(gps->isReceiving());
        }
        auto start = Clock::now();
        missing.stop();
        busy.stop();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    }
    // Both receivers are gone by the end of the block above, so nothing of theirs is still to be
    // logged when the file is closed and read.
    closeErrorLog();
    std::string lines = test::readFile(log);
    EXPECT_NE(lines.find("ttyUSB7): no such device"), std::string::npos) << lines;
    EXPECT_NE(lines.find(pty.path() + "): in use by another program"), std::string::npos) << lines;
    // One line per failure, not one per retry.
    EXPECT_EQ(lines.find("no such device"), lines.rfind("no such device")) << lines;
}

TEST_F(SerialGpsTest, HalfASentenceBeforeAPauseIsDroppedUnlessTheProfileKeepsIt) {
    const std::string sentence = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    for (bool discard : {true, false}) {
        // Fix and watcher are new in each pass, so a latitude from one pass cannot satisfy the
        // next.
        GpsFix fix;
        FixWatcher watcher;
        fix.addListener(&watcher);
        PlatformProfile profile;
        // The first pass leaves the key out and so checks that discarding is the default.
        ASSERT_TRUE(profile.load(dir_.write("device.ini", discard ? "[GPS]\n" : "[GPS]\nDiscardOldNMEAData=false\n")));
        test::PseudoTerminal pty;
        CeSerialGps gps(&fix, profile, tableOf(pty.path()));
        gps.setPort(1, 4800);
        gps.start();
        // The first half goes out once the port is open and being read, so that the pause falls in
        // the middle of reading.
        ASSERT_TRUE(waitFor([&] { return gps.isOpen() && gps.state() == CeSerialGps::kRead; }, 10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The first 30 characters end in "N,011", inside the longitude. Neither half is a sentence
        // by itself, so a position can come only from joining them.
        pty.write(sentence.substr(0, 30));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        pty.write(sentence.substr(30));
        // When discarding, this runs its full 2 s, as no position is expected.
        bool read = waitFor([&] { return watcher.latitude() != 0.0; }, 2);
        EXPECT_EQ(read, !discard) << (discard ? "discarding" : "keeping");
        gps.stop();
    }
}

TEST_F(SerialGpsTest, AChosenPortReplacesTheOneBeingRead) {
    test::PseudoTerminal first;
    test::PseudoTerminal second;
    test::ReceiverPlayer firstPlayer(first, test::readFile(kLogs + "bu353s4.log"));
    test::ReceiverPlayer secondPlayer(second, test::readFile(kLogs + "neo-m8n.log"));
    CeSerialGps gps(&fix_, profile_, tableOf(first.path() + ":" + second.path()));
    gps.setPort(1, 4800);
    gps.start();
    ASSERT_TRUE(waitFor([&] { return watcher_.latitude() < -37.0; }, 20));
    // The call just reports the switch as pending; the running reader carries it out, which the
    // wait below confirms.
    EXPECT_EQ(gps.setPort(2, 9600), CeSerialGps::kSwitch);
    ASSERT_TRUE(waitFor([&] { return watcher_.latitude() > 0.0; }, 20));
    EXPECT_EQ(gps.port(), 2);
    EXPECT_EQ(gps.baudRate(), 9600);
    gps.stop();
}

TEST_F(SerialGpsTest, TheScanVisitsEveryRateOfAPortThenTheNextNonBluetoothPort) {
    // These paths need not exist, because openSource() and advanceScan() choose a port and rate
    // here without a reader running. The middle path is port 2, the Bluetooth one.
    CeSerialGps gps(&fix_, profile_, tableOf("/x/a:/x/rfcomm3:/x/b"));
    ASSERT_TRUE(gps.openSource());
    EXPECT_EQ(gps.state(), CeSerialGps::kScan);
    EXPECT_EQ(gps.port(), 0);
    EXPECT_EQ(gps.baudRate(), 57600);
    // With false the scan leaves the current port for the next one at the first rate, here from 0,
    // before the first port, to 1. With true it stays and takes the next lower rate, moving on
    // once the rates are used up.
    gps.advanceScan(false);
    EXPECT_EQ(gps.port(), 1);
    EXPECT_EQ(gps.baudRate(), 57600);
    for (int32_t rate : {38400, 19200, 9600, 4800, 2400}) {  // 14400 does not exist here
        gps.advanceScan(true);
        EXPECT_EQ(gps.port(), 1);
        EXPECT_EQ(gps.baudRate(), rate);
    }
    gps.advanceScan(true);
    EXPECT_EQ(gps.port(), 3);  // past the Bluetooth port
    EXPECT_EQ(gps.baudRate(), 57600);
    gps.advanceScan(false);
    EXPECT_EQ(gps.port(), 1);  // wrapped around, and slower
    EXPECT_EQ(gps.scanSlowness(), 2);
}

TEST_F(SerialGpsTest, TheStartingPortComesFromTheSettingsOrTheProfile) {
    ASSERT_TRUE(profile_.load(dir_.write("device.ini", "[GPS]\nPort=3\nBaud=4800\n")));
    GpsPortTable table = tableOf("/x/a:/x/rfcomm3");
    {
        CeSerialGps gps(&fix_, profile_, table);
        gps.openSource();  // nothing stored: the profile's port
        EXPECT_EQ(gps.state(), CeSerialGps::kOpen);
        // The table lists two ports, yet the profile's number 3 is taken as it stands.
        EXPECT_EQ(gps.port(), 3);
        EXPECT_EQ(gps.baudRate(), 4800);
        // A rate the serial layer lacks is refused and nothing changes.
        EXPECT_EQ(gps.setPort(1, 14400), CeSerialGps::kOpen);
        EXPECT_EQ(gps.setPort(1, 9600), CeSerialGps::kSwitch);
        EXPECT_EQ(gps.state(), CeSerialGps::kSwitch);
    }
    // The profile still says port 3 at 4800, so getting port 2 at 9600 below shows that stored
    // settings win.
    useSettings(2, 9600);
    {
        CeSerialGps gps(&fix_, profile_, table);
        gps.openSource();
        EXPECT_EQ(gps.port(), 2);
        EXPECT_EQ(gps.baudRate(), 9600);
        EXPECT_TRUE(gps.bluetooth());
    }
    ASSERT_TRUE(profile_.load(dir_.write("device.ini", "[GPS]\nGpsIsBuiltIn=true\n")));
    CeSerialGps builtIn(&fix_, profile_, table);
    builtIn.openSource();
    // The stored settings still apply, so this is the same rfcomm path as before; the profile's
    // built-in flag alone changes the Bluetooth answer.
    EXPECT_EQ(builtIn.port(), 2);
    EXPECT_FALSE(builtIn.bluetooth());  // a built-in receiver is no Bluetooth device
}

TEST_F(SerialGpsTest, ProbedBlocksAreClassified) {
    struct Case {
        std::string bytes;
        CeSerialGps::BlockKind kind;
    };
    using Kind = CeSerialGps::BlockKind;
    // A block may begin in mid-sentence, as the first case does, and still count as NMEA. Control
    // bytes make it garbage even when a sentence start follows them.
    const Case cases[] = {
        {"123,4\r\n$GPGGA,1", Kind::kNmea},
        {"$GNRMC,0", Kind::kNmea},
        {"$PGRMZ", Kind::kNmea},
        {"$BAUD=4800", Kind::kNmea},
        {"$pplmm,1", Kind::kNmea},
        {"$GP", Kind::kUndecided},  // too short to tell
        {"text without a sentence\r\n", Kind::kUndecided},
        {std::string("ab\x01\x02$GPGGA", 10), Kind::kGarbage},
    };
    std::atomic<bool> running{true};
    for (const Case& c : cases) {
        auto bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(CeSerialGps::classifyBlock(bytes, c.bytes.size(), running), c.kind) << c.bytes;
    }
    // With the flag cleared, even the start of a sentence is reported as garbage.
    running = false;
    EXPECT_EQ(CeSerialGps::classifyBlock(reinterpret_cast<const uint8_t*>("$GPGGA"), 6, running), Kind::kGarbage);
}

}  // namespace
}  // namespace korvel

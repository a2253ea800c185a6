/*
 * Checks which GPS source is opened for a given device profile, port table and stored settings.
 * With no port and no log player the result is null; with UseGpsFile it is the log player;
 * otherwise a listed port gives the serial source. A pseudo terminal fed from a recorded log plays
 * the receiver, so the serial source is also seen receiving.
 */
#include "app/GpsSourceOpener.h"

#include "core/Publications.h"
#include "navigation/positioning/GpsFix.h"
#include "platform/GpsPortTable.h"
#include "platform/PlatformProfile.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace korvel {
namespace {

using platform::GpsPortTable;
using platform::PlatformProfile;

const std::string kLogs = KORVEL_SOURCE_DIR "/tests/fixtures/nmea/";

class GpsSourceOpenerTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the published pointer is cleared while
    // the store still exists.
    ~GpsSourceOpenerTest() override { published().settings = nullptr; }

    // A table of the given ports only (no devices of this machine).
    GpsPortTable tableOf(const std::string& ports) { return GpsPortTable::scan(dir_.file("no-devices"), ports, ""); }

    // The order matters: the table needs the open database, and the store must be published before
    // the two values are set and flushed.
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
    GpsFix fix_;
    PlatformProfile profile_;
};

// Polls every 20 ms until the source receives or the time is up; a source already receiving
// returns at once.
bool receivesWithin(const GpsNmea& source, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!source.isReceiving()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST_F(GpsSourceOpenerTest, OpeningTheSourceNeedsAPortOrTheLogPlayer) {
    EXPECT_EQ(openGpsSource(&fix_, profile_, tableOf("")), nullptr);
    ASSERT_TRUE(profile_.load(dir_.write("device.ini", "[GPS]\nUseGpsFile=true\n")));
    std::unique_ptr<GpsNmea> logPlayer = openGpsSource(&fix_, profile_, tableOf(""), dir_.path().string());
    ASSERT_NE(logPlayer, nullptr);
    EXPECT_STREQ(logPlayer->className(), "GpsNTFLogPlayer");
    logPlayer.reset();
    // Loading a profile without UseGpsFile turns the log player off again, so the next opening
    // goes to the port.
    ASSERT_TRUE(profile_.load(dir_.write("device.ini", "[GPS]\n")));
    test::PseudoTerminal pty;
    test::ReceiverPlayer player(pty, test::readFile(kLogs + "bu353s4.log"));
    useSettings(1, 9600);
    std::unique_ptr<GpsNmea> source = openGpsSource(&fix_, profile_, tableOf(pty.path()));
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->className(), "CeSerialGps");
    EXPECT_TRUE(receivesWithin(*source, 20));
}

}  // namespace
}  // namespace korvel

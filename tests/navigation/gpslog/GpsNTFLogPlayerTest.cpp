/*
 * Plays recorded track logs back into a GpsFix and checks what its listeners receive. A log is
 * written by the real recorder or built byte by byte, opened by name and folder, and stepped with
 * playNext() or by the player's own thread. The first record only sets the base for the deltas
 * after it, so a log of three fixes publishes two. At the end of the log, or at damage, playing
 * stops and the fix is left at kNoGps.
 */
#include "navigation/gpslog/GpsNTFLogPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "navigation/gpslog/GpsLogRecorder.h"
#include "navigation/gpslog/GpsLogTestSupport.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using test::setFix;

// Stands in for the consumers of the fix. Latitudes are kept only from 2D quality upwards, so the
// closing kNoGps shows in lastQuality alone. The vector has no lock, so with a playing thread it
// may be read only after stop().
class PublishedFixes : public GpsFixListener {
public:
    void recordFix(const GpsFix& fix) override {
        if (fix.quality >= GpsFix::kFix2D) {
            latitudes.push_back(fix.latitude);
        }
        lastQuality = fix.quality;
    }
    std::vector<int32_t> latitudes;
    std::atomic<int32_t> lastQuality{0};
};

class GpsNTFLogPlayerTest : public ::testing::Test {
protected:
    GpsNTFLogPlayerTest() { fix_.addListener(&published_); }

    // Records fixes one second apart and keeps the log as "GPSLog.ntf".
    void recordLog(const std::vector<int32_t>& latitudes) {
        // A separate fix, so recording does not reach the listener attached to fix_.
        GpsFix fix;
        GpsLogRecorder recorder(dir_.path().string());
        // A failed ASSERT here leaves only this helper; the calling test still goes on.
        ASSERT_TRUE(recorder.start());
        for (size_t i = 0; i < latitudes.size(); ++i) {
            setFix(fix, static_cast<int>(i), latitudes[i], 2000000);
            recorder.recordFix(fix);
        }
        // The log is finished before it is renamed to the name the tests open.
        recorder.stop();
        fs::rename(GpsLogRecorder::logPath(dir_.path().string(), 1), dir_.file("GPSLog.ntf"));
    }

    test::TempDir dir_;
    GpsFix fix_;
    PublishedFixes published_;
};

TEST_F(GpsNTFLogPlayerTest, TheFirstRecordIsTheBaseThenEveryRecordIsPublishedThenNoGps) {
    recordLog({28870380, 28870375, 28870370});
    GpsNTFLogPlayer player(&fix_);
    ASSERT_TRUE(player.openLog("GPSLog.ntf", dir_.path().string()));
    EXPECT_TRUE(player.isOpen());
    // False is not only the sign of the end: the base record returns it too, as nothing was
    // published.
    EXPECT_FALSE(player.playNext());
    EXPECT_TRUE(player.playNext());
    EXPECT_TRUE(player.playNext());
    EXPECT_EQ(published_.latitudes, (std::vector<int32_t>{28870375, 28870370}));
    EXPECT_EQ(fix_.longitude, 2000000);
    EXPECT_FALSE(player.playNext());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(fix_.quality, GpsFix::kNoGps);
    EXPECT_FALSE(player.playNext());
    EXPECT_EQ(fix_.quality, GpsFix::kNoGps);
}

TEST_F(GpsNTFLogPlayerTest, TheUploadFormPlaysWithTheMaskOfItsHeader) {
    // Full record at 28,870,380 then a delta of latitude 5.
    const std::string record =
        std::string("\x66\x80\x80\x80\x80\x01", 6) + "\x8D\xE2\x8D\x6C" + std::string("\x01\x00\x00\x00", 4);
    // The delta is taken off the base: 28,870,380 - 5 = 28,870,375, the one latitude published.
    const std::string delta = std::string("\x77\x05\x00\x00\x00\x00", 6);
    const std::string header("\x01\x00\x00\x00\x3E\x00\x00\x00", 8);
    dir_.write("track.ngl", header + record + delta);
    GpsNTFLogPlayer player(&fix_);
    ASSERT_TRUE(player.openLog("track.ngl", dir_.path().string()));
    EXPECT_FALSE(player.playNext());
    EXPECT_TRUE(player.playNext());
    EXPECT_EQ(published_.latitudes, (std::vector<int32_t>{28870375}));
}

TEST_F(GpsNTFLogPlayerTest, DamagedOrMissingLogsEndInNoGps) {
    GpsNTFLogPlayer player(&fix_);
    EXPECT_FALSE(player.openLog("missing.ntf", dir_.path().string()));
    EXPECT_FALSE(player.playNext());
    EXPECT_EQ(fix_.quality, GpsFix::kNoGps);

    recordLog({1000, 1001, 1002});
    std::string bytes = test::readFile(dir_.file("GPSLog.ntf"));
    // Two bytes are cut from the last delta and a stray one is added. Only the third record
    // breaks: 1000 is the base, 1001 is published and 1002 is lost.
    dir_.write("GPSLog.ntf", bytes.substr(0, bytes.size() - 2) + "\x55");
    ASSERT_TRUE(player.openLog("GPSLog.ntf", dir_.path().string()));
    EXPECT_FALSE(player.playNext());
    EXPECT_TRUE(player.playNext());
    EXPECT_FALSE(player.playNext());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(published_.latitudes, (std::vector<int32_t>{1001}));
}

TEST_F(GpsNTFLogPlayerTest, TheThreadPlaysAboutOneRecordASecond) {
    recordLog({5000, 5001, 5002});
    GpsNTFLogPlayer player(&fix_);
    ASSERT_TRUE(player.openLog("GPSLog.ntf", dir_.path().string()));
    const auto begin = std::chrono::steady_clock::now();
    player.start();
    // The 10 second limit keeps a player that never finishes from hanging the test.
    while (player.isPlaying() && std::chrono::steady_clock::now() - begin < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    player.stop();
    EXPECT_EQ(published_.latitudes, (std::vector<int32_t>{5001, 5002}));
    // Two published records take about two seconds; 1900 ms leaves some tolerance for the timer.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
    EXPECT_EQ(published_.lastQuality, GpsFix::kNoGps);
}

}  // namespace
}  // namespace korvel

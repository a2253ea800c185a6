#include "navigation/gpslog/GpsLogRecorder.h"
#include "navigation/gpslog/GpsNTFLogPlayer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "navigation/gpslog/GpsLogTestSupport.h"
#include "navigation/positioning/NmeaReceiver.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using test::readLog;
using test::setFix;

// 2024-05-01 00:00:00 UTC.
constexpr int32_t kMay2024 = 1714521600;

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    readWholeFile(path, bytes);
    return bytes;
}

class GpsLogRecorderTest : public ::testing::Test {
protected:
    std::string log1() const { return GpsLogRecorder::logPath(dir_.path().string(), 1); }
    std::string log2() const { return GpsLogRecorder::logPath(dir_.path().string(), 2); }
    void record(int second, int32_t latitude, int32_t longitude) {
        setFix(fix_, second, latitude, longitude);
        recorder_.recordFix(fix_);
    }

    test::TempDir dir_;
    GpsFix fix_;
    GpsLogRecorder recorder_{dir_.path().string()};
};

TEST_F(GpsLogRecorderTest, FullRecordThenDeltaOneSecondLaterThenFullAfterAGap) {
    ASSERT_TRUE(recorder_.start());
    record(0, 28870380, -4800000);
    record(1, 28870375, -4799990);
    record(4, 28870300, -4799900);
    fix_.quality = 1;  // no fix: not recorded
    recorder_.recordFix(fix_);
    setFix(fix_, 5, 28870290, -4799890);
    fix_.quality = GpsFix::kFix2D;
    recorder_.recordFix(fix_);
    recorder_.stop();

    const std::vector<uint8_t> bytes = fileBytes(log1());
    ASSERT_GE(bytes.size(), 9u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0x3E);
    EXPECT_EQ(bytes[2], 0x66);
    // The time needs all five bytes of a signed varint.
    const std::vector<uint8_t> time(bytes.begin() + 3, bytes.begin() + 8);
    EXPECT_EQ(time, (std::vector<uint8_t>{0x80 | (kMay2024 >> 28), 0x80 | ((kMay2024 >> 21) & 0x7F),
                                          0x80 | ((kMay2024 >> 14) & 0x7F), 0x80 | ((kMay2024 >> 7) & 0x7F),
                                          kMay2024 & 0x7F}));

    test::ReadLog log = readLog(log1());
    ASSERT_TRUE(log.complete);
    ASSERT_EQ(log.records.size(), 4u);
    EXPECT_EQ(log.deltas, (std::vector<bool>{false, true, false, true}));
    const int32_t latitudes[] = {28870380, 28870375, 28870300, 28870290};
    const int32_t times[] = {0, 1, 4, 5};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(log.records[i].time, kMay2024 + times[i]);
        EXPECT_EQ(log.records[i].values[kNtfLatitude], latitudes[i]);
        EXPECT_EQ(log.records[i].values[kNtfAltitude], 100);
        EXPECT_EQ(log.records[i].values[kNtfCourse], 90);
        EXPECT_EQ(log.records[i].values[kNtfSpeed], 50);
    }
}

// A pause, a clock going back or a jump too far for a delta would corrupt
// every later position if written as a delta: each one is a full record.
TEST_F(GpsLogRecorderTest, OnlyAOneSecondStepThatFitsIsWrittenAsADelta) {
    struct Step {
        int second;
        int32_t latitude;
        int32_t longitude;
        bool delta;
    };
    const Step steps[] = {
        {10, 1000000, 2000000, false}, {11, 1000100, 2000100, true},         {11, 1000200, 2000200, false},
        {10, 1000300, 2000300, false}, {11, 1040000, 2000300, false},        {12, 1040000, 1990000, true},
        {13, 1040000, 2030000, false}, {14, 1040000, 2030000 + 32767, true},
    };
    ASSERT_TRUE(recorder_.start());
    for (const Step& step : steps) {
        record(step.second, step.latitude, step.longitude);
    }
    recorder_.stop();
    test::ReadLog log = readLog(log1());
    ASSERT_EQ(log.records.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log.deltas[i], steps[i].delta);
        EXPECT_EQ(log.records[i].time, kMay2024 + steps[i].second);
        EXPECT_EQ(log.records[i].values[kNtfLatitude], steps[i].latitude);
        EXPECT_EQ(log.records[i].values[kNtfLongitude], steps[i].longitude);
    }
}

TEST_F(GpsLogRecorderTest, DeltasOfRoundedValuesDoNotDrift) {
    ASSERT_TRUE(recorder_.start());
    for (int i = 0; i < 50; ++i) {
        setFix(fix_, i, 1000000 + i, 2000000, 100.6f - 0.37f * static_cast<float>(i), 90,
               30.9f + 0.45f * static_cast<float>(i));
        recorder_.recordFix(fix_);
    }
    recorder_.stop();
    test::ReadLog log = readLog(log1());
    ASSERT_EQ(log.records.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(log.records[i].values[kNtfAltitude], static_cast<int32_t>(100.6f - 0.37f * static_cast<float>(i)));
        EXPECT_EQ(log.records[i].values[kNtfSpeed], static_cast<int32_t>(30.9f + 0.45f * static_cast<float>(i)));
    }
}

TEST_F(GpsLogRecorderTest, AFullFileSwitchesToTheOtherAndNamesItInTheFirst) {
    ASSERT_TRUE(recorder_.start());
    int second = 0;
    size_t recorded = 0;
    // Two seconds apart: full records only.
    while (!fs::exists(log2())) {
        record(second += 2, 1000000, 2000000);
        ++recorded;
    }
    recorder_.stop();

    const size_t firstSize = fs::file_size(log1());
    EXPECT_LE(firstSize, GpsLogRecorder::kSizeLimit);
    EXPECT_GT(firstSize + ntfWorstCaseRecordSize(kNtfRecorderMask), GpsLogRecorder::kSizeLimit);
    EXPECT_GT(firstSize, 1048541u - 35u);
    test::ReadLog first = readLog(log1());
    test::ReadLog next = readLog(log2());
    EXPECT_TRUE(first.complete);
    EXPECT_EQ(first.activeFile, 2u);
    EXPECT_EQ(next.activeFile, 2u);
    EXPECT_EQ(first.records.size() + 1, recorded);
    ASSERT_EQ(next.records.size(), 1u);
    EXPECT_EQ(next.records[0].time, kMay2024 + second);

    // Recording goes on in file 2 after a restart.
    ASSERT_TRUE(recorder_.start());
    record(second + 1, 1000000, 2000000);
    recorder_.stop();
    EXPECT_EQ(readLog(log2()).records.size(), 2u);
    EXPECT_EQ(fs::file_size(log1()), firstSize);
}

TEST_F(GpsLogRecorderTest, AnUnknownActiveFileStartsANewFirstFile) {
    dir_.write("GPSLog1.ntf", std::string("\x07\x3E\x66", 3));
    ASSERT_TRUE(recorder_.start());
    record(0, 5, 6);
    recorder_.stop();
    test::ReadLog log = readLog(log1());
    EXPECT_EQ(log.activeFile, 1u);
    EXPECT_TRUE(log.complete);
    EXPECT_EQ(log.records.size(), 1u);
}

TEST_F(GpsLogRecorderTest, ATornTailIsCutAndTheValidPrefixKept) {
    ASSERT_TRUE(recorder_.start());
    record(0, 1000, 2000);
    record(1, 1001, 2001);
    recorder_.stop();
    const size_t good = fs::file_size(log1());
    {
        std::ofstream out(log1(), std::ios::binary | std::ios::app);
        out.write("\x66\x80\x80", 3);  // a record cut short
    }
    ASSERT_TRUE(recorder_.start());
    record(5, 1005, 2005);
    recorder_.stop();
    test::ReadLog log = readLog(log1());
    EXPECT_TRUE(log.complete);
    ASSERT_EQ(log.records.size(), 3u);
    EXPECT_EQ(log.records[2].values[kNtfLatitude], 1005);
    EXPECT_GT(fs::file_size(log1()), good);

    // A log of another field mask is not continued but started anew.
    dir_.write("GPSLog1.ntf", std::string("\x01\x02\x66\x00\x05", 5));
    ASSERT_TRUE(recorder_.start());
    record(9, 1009, 2009);
    recorder_.stop();
    log = readLog(log1());
    EXPECT_EQ(log.mask, kNtfRecorderMask);
    ASSERT_EQ(log.records.size(), 1u);
}

// The buffer reaches the file in pieces, so a crash may end a log at any
// byte. Cut at every byte, a log reads back as the records wholly before the
// cut, and a recording continued on it appends readable records after them.
TEST_F(GpsLogRecorderTest, ALogCutAtAnyByteKeepsItsWholeRecordsAndContinuesAfterThem) {
    ASSERT_TRUE(recorder_.start());
    for (int second : {0, 1, 2, 30, 31}) {
        record(second, 1000 + second, 2000 - second);  // full and delta records
    }
    recorder_.stop();
    const std::vector<uint8_t> whole = fileBytes(log1());
    const test::ReadLog all = readLog(log1());
    ASSERT_EQ(all.records.size(), 5u);
    size_t kept = 0;
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        {
            std::ofstream out(log1(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(cut));
        }
        const test::ReadLog torn = readLog(log1());
        ASSERT_LE(torn.records.size(), all.records.size());
        ASSERT_GE(torn.records.size(), kept);  // a longer piece never holds fewer records
        kept = torn.records.size();
        for (size_t i = 0; i < kept; ++i) {
            EXPECT_EQ(torn.records[i].time, all.records[i].time);
            EXPECT_EQ(torn.records[i].values[kNtfLatitude], all.records[i].values[kNtfLatitude]);
        }
        GpsLogRecorder again(dir_.path().string());
        ASSERT_TRUE(again.start());
        setFix(fix_, 100, 7, 8);
        again.recordFix(fix_);
        again.stop();
        const test::ReadLog continued = readLog(log1());
        EXPECT_TRUE(continued.complete);
        ASSERT_EQ(continued.records.size(), kept + 1);
        EXPECT_EQ(continued.records.back().values[kNtfLatitude], 7);
    }
    EXPECT_EQ(kept, all.records.size());
}

// A crash right after a log is created still leaves its header on disk: the
// header goes out at once, not with the first buffer of records.
TEST_F(GpsLogRecorderTest, ANewLogHasItsHeaderOnDiskAtOnce) {
    ASSERT_TRUE(recorder_.start());
    record(0, 1000, 2000);
    const test::ReadLog log = readLog(log1());  // read while still recording
    EXPECT_EQ(log.activeFile, 1u);
    EXPECT_EQ(log.mask, kNtfRecorderMask);
    recorder_.stop();
}

// A smoke test of the real thing: a recording process killed at any moment
// of its writing leaves a log whose records up to the damage are all sound,
// and the next recording continues after them in the log's active file.
TEST_F(GpsLogRecorderTest, AKilledRecorderLeavesAPlayableValidPrefix) {
    std::mt19937 random(17);
    size_t roundsWithRecords = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(started[0]);
            GpsFix fix;
            GpsLogRecorder recorder(dir_.path().string());
            recorder.start();
            for (int i = 0;; ++i) {
                // Latitude and longitude follow the time so each record checks itself.
                setFix(fix, round * 1000000 + i, 1000000 + i, 2000000 - i);
                recorder.recordFix(fix);
                // Written out once: the kill comes while the recorder writes.
                if (i == 2 * GpsLogRecorder::kRecordsPerFlush) {
                    const char ready = 1;
                    if (write(started[1], &ready, 1) != 1) _exit(1);
                }
            }
        }
        close(started[1]);
        // A loaded machine may take long to start the child: the kill waits
        // for it, then falls at a random moment of its writing.
        pollfd ready{started[0], POLLIN, 0};
        const int polled = poll(&ready, 1, 60000);
        close(started[0]);
        if (polled != 1) kill(child, SIGKILL);
        ASSERT_EQ(polled, 1) << "waited 60 s for the recording child to write its first records";
        usleep(static_cast<useconds_t>(random() % 100000));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        // Killed at a switch of files before the new first file had its header.
        if (fs::file_size(log1()) == 0) {
            continue;
        }
        test::ReadLog log = readLog(log1());
        EXPECT_EQ(log.mask, kNtfRecorderMask);
        roundsWithRecords += log.records.empty() ? 0 : 1;
        for (const NtfRecord& r : log.records) {
            const int32_t i = (r.time - kMay2024) % 1000000;
            ASSERT_EQ(r.values[kNtfLatitude], 1000000 + i);
            ASSERT_EQ(r.values[kNtfLongitude], 2000000 - i);
        }
    }
    EXPECT_GT(roundsWithRecords, 0u);
    ASSERT_TRUE(recorder_.start());
    record(0, 7, 8);
    recorder_.stop();
    // A child that filled a file past its limit switched to the other one:
    // the first file's header names the one the new record went to.
    const std::string current = readLog(log1()).activeFile == 2 ? log2() : log1();
    test::ReadLog log = readLog(current);
    EXPECT_TRUE(log.complete);
    ASSERT_FALSE(log.records.empty());
    EXPECT_EQ(log.records.back().values[kNtfLatitude], 7);
}

// Every real receiver log runs through the parser into the recorder; the
// log read back holds every recorded fix, rounded as the recorder stores it,
// and the player publishes those positions again.
class RecordingListener : public GpsFixListener {
public:
    explicit RecordingListener(GpsLogRecorder& recorder) : recorder_(recorder) {}
    // Every fix the recorder takes: also one held over a short loss, which
    // a void RMC without a date leaves undated.
    void recordFix(const GpsFix& fix) override {
        if (fix.quality >= GpsFix::kFix2D) {
            expected.push_back({fix.latitude, fix.longitude, fix.heading, static_cast<int32_t>(fix.speedKmh)});
        }
        recorder_.recordFix(fix);
    }
    std::vector<std::array<int32_t, 4>> expected;

private:
    GpsLogRecorder& recorder_;
};

TEST_F(GpsLogRecorderTest, RealReceiverLogsRecordReadBackAndPlay) {
    const fs::path logs = fs::path(KORVEL_SOURCE_DIR) / "tests/fixtures/nmea";
    size_t recordedLogs = 0;
    for (const auto& entry : fs::directory_iterator(logs)) {
        if (entry.path().extension() != ".log") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        test::TempDir folder;
        GpsFix fix;
        GpsLogRecorder recorder(folder.path().string());
        RecordingListener listener(recorder);
        fix.addListener(&listener);
        NmeaReceiver receiver(&fix);
        receiver.setEnabled(true);
        ASSERT_TRUE(recorder.start());
        receiver.feed(test::readFile(entry.path().string()));
        recorder.stop();
        test::ReadLog log = readLog(GpsLogRecorder::logPath(folder.path().string(), 1));
        EXPECT_TRUE(log.complete);
        ASSERT_EQ(log.records.size(), listener.expected.size());
        for (size_t i = 0; i < log.records.size(); ++i) {
            const auto& v = log.records[i].values;
            ASSERT_EQ((std::array<int32_t, 4>{v[kNtfLatitude], v[kNtfLongitude], v[kNtfCourse], v[kNtfSpeed]}),
                      listener.expected[i])
                << i;
        }
        recordedLogs += log.records.empty() ? 0 : 1;

        // Played back, every record after the first is published as recorded.
        fs::rename(GpsLogRecorder::logPath(folder.path().string(), 1), folder.file("GPSLog.ntf"));
        GpsFix played;
        GpsNTFLogPlayer player(&played);
        ASSERT_TRUE(player.openLog("GPSLog.ntf", folder.path().string()));
        for (size_t i = 0; i < log.records.size(); ++i) {
            ASSERT_EQ(player.playNext(), i > 0);
            if (i > 0) {
                ASSERT_EQ(played.latitude, log.records[i].values[kNtfLatitude]) << i;
                ASSERT_EQ(played.longitude, log.records[i].values[kNtfLongitude]) << i;
            }
        }
        EXPECT_FALSE(player.playNext());
        EXPECT_EQ(played.quality, GpsFix::kNoGps);
    }
    EXPECT_GT(recordedLogs, 10u);
}

}  // namespace
}  // namespace korvel

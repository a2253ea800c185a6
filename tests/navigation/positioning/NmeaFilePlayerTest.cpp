#include "navigation/positioning/NmeaFilePlayer.h"

#include "NmeaTestSentences.h"
#include "navigation/positioning/GpsFix.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace korvel {
namespace {

using test::nmeaSentence;

// One second of a receiver that sends GGA before RMC and GSA after it.
std::string second(int s, const char* latitude) {
    const std::string time = "1200" + std::string(s < 10 ? "0" : "") + std::to_string(s);
    return nmeaSentence("GPGGA," + time + "," + latitude + ",N,00932.5761,E,1,08,1.0,460.0,M,48.0,M,,") +
           nmeaSentence("GPRMC," + time + ",A," + latitude + ",N,00932.5761,E,29.7,31.2,030813,,") +
           nmeaSentence("GPGSA,A,3,01,02,03,04,,,,,,,,,1.8,1.0,1.5");
}

class NmeaFilePlayerTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    GpsFix fix_;
    NmeaFilePlayer player_{&fix_};
};

TEST_F(NmeaFilePlayerTest, PlaysOneReadingPerStepAndShowsNoGpsAtTheEnd) {
    // The last line lacks its line end, as a cut recording does.
    std::string recording = second(0, "4711.9082") + second(1, "4711.9153") + second(2, "4711.9223");
    recording.erase(recording.size() - 2);
    std::string reason;
    ASSERT_TRUE(player_.openRecording(dir_.write("drive.nmea", recording), reason)) << reason;

    std::vector<int32_t> latitudes;
    while (player_.playNext()) {
        latitudes.push_back(fix_.rawLatitude);
    }
    ASSERT_EQ(latitudes.size(), 3u);
    EXPECT_LT(latitudes[0], latitudes[1]);
    EXPECT_LT(latitudes[1], latitudes[2]);
    EXPECT_EQ(fix_.status, kGpsOff);
    EXPECT_FALSE(player_.isPlaying());
    EXPECT_FALSE(player_.playNext());
}

TEST_F(NmeaFilePlayerTest, RefusesWhatItCannotRead) {
    std::string reason;
    EXPECT_FALSE(player_.openRecording(dir_.file("missing.nmea"), reason));
    EXPECT_NE(reason.find("missing.nmea"), std::string::npos);
    EXPECT_FALSE(player_.playNext());
    // Bytes that are no NMEA at all end the playing without a reading.
    ASSERT_TRUE(player_.openRecording(dir_.write("noise.nmea", std::string("\0\xff$GPRMC\n\n", 11)), reason));
    EXPECT_FALSE(player_.playNext());
    EXPECT_EQ(fix_.status, kGpsOff);
    EXPECT_FALSE(player_.openRecording(dir_.file(""), reason)) << "a folder";
}

TEST_F(NmeaFilePlayerTest, StreamsArePlayedWhileTheyComeAndEndlessDevicesEnd) {
    // A pipe without a writer opens at once (the opening thread never
    // waits for it); what the writer sends later is played as it comes.
    const std::string pipe = dir_.file("drive.fifo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string reason;
    ASSERT_TRUE(player_.openRecording(pipe, reason)) << reason;
    std::thread writer([&pipe] {
        std::ofstream out(pipe, std::ios::binary);
        out << second(0, "4711.9082") << std::flush;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        out << second(1, "4711.9153");
    });
    int readings = 0;
    while (player_.playNext()) {
        ++readings;
    }
    writer.join();
    EXPECT_EQ(readings, 2);
    EXPECT_EQ(fix_.status, kGpsOff);

    // A device without end and without line ends is no recording: it ends
    // after one line's bound instead of filling the memory.
    ASSERT_TRUE(player_.openRecording("/dev/zero", reason)) << reason;
    EXPECT_FALSE(player_.playNext());
    EXPECT_FALSE(player_.isPlaying());
}

TEST(NmeaFilePlayer, KnowsRmcSentencesOfEveryTalker) {
    EXPECT_TRUE(NmeaFilePlayer::isRmcSentence("$GPRMC,120000,A"));
    EXPECT_TRUE(NmeaFilePlayer::isRmcSentence("$GNRMC,120000,A"));
    EXPECT_FALSE(NmeaFilePlayer::isRmcSentence("$GPGGA,120000"));
    EXPECT_FALSE(NmeaFilePlayer::isRmcSentence("$GPRMC"));
    EXPECT_FALSE(NmeaFilePlayer::isRmcSentence("GPRMC,1200"));
}

}  // namespace
}  // namespace korvel

/*
 * Feeds NMEA sentences, broken ones and plain noise to an NmeaReceiver and checks what it writes
 * into a GpsFix. The receiver collects bytes into a sentence, checks the checksum and the talker,
 * and stores the fields as raw values. A GGA only stores, while an RMC also runs the fix's update,
 * which publishes the values and calls the listener. The receiver remembers which kinds of
 * sentence came before, for the fix mode and for the speed, so many tests build a fresh fix and
 * receiver for each case and depend on the order of the feeds.
 */
#include "navigation/positioning/NmeaReceiver.h"

#include "NmeaTestSentences.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace korvel {
namespace {

using test::nmeaSentence;

class CountingListener : public GpsFixListener {
public:
    void recordFix(const GpsFix&) override { ++updates; }
    int updates = 0;
};

class NmeaReceiverTest : public ::testing::Test {
protected:
    NmeaReceiverTest() : receiver_(&fix_) { fix_.addListener(&listener_); }

    GpsFix fix_;
    CountingListener listener_;
    NmeaReceiver receiver_;
};

// The body only: nmeaSentence adds the '$', the checksum and the line end. The fields start with
// time, status, position, speed in knots, heading and date.
constexpr const char* kRmc = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";

TEST_F(NmeaReceiverTest, TheReferenceRmcGivesTimeDatePositionSpeedAndHeading) {
    receiver_.feed(nmeaSentence(kRmc));
    EXPECT_EQ(fix_.hour, 12);
    EXPECT_EQ(fix_.minute, 35);
    EXPECT_EQ(fix_.second, 19);
    EXPECT_EQ(fix_.day, 23);
    EXPECT_EQ(fix_.month, 3);
    // The date has two year digits and 2000 is added, so 94 reads as 2094.
    EXPECT_EQ(fix_.year, 2094);
    EXPECT_EQ(fix_.rawLatitude, 28870380);
    EXPECT_EQ(fix_.rawLongitude, 6910000);
    // 22.4 knots are about 41.5 km/h.
    EXPECT_FLOAT_EQ(fix_.rawSpeedKmh, 22.4f * 1.8532f);
    EXPECT_EQ(fix_.rawHeading, 84);
    EXPECT_EQ(fix_.latitude, 28870380);  // published by the one update
    EXPECT_EQ(listener_.updates, 1);
}

TEST_F(NmeaReceiverTest, AVoidRmcStoresItsTimeLeavesThePositionAndStillUpdates) {
    // Receivers send V with empty fields, or with the last (stale) position.
    for (const char* body :
         {"GPRMC,081836,V,,,,,,,130998,,", "GPRMC,081836,V,4807.038,N,01131.000,E,022.4,084.4,130998,003.1,W"}) {
        GpsFix fix;
        CountingListener listener;
        fix.addListener(&listener);
        NmeaReceiver receiver(&fix);
        receiver.feed(nmeaSentence(body));
        EXPECT_EQ(fix.hour, 8) << body;
        EXPECT_EQ(fix.year, 2098) << body;
        EXPECT_EQ(fix.month, 9) << body;
        // The second body carries a full position, so the status V alone keeps it out.
        EXPECT_EQ(fix.rawLatitude, kUnsetCoordinate) << body;
        EXPECT_EQ(fix.rawLongitude, kUnsetCoordinate) << body;
        EXPECT_EQ(fix.latitude, kUnsetCoordinate) << body;
        EXPECT_EQ(listener.updates, 1) << body;
    }
}

TEST_F(NmeaReceiverTest, RmcFieldsThatDoNotFitAreRejected) {
    // Four fraction digits, a missing status comma, a bad angle, a bad hemisphere.
    for (const char* body : {"GPRMC,123519.1234,A,4807.038,N,01131.000,E,1.0,84.4,230394,,",
                             "GPRMC,123519,A4807.038,N,01131.000,E,1.0,84.4,230394,,",
                             "GPRMC,123519,A,48x7.038,N,01131.000,E,1.0,84.4,230394,,",
                             "GPRMC,123519,A,4807.038,Q,01131.000,E,1.0,84.4,230394,,"}) {
        // The checksum is right for each body, so only the field contents can cause the rejection.
        // The fix can be shared, as a rejected sentence leaves the latitude unset for the next.
        receiver_.feed(nmeaSentence(body));
        EXPECT_EQ(fix_.rawLatitude, kUnsetCoordinate) << body;
    }
}

TEST_F(NmeaReceiverTest, GsaGivesFixTypeUsedSatellitesAndDilutions) {
    struct Case {
        const char* body;
        std::vector<int> used;
    };
    const Case cases[] = {
        {"GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", {4, 5, 9, 12, 24}},
        // Only the dilutions after the fix type: no satellites.
        {"GPGSA,A,3,2.5,1.3,2.1", {}},
        // A system id after the dilutions (newer receivers) is no dilution.
        {"GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,1", {4, 5, 9, 12, 24}},
    };
    for (const Case& c : cases) {
        GpsFix fix;
        NmeaReceiver receiver(&fix);
        receiver.feed(nmeaSentence(c.body));
        EXPECT_EQ(fix.newQuality, 3) << c.body;
        EXPECT_DOUBLE_EQ(fix.pdop, 2.5f) << c.body;
        // The dilution is read as a float: 1.3f widened to double is not 1.3, and comparing with
        // 1.3 would fail.
        EXPECT_DOUBLE_EQ(fix.hdop, 1.3f) << c.body;
        EXPECT_DOUBLE_EQ(fix.vdop, 2.1f) << c.body;
        std::vector<int> used;
        for (int n = 1; n <= 32; ++n) {
            if (fix.satellites[static_cast<size_t>(n)].used != 0) {
                used.push_back(n);
            }
        }
        EXPECT_EQ(used, c.used) << c.body;
    }
}

TEST_F(NmeaReceiverTest, GsvFillsTheFirstThreeMessagesOnly) {
    // A satellite is a block of number, elevation, azimuth and signal: 13,06,292,42 puts 42 into
    // satellites[13].snr. Satellite 3 has signal 00 and still counts as in view.
    receiver_.feed(nmeaSentence("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,42"));
    EXPECT_EQ(fix_.satellitesInView, 11);
    EXPECT_EQ(fix_.satellites[13].snr, 42);
    EXPECT_EQ(fix_.satellites[3].inView, 1);
    // Message 4 still updates the total to 14, but its satellite 20 is not stored.
    receiver_.feed(nmeaSentence("GPGSV,4,4,14,20,40,100,35"));
    EXPECT_EQ(fix_.satellitesInView, 14);
    EXPECT_EQ(fix_.satellites[20].inView, 0);
    // A trailing signal id is no fifth satellite block.
    receiver_.feed(nmeaSentence("GPGSV,3,3,11,07,14,091,33,1"));
    EXPECT_EQ(fix_.satellites[7].snr, 33);
    EXPECT_EQ(fix_.satellites[1].inView, 0);
}

TEST_F(NmeaReceiverTest, GgaGivesQualitySatellitesDilutionAndAltitude) {
    receiver_.feed(nmeaSentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
    EXPECT_EQ(fix_.ggaQuality, 1);
    EXPECT_EQ(fix_.satellitesUsed, 8);
    EXPECT_EQ(fix_.satellitesChanged, 1);
    EXPECT_DOUBLE_EQ(fix_.hdop, 0.9f);
    EXPECT_FLOAT_EQ(fix_.rawAltitude, 545.4f);
    EXPECT_EQ(listener_.updates, 0);
}

TEST_F(NmeaReceiverTest, ChecksumsAndTalkersDecideWhatIsRead) {
    struct Case {
        std::string bytes;
        bool read;
    };
    std::string lineFeedOnly = nmeaSentence(kRmc);
    // The sentence ends in a carriage return and a line feed; this drops the first and keeps the
    // second.
    lineFeedOnly.erase(lineFeedOnly.size() - 2, 1);
    std::string wrongChecksum = nmeaSentence(kRmc);
    // Changes the last checksum digit: the A of 6A becomes '@', which is no hexadecimal digit.
    wrongChecksum[wrongChecksum.size() - 3] ^= 1;
    std::string noChecksum = "$" + std::string(kRmc) + "\r\n";
    const Case cases[] = {
        {nmeaSentence(kRmc), true},
        {lineFeedOnly, true},
        {nmeaSentence("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), true},
        {nmeaSentence("BDRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), true},
        {nmeaSentence("XXRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), false},
        // The checksum 6A written as 6a.
        {nmeaSentence(kRmc, true), false},
        {wrongChecksum, false},
        {noChecksum, false},
    };
    for (const Case& c : cases) {
        GpsFix fix;
        NmeaReceiver receiver(&fix);
        receiver.feed(c.bytes);
        EXPECT_EQ(fix.rawLatitude != kUnsetCoordinate, c.read) << c.bytes;
    }
}

TEST_F(NmeaReceiverTest, NoiseAfterADroppedSentenceCannotCompleteIt) {
    std::string bad = nmeaSentence(kRmc);
    bad[bad.size() - 3] ^= 1;
    receiver_.feed(bad);
    // Without a '$', nothing of this belongs to a sentence, whatever its checksum.
    for (int c = 32; c < 127; ++c) {
        // If the receiver kept the text it dropped, one of these characters with its line end
        // might complete it with a matching checksum. A '$' is left out because it starts a new
        // sentence.
        if (c != '$') {
            receiver_.feed(std::string(1, static_cast<char>(c)) + "\r");
        }
    }
    EXPECT_EQ(listener_.updates, 0);
    EXPECT_EQ(fix_.rawLatitude, kUnsetCoordinate);
}

TEST_F(NmeaReceiverTest, OverlongAndHostileInputNeverOverrunsTheSentence) {
    std::mt19937 random(13);
    std::string noise(20000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    receiver_.feed(noise);
    receiver_.feed(std::string(10000, '\0'));
    receiver_.feed("$GPRMC," + std::string(10000, '1') + "\r\n");
    receiver_.feed("$GPGSA,A,3" + std::string(5000, ',') + std::string(3000, '9') + "\r\n");
    // This sentence has no line end, so nothing closes it before the length check, and the next
    // '$' has to start afresh.
    receiver_.feed("$" + std::string(400, 'A'));
    EXPECT_LE(receiver_.sentence().size(), static_cast<size_t>(NmeaReceiver::kMaxSentenceLength));
    // The receiver is still in step: the next sentence reads.
    receiver_.feed(nmeaSentence(kRmc));
    EXPECT_EQ(fix_.rawLatitude, 28870380);
}

TEST_F(NmeaReceiverTest, ADisabledReceiverOnlyClearsTheSatellites) {
    // Gives satellite 3 a state first, so that the check for 0 below shows a clearing and not the
    // start value.
    receiver_.feed(nmeaSentence("GPGSV,3,1,11,03,03,111,40"));
    receiver_.setEnabled(false);
    receiver_.feed(nmeaSentence(kRmc));
    EXPECT_EQ(fix_.rawLatitude, kUnsetCoordinate);
    EXPECT_EQ(fix_.status, kGpsOff);
    EXPECT_EQ(fix_.satellites[3].inView, 0);
    EXPECT_EQ(fix_.newQuality, -1);
}

TEST_F(NmeaReceiverTest, ModelWithSilentSatellitesCountsOnlyThoseWithSignal) {
    receiver_.setDeviceModel(NmeaReceiver::kModelCountingSilentSatellites);
    fix_.quality = GpsFix::kFix3D;
    // The signals have to arrive before the GSA, whose satellites are counted against them: 4 and
    // 5 have 35 and 30, while 9 and 12 have 00.
    receiver_.feed(nmeaSentence("GPGSV,1,1,04,04,40,100,35,05,40,100,30,09,40,100,00,12,40,100,00"));
    receiver_.feed(nmeaSentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.5,1.3,2.1"));
    EXPECT_EQ(fix_.newQuality, 1);  // two with signal: no fix
    EXPECT_EQ(fix_.satellitesUsed, 2);
    EXPECT_EQ(fix_.satellites[9].used, 0);
}

// Receivers that send no GSA: GGA's quality and satellite count give the fix
// mode, until a GSA shows the receiver reports it there.
TEST_F(NmeaReceiverTest, WithoutGsaTheFixModeComesFromGga) {
    // Eight or four satellites give 3D, three give 2D, and so does a missing count; quality 0 with
    // no satellites gives mode 1.
    const struct {
        const char* gga;
        int32_t mode;
    } cases[] = {
        {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", GpsFix::kFix3D},
        {"GPGGA,123519,4807.038,N,01131.000,E,2,04,0.9,545.4,M,46.9,M,,", GpsFix::kFix3D},
        {"GPGGA,123519,4807.038,N,01131.000,E,1,03,0.9,545.4,M,46.9,M,,", GpsFix::kFix2D},
        {"GPGGA,130711,5012.790800,N,00806.879600,W,2,,,,,,,", GpsFix::kFix2D},  // no count given
        {"GPGGA,123519,,,,,0,00,,,M,,M,,", 1},
    };
    for (const auto& c : cases) {
        GpsFix fix;
        NmeaReceiver receiver(&fix);
        receiver.feed(nmeaSentence(c.gga));
        EXPECT_EQ(fix.newQuality, c.mode) << c.gga;
        // This GSA reports mode 1. The same GGA repeated after it must not raise the mode again,
        // so every case ends at 1.
        receiver.feed(nmeaSentence("GPGSA,A,1,,,,,,,,,,,,,,,"));
        receiver.feed(nmeaSentence(c.gga));
        EXPECT_EQ(fix.newQuality, 1) << c.gga << " after a GSA";
    }
}

// A receiver that sends RMC alone: status A gives a 2D fix, V takes it
// away; once a GGA or GSA came, the RMC status no longer sets the mode.
TEST_F(NmeaReceiverTest, RmcOnlyReceiversGetTheirFixFromTheStatus) {
    constexpr const char* kVoid = "GPRMC,123520,V,,,,,,,230394,,";
    fix_.filterOn = false;
    receiver_.feed(nmeaSentence(kRmc));
    EXPECT_EQ(fix_.quality, GpsFix::kFix2D);
    receiver_.feed(nmeaSentence(kVoid));
    EXPECT_LT(fix_.quality, GpsFix::kFix2D);
    receiver_.feed(nmeaSentence(kRmc));
    EXPECT_EQ(fix_.quality, GpsFix::kFix2D);

    // Either sentence shows that the receiver reports its fix mode elsewhere and says there is
    // none, so the A status of the RMC after it does not count.
    for (const char* other : {"GPGGA,123519,,,,,0,00,,,M,,M,,", "GPGSA,A,1,,,,,,,,,,,,,,,"}) {
        GpsFix fix;
        fix.filterOn = false;
        NmeaReceiver receiver(&fix);
        receiver.feed(nmeaSentence(other));
        receiver.feed(nmeaSentence(kRmc));
        EXPECT_LT(fix.quality, GpsFix::kFix2D) << other << " says there is no fix";
    }
}

// An RMC with an empty speed takes the speed of the VTG before it, once.
TEST_F(NmeaReceiverTest, AnRmcWithoutSpeedTakesTheVtgSpeed) {
    constexpr const char* kNoSpeed = "GPRMC,123519,A,4807.038,N,01131.000,E,,084.4,230394,003.1,W";
    // The km/h field comes first and knots stand in for it: 5.5 * 1.8532 is about 10.2. Mode N
    // gives 0 even with speeds present, and an RMC with its own speed ignores the VTG.
    const struct {
        const char* vtg;
        const char* rmc;
        float kmh;
    } cases[] = {
        {"GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A", kNoSpeed, 10.2f},
        {"GPVTG,054.7,T,034.4,M,005.5,N,,K,A", kNoSpeed, 5.5f * 1.8532f},
        {"GPVTG,054.7,034.4,005.5,010.2", kNoSpeed, 10.2f},
        {"GPVTG,,T,,M,,N,,K,N", kNoSpeed, 0.0f},
        {"GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,N", kNoSpeed, 0.0f},
        {"GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A", kRmc, 22.4f * 1.8532f},
    };
    for (const auto& c : cases) {
        GpsFix fix;
        NmeaReceiver receiver(&fix);
        receiver.feed(nmeaSentence(c.vtg));
        receiver.feed(nmeaSentence(c.rmc));
        EXPECT_FLOAT_EQ(fix.rawSpeedKmh, c.kmh) << c.vtg;
        // Also in the last case, where the first RMC had its own speed, the VTG is used up and the
        // second RMC reads 0.
        receiver.feed(nmeaSentence(kNoSpeed));
        EXPECT_FLOAT_EQ(fix.rawSpeedKmh, 0.0f) << c.vtg << ": a VTG serves one RMC";
    }
}

// Real receivers that send RMC and GGA but no GSA get their fix.
TEST_F(NmeaReceiverTest, RecordingsWithoutGsaGiveAFix) {
    for (const char* name : {"rst39.log", "saab-r4.log"}) {
        std::ifstream in(std::string(KORVEL_SOURCE_DIR "/tests/fixtures/nmea/") + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        const std::string recording{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A GSA in the recording would take over the fix mode, and the test would no longer show
        // that the other sentences are enough.
        ASSERT_EQ(recording.find("GSA"), std::string::npos) << name;
        GpsFix fix;
        fix.filterOn = false;  // played back as the recording player does
        NmeaReceiver receiver(&fix);
        // The whole file goes in at once; the receiver splits it into sentences, and the quality
        // checked is the one left by the last reading.
        receiver.feed(recording);
        EXPECT_GE(fix.quality, GpsFix::kFix2D) << name;
    }
}

}  // namespace
}  // namespace korvel

/*
 * Feeds a GpsFix with made-up raw readings and checks what it publishes. The fixture connects the
 * fix to a test message loop and a listener, so a test can look at the published fields, the
 * qualities the listener heard and the posted events. drive() writes the raw fields and calls
 * update(), which turns them into published ones; acquire() repeats this until the filter has let
 * a fix through. The filter's counters carry over from one reading to the next, so the number and
 * order of updates decide the expected values.
 */
#include "navigation/positioning/GpsFix.h"

#include "core/events/AppEvents.h"
#include "support/TestMessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

class CountingListener : public GpsFixListener {
public:
    void recordFix(const GpsFix& fix) override { qualities.push_back(fix.quality); }
    std::vector<int32_t> qualities;
};

// 36 km/h due north: 10 m a second, 54 world units.
constexpr float kSpeedKmh = 36.0f;
constexpr int32_t kStepUnits = 54;
// 48 degrees 7.038 minutes north in ten-thousandths of a minute: (48 * 60 + 7.038) * 10000. The
// longitude is 11 degrees 31 minutes.
constexpr int32_t kStartLatitude = 28870380;
constexpr int32_t kStartLongitude = 6910000;

class GpsFixTest : public ::testing::Test {
protected:
    GpsFixTest() : poster_(&loop_) {
        fix_.setEventPoster(&poster_);
        fix_.addListener(&listener_);
    }

    // One reading of the steady drive, `step` seconds from the start.
    void drive(int step, int32_t fixType) {
        fix_.rawLatitude = kStartLatitude + step * kStepUnits;
        fix_.rawLongitude = kStartLongitude;
        fix_.rawSpeedKmh = kSpeedKmh;
        fix_.rawHeading = 0;
        fix_.newQuality = fixType;
        fix_.update();
    }

    // Drives until the filter publishes a 3D fix and the first-fix event is out.
    int acquire() {
        int step = 0;
        for (; step < 7; ++step) {
            drive(step, GpsFix::kFix3D);
        }
        // Returns 7, the next unused step, so that a caller can drive on without a jump in
        // position.
        return step;
    }

    // Empties the queue, so a later call counts only events posted since this one.
    int firstFixEvents() {
        int count = 0;
        test::PostedMessage message;
        while (loop_.next(message, 0)) {
            if (message.wParam == kEventFirstGpsFix) {
                ++count;
                EXPECT_EQ(message.lParam, GpsFix::kFix3D);
            }
        }
        return count;
    }

    // The order matters: poster_ points to loop_, and fix_ to poster_ and listener_, so fix_ is
    // declared last and destroyed first.
    test::TestMessageLoop loop_;
    AppEventPoster poster_;
    CountingListener listener_;
    GpsFix fix_;
};

TEST_F(GpsFixTest, ColdStartPublishesAtTheSixthReadingAndPostsTheEventAtTheSeventh) {
    for (int step = 0; step < 5; ++step) {
        drive(step, GpsFix::kFix3D);
        EXPECT_LT(fix_.quality, GpsFix::kFix2D) << "reading " << step + 1;
    }
    drive(5, GpsFix::kFix3D);
    EXPECT_EQ(fix_.quality, GpsFix::kFix3D);
    EXPECT_EQ(firstFixEvents(), 0);
    drive(6, GpsFix::kFix3D);
    EXPECT_EQ(firstFixEvents(), 1);
    // Three steady readings bring this counter to 2, so 0 after seven shows that it was set back.
    EXPECT_EQ(fix_.consistentMoves, 0);
    drive(7, GpsFix::kFix3D);
    EXPECT_EQ(firstFixEvents(), 0);
    // Listeners also hear the readings that the filter holds back: 5 + 3 = 8.
    EXPECT_EQ(listener_.qualities.size(), 8u);
}

// The recorder and any other listener hear every reading; a listener added
// twice hears it once, a removed one no more.
TEST_F(GpsFixTest, EveryListenerHearsEachPublishedReadingOnce) {
    CountingListener second;
    fix_.addListener(&second);
    fix_.addListener(&second);
    const int step = acquire();
    EXPECT_EQ(second.qualities, listener_.qualities);
    EXPECT_EQ(second.qualities.size(), 7u);
    fix_.removeListener(&listener_);
    drive(step, GpsFix::kFix3D);
    EXPECT_EQ(listener_.qualities.size(), 7u);
    EXPECT_EQ(second.qualities.size(), 8u);
}

TEST_F(GpsFixTest, TheSampleIsThePublishedFix) {
    EXPECT_FALSE(fix_.sample().hasFix());
    EXPECT_EQ(fix_.sample().altitude, kUnsetCoordinate);
    fix_.rawAltitude = 455.6f;
    acquire();
    const PositionSample sample = fix_.sample();
    EXPECT_EQ(sample.quality, GpsFix::kFix3D);
    EXPECT_TRUE(sample.hasFix());
    EXPECT_EQ(sample.position, (MapPoint{fix_.longitude, fix_.latitude}));
    // acquire() ends with step 6: 28870380 + 6 * 54 = 28870704.
    EXPECT_EQ(sample.position.y, kStartLatitude + 6 * kStepUnits);
    EXPECT_EQ(sample.heading, 0);
    EXPECT_FLOAT_EQ(sample.speedKmh, kSpeedKmh);
    EXPECT_EQ(sample.altitude, 456);
}

TEST_F(GpsFixTest, APublishedFixIsLostOnlyAtTheSixthReadingWithoutOne) {
    int step = acquire();
    drive(step++, 1);
    // The first bad reading only marks the loss; quality holds until the sixth.
    EXPECT_EQ(fix_.fixLossPending, 1);
    EXPECT_EQ(fix_.quality, GpsFix::kFix3D);
    for (int i = 2; i <= 5; ++i) {
        drive(step++, 1);
        EXPECT_EQ(fix_.quality, GpsFix::kFix3D) << "bad reading " << i;
    }
    drive(step++, 1);
    EXPECT_EQ(fix_.quality, 1);
}

TEST_F(GpsFixTest, AJumpThatDoesNotMatchTheSpeedIsNoConsistentMove) {
    drive(0, GpsFix::kFix3D);
    drive(1, GpsFix::kFix3D);
    drive(2, GpsFix::kFix3D);
    ASSERT_EQ(fix_.consistentMoves, 2);
    // 500 m in one second at 50 km/h.
    fix_.rawLatitude = fix_.latitude + 2700;
    fix_.rawSpeedKmh = 50.0f;
    // The question also counts: a jump takes consistentMoves down by one, from 2 to 1, not to 0.
    EXPECT_FALSE(fix_.isPlausibleMove());
    EXPECT_EQ(fix_.consistentMoves, 1);
}

TEST_F(GpsFixTest, TheSpeedReadsZeroFromTheFourthRepeatedPosition) {
    fix_.rawLatitude = kStartLatitude;
    fix_.rawLongitude = kStartLongitude;
    fix_.rawSpeedKmh = 3.0f;
    fix_.update();
    for (int repeat = 1; repeat <= 3; ++repeat) {
        fix_.update();
        EXPECT_FLOAT_EQ(fix_.speedKmh, 3.0f) << "repeat " << repeat;
    }
    fix_.update();
    EXPECT_FLOAT_EQ(fix_.speedKmh, 0.0f);
    EXPECT_FLOAT_EQ(fix_.speedMs, 0.0f);
    // A speed that is not available leaves the speeds alone.
    fix_.rawSpeedKmh = -1.0f;
    // A new position, so this reading is no repeat: the speed stays 0 because -1 is ignored, not
    // because of the standstill.
    fix_.rawLatitude += 100;
    fix_.update();
    EXPECT_FLOAT_EQ(fix_.speedKmh, 0.0f);
}

TEST_F(GpsFixTest, HeadingSineAndCosineAreTruncatedFromAFloatAngle) {
    struct Case {
        int32_t heading;
        int32_t sine;
        int32_t cosine;
    };
    for (const Case& c :
         {Case{0, 0, 4096}, Case{90, 4095, 0}, Case{180, 0, -4095}, Case{45, 2896, 2896}, Case{-1, 0, 0}}) {
        // The scale is 4096: 45 degrees give 0.70711 * 4096 = 2896.3, cut to 2896, and 90 degrees
        // end just below 4096, cut to 4095. Heading -1 gives 0 for both.
        fix_.rawHeading = c.heading;
        fix_.update();
        EXPECT_EQ(fix_.headingSin, c.sine) << c.heading;
        EXPECT_EQ(fix_.headingCos, c.cosine) << c.heading;
    }
}

TEST_F(GpsFixTest, PoorAccuracyMarksOnlyA3DFix) {
    fix_.filterOn = false;
    fix_.horizontalAccuracy = 60;
    drive(0, GpsFix::kFix3D);
    EXPECT_EQ(fix_.quality, GpsFix::kFix3DPoor);
    drive(1, GpsFix::kFix2D);
    EXPECT_EQ(fix_.quality, GpsFix::kFix2D);
}

TEST_F(GpsFixTest, WithoutTheFilterTheFirstReadingIsPublished) {
    fix_.filterOn = false;
    drive(0, GpsFix::kFix3D);
    EXPECT_EQ(fix_.quality, GpsFix::kFix3D);
    EXPECT_EQ(fix_.satellitesUsed, 4);  // quality + 1 when no count was reported
    // Without the filter a loss shows at once as well, instead of at the sixth reading.
    drive(1, 1);
    EXPECT_EQ(fix_.quality, 1);
}

TEST_F(GpsFixTest, ResetGivesTheNoGpsStateAndKeepsTheFilterCounters) {
    acquire();
    // Set to 2 so that a counter kept by reset() can be told from one cleared to 0.
    fix_.standstillCount = 2;
    fix_.reset();
    EXPECT_EQ(fix_.quality, GpsFix::kNoGps);
    EXPECT_EQ(fix_.latitude, kUnsetCoordinate);
    EXPECT_EQ(fix_.rawLongitude, kUnsetCoordinate);
    EXPECT_FLOAT_EQ(fix_.speedKmh, -1.0f);
    EXPECT_EQ(fix_.hysteresis, 0);
    EXPECT_EQ(fix_.standstillCount, 2);
    EXPECT_TRUE(fix_.filterOn);
}

}  // namespace
}  // namespace korvel

// A drive guided with no map screen built: the application's routing and
// its navigation session over the demo card's map, a recorded drive from
// Vaduz to Schaan played faster than driven on the session's clock, which
// the test advances, and what the voice says.
#include "app/AppGps.h"
#include "app/AppNavigationSession.h"
#include "app/AppRouting.h"
#include "app/AppWings.h"
#include "app/Application.h"
#include "app/RouteFinderTraffic.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapRegistry.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/routing/RouteFinder.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace korvel::test {
namespace {

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card/Korvel";
const std::string kDrive = std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/drives/vaduz-schaan.nmea";

// Where a test's waits end: within the 300 s the test runner gives a test.
std::chrono::steady_clock::time_point testDeadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(270);
}

// What a drive's snapshots showed: how many steps carried a guidance record
// with a distance left, and the number of each new reading with a fix that
// a source published (the test's own fix is reading 0); and the maneuvers
// guidance announced to the session's listeners.
struct DriveRecord : GuidanceListener {
    void onGuidance(const std::shared_ptr<const GuidanceSnapshot>& snapshot) override {
        guided += snapshot->guidanceFlags != 0 && snapshot->guidance.remainingDistance > 0;
        if (snapshot->newReading && snapshot->fix.hasFix() && snapshot->fix.reading > 0) {
            readings.push_back(snapshot->fix.reading);
        }
    }
    void onAnnouncement(const RouteSegment* maneuver) override { announced.push_back(maneuver); }
    int guided = 0;
    std::vector<uint32_t> readings;
    std::vector<const RouteSegment*> announced;
    std::vector<std::string> said;
};

// Routes from where the recording starts to Schaan, then plays the
// recording `pace` times faster than driven through a session stepped by
// `stepMs` of its clock at each step, with a pause of `starveMs` of real
// time every 16th step as a busy machine would take, until the arrival
// prompt, or until `deadline` of real time (far above the need, and before
// the test runner's own bound, so that a failure says what it waited for).
// The session alone
// takes the route from the worker, follows the readings along it and lets
// the voice speak.
void drive(uint32_t pace, uint32_t stepMs, int starveMs, DriveRecord& record,
           std::chrono::steady_clock::time_point deadline) {
    ScopedPageCache pageCache;
    TestApplication app;
    app.environment().setRootFolder(kCard);
    app.maps().registry = std::make_unique<MapRegistry>(app.environment());
    ASSERT_GT(app.maps().registry->scanMaps(), 0);
    app.bootServices().spokenSentence = [&record](int, const std::string& sentence) {
        record.said.push_back(sentence);
    };
    // The car waits where the recording starts.
    GpsFix& fix = *app.navigation().gpsFix;
    fix.quality = GpsFix::kFix3D;
    fix.longitude = degreesToUnitsD(9.0 + 31.3216 / 60);
    fix.latitude = degreesToUnitsD(47.0 + 8.3987 / 60);
    app.navigation().routing = std::make_unique<AppRouting>(app.routingPorts());
    app.navigation().session =
        std::make_unique<AppNavigationSession>(fix, *app.navigation().routing, [] { return false; });
    NavigationSession& session = app.navigation().session->session();
    AppRouting& routing = *app.navigation().routing;
    session.addListener(&record);

    routing.navigateTo({degreesToUnitsD(9.0 + 30.2866 / 60), degreesToUnitsD(47.0 + 9.9655 / 60)}, "Schaan");
    int steps = 0;
    const auto until = [&](const std::function<bool()>& done) {
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            session.step(stepMs);
            if (++steps % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(starveMs));
        }
        return done();
    };
    ASSERT_TRUE(until([&routing] { return routing.monitor().stateFlags() != 0; }))
        << "waited for the route to be followed; its monitor stays idle";
    std::string reason;
    ASSERT_TRUE(app.gps().playRecording(kDrive, reason, pace)) << reason;
    const auto arrived = [&record] {
        return !record.said.empty() && record.said.back() == "Arrive at your destination.";
    };
    ASSERT_TRUE(until(arrived)) << "waited for the arrival prompt; " << record.said.size()
                                << " said, the last: " << (record.said.empty() ? "" : record.said.back()) << ", after "
                                << record.readings.size() << " readings";

    EXPECT_EQ(app.screens().mapScreen, nullptr);
    EXPECT_GE(record.said.size(), 3u) << "prompts before the arrival";
    ASSERT_NE(session.snapshot(), nullptr);
    EXPECT_TRUE(session.snapshot()->match.placed());
    EXPECT_GT(record.guided, 0);
    EXPECT_FALSE(record.announced.empty()) << "the session's listeners hear the announcements";
    EXPECT_EQ(std::count(record.announced.begin(), record.announced.end(), nullptr), 0);
    session.removeListener(&record);
}

TEST(SessionDriveTest, TheSessionGuidesADriveWithNoMapScreen) {
    if (!std::filesystem::exists(kCard + "/maps/LIE_OSM.map")) GTEST_SKIP() << "demo card not built";
    DriveRecord record;
    drive(50, 20, 0, record, testDeadline());
}

// A traffic feed imported while no route is computed: at the session's
// next step every one of its events is in the route finder's traffic table,
// not only once a computation ends.
TEST(SessionDriveTest, AFeedReachesTheTrafficTableWithNoRoute) {
    if (!std::filesystem::exists(kCard + "/maps/LIE_OSM.map")) GTEST_SKIP() << "demo card not built";
    ScopedPageCache pageCache;
    TestApplication app;
    app.environment().setRootFolder(kCard);
    app.maps().registry = std::make_unique<MapRegistry>(app.environment());
    ASSERT_GT(app.maps().registry->scanMaps(), 0);
    app.navigation().routing = std::make_unique<AppRouting>(app.routingPorts());
    app.navigation().session = std::make_unique<AppNavigationSession>(*app.navigation().gpsFix,
                                                                      *app.navigation().routing, [] { return false; });
    AppRouting& routing = *app.navigation().routing;
    RouteFinderTraffic feed(routing.traffic());
    // Jams on the Landstrasse between Vaduz and Schaan.
    const int32_t x = degreesToUnitsD(9.511263), y = degreesToUnitsD(47.151167);
    std::vector<FeedTrafficEvent> events;
    for (uint32_t id = 1; id <= 2000; ++id) events.push_back({id, 2, x, y, "Jam", "Slow traffic", 10, 4000000000u});
    feed.replaceTraffic(events, [] { return false; });
    for (int step = 0; step < 3; ++step) app.navigation().session->session().step(20);
    EXPECT_EQ(routing.finder().currentRoute(), nullptr);
    EXPECT_EQ(feed.trafficEvents().size(), events.size());
}

// A recording is stepped by the session's clock: every reading is taken in
// order at any speed, in steps of any length, on a loop that the machine
// starves now and then, and both drives arrive.
TEST(SessionDriveTest, EveryReadingIsTakenInOrderAtAnySpeedUnderAnyLoad) {
    if (!std::filesystem::exists(kCard + "/maps/LIE_OSM.map")) GTEST_SKIP() << "demo card not built";
    const auto deadline = testDeadline();
    DriveRecord fast;
    drive(50, 40, 0, fast, deadline);
    // Steps of a length that divides no reading's interval, with a pause
    // every 16th step.
    DriveRecord starved;
    drive(20, 23, 30, starved, deadline);
    ASSERT_GT(fast.readings.size(), 100u);
    for (const DriveRecord* record : {&fast, &starved}) {
        for (size_t i = 1; i < record->readings.size(); ++i) {
            ASSERT_EQ(record->readings[i], record->readings[i - 1] + 1) << "a reading skipped after the " << i << "th";
        }
    }
    // The arrival falls within a reading's second, at a step that the
    // step's length decides: the drive that stops there may have taken the
    // next reading already.
    EXPECT_EQ(fast.readings.front(), starved.readings.front());
    EXPECT_LE(std::max(fast.readings.size(), starved.readings.size()) -
                  std::min(fast.readings.size(), starved.readings.size()),
              1u);
}

}  // namespace
}  // namespace korvel::test

// A drive guided with no map screen built: the application's routing and
// its navigation session over the demo card's map, a recorded drive from
// Vaduz to Schaan played faster than driven, and what the voice says.
#include "app/AppGps.h"
#include "app/AppNavigationSession.h"
#include "app/AppRouting.h"
#include "app/Application.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapRegistry.h"
#include "navigation/positioning/GpsFix.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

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

// Counts the steps whose snapshot carried a guidance record with a
// distance left to drive.
struct GuidedSteps : GuidanceListener {
    void onGuidance(const std::shared_ptr<const GuidanceSnapshot>& snapshot) override {
        guided += snapshot->guidanceFlags != 0 && snapshot->guidance.remainingDistance > 0;
    }
    int guided = 0;
};

// The session alone takes the route from the worker, follows the readings
// along it and lets the voice speak: prompts on the way, the arrival last.
TEST(SessionDriveTest, TheSessionGuidesADriveWithNoMapScreen) {
    if (!std::filesystem::exists(kCard + "/maps/LIE_OSM.map")) GTEST_SKIP() << "demo card not built";
    ScopedPageCache pageCache;
    TestApplication app;
    app.environment().setRootFolder(kCard);
    app.maps().registry = std::make_unique<MapRegistry>(app.environment());
    ASSERT_GT(app.maps().registry->scanMaps(), 0);
    std::vector<std::string> said;
    app.bootServices().spokenSentence = [&said](Application&, int, const std::string& sentence) {
        said.push_back(sentence);
    };
    // The car waits where the recording starts.
    GpsFix& fix = *app.navigation().gpsFix;
    fix.quality = GpsFix::kFix3D;
    fix.longitude = degreesToUnitsD(9.0 + 31.3216 / 60);
    fix.latitude = degreesToUnitsD(47.0 + 8.3987 / 60);
    app.navigation().routing = std::make_unique<AppRouting>(app);
    app.navigation().session =
        std::make_unique<AppNavigationSession>(fix, *app.navigation().routing, [] { return false; });
    AppNavigationSession& session = *app.navigation().session;
    AppRouting& routing = *app.navigation().routing;
    GuidedSteps steps;
    session.session().addListener(&steps);

    routing.navigateTo({degreesToUnitsD(9.0 + 30.2866 / 60), degreesToUnitsD(47.0 + 9.9655 / 60)}, "Schaan");
    const auto until = [&session](const std::function<bool()>& done, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            session.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    ASSERT_TRUE(until([&routing] { return routing.monitor().stateFlags() != 0; }, 60)) << "no route taken";
    std::string reason;
    ASSERT_TRUE(app.gps().playRecording(kDrive, reason, 50)) << reason;
    const auto arrived = [&said] { return !said.empty() && said.back() == "Arrive at your destination."; };
    ASSERT_TRUE(until(arrived, 120)) << said.size() << " said, the last: " << (said.empty() ? "" : said.back());

    EXPECT_EQ(app.screens().mapScreen, nullptr);
    EXPECT_GE(said.size(), 3u) << "prompts before the arrival";
    ASSERT_NE(session.session().snapshot(), nullptr);
    EXPECT_TRUE(session.session().snapshot()->match.placed());
    EXPECT_GT(steps.guided, 0);
    session.session().removeListener(&steps);
}

}  // namespace
}  // namespace korvel::test

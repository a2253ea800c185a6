// A real drive past the seven speed cameras of Schaanwald: the receiver
// log of the drive from Nendeln goes through the NMEA receiver into the
// fix, and each second's fix through the warning check.
#include "AlertsFixture.h"

#include "geometry/WorldUnits.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/positioning/NmeaReceiver.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvel {
namespace {

class AlertDriveTest : public ::testing::Test, public test::AlertsFixture {
protected:
    void SetUp() override { openSettings(); }
};

TEST_F(AlertDriveTest, WarnsBeforeTheCamerasAndEndsAfterThem) {
    // The cameras as delivered with the data, imported from the KML.
    std::unique_ptr<AlertsDB> store = makeStore();
    AlertImportProgress progress;
    progress.path = fixture("schaanwald.kml");
    ASSERT_TRUE(store->importKmlFile(progress, nullptr));
    ASSERT_EQ(store->loadedCount(), 7u);
    const std::vector<AlertPoint> cameras = store->loadedAlerts();

    GpsFix fix;
    NmeaReceiver receiver(&fix);
    std::ifstream log(std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/drives/nendeln-schaanwald.nmea");
    ASSERT_TRUE(log);
    // For every second: warned, and the distance to the nearest camera that
    // still lies ahead (-1 when all are behind).
    std::vector<std::pair<bool, double>> seconds;
    std::vector<std::string> signs;
    for (std::string line; std::getline(log, line);) {
        receiver.feed(line + "\n");
        if (line.rfind("$GPRMC", 0) != 0 || fix.latitude == kUnsetCoordinate) continue;
        store->check(fix.longitude, fix.latitude, static_cast<int32_t>(fix.speedKmh),
                     static_cast<uint16_t>(std::max(fix.heading, 0)), false);
        double ahead = -1;
        const MapPoint dir = headingVector(fix.heading, fix.latitude);
        for (const AlertPoint& c : cameras) {
            const double dx = (c.x - fix.longitude) * latitudeCosFactor(c.y) / 1024.0;
            const double dy = c.y - fix.latitude;
            if (dx * dir.x + dy * dir.y <= 0) continue;
            const double metres = std::hypot(dx, dy) / kUnitsPerMetre;
            ahead = ahead < 0 ? metres : std::min(ahead, metres);
        }
        seconds.emplace_back(store->hasActiveAlert(), ahead);
        if (display.visible) signs.push_back(display.text);
    }
    ASSERT_GT(seconds.size(), 150u);

    const auto firstWarned = std::find_if(seconds.begin(), seconds.end(), [](auto& s) { return s.first; });
    ASSERT_NE(firstWarned, seconds.end());
    EXPECT_GT(firstWarned->second, 20) << "the warning comes before the first camera";
    EXPECT_LT(firstWarned->second, 600);
    EXPECT_FALSE(seconds.front().first);
    EXPECT_FALSE(seconds.back().first) << "the warning ends after the cameras";
    EXPECT_EQ(seconds.back().second, -1) << "the drive ends beyond the cameras";
    ASSERT_FALSE(signs.empty());
    EXPECT_EQ(signs.front(), "50");
    ASSERT_GE(sound.played.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(sound.played.begin(), sound.played.begin() + 3),
              (std::vector<std::string>{"GP3", "GP33", "GP41"}))
        << "the camera is announced with its limit: 55 km/h is too fast";
}

}  // namespace
}  // namespace korvel

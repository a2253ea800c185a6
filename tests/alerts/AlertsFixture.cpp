/*
 * Gives the alert tests their folders, a fake map and freshly built stores, with published
 * settings only for tests that call openSettings().
 */
#include "AlertsFixture.h"

#include "core/Publications.h"
#include "geometry/WorldUnits.h"
#include "storage/DBManager.h"

#include <filesystem>

namespace korvel::test {

// West of 9 degrees there is no country; from there on, latitude 47.3 divides the two. The radius
// does not affect the answer and is only kept in lastRadius.
std::optional<uint16_t> FakeAlertMaps::countryNear(int32_t x, int32_t y, int32_t radius) {
    lastRadius = radius;
    if (x < 9 * kUnitsPerDegree) return std::nullopt;
    return y < degreesToUnitsD(47.3) ? kLiechtenstein : kAustria;
}

AlertsFixture::AlertsFixture() {
    std::filesystem::create_directories(speedcams());
    std::filesystem::create_directories(secondFolder());
    std::filesystem::create_directories(userFolder());
}

AlertsFixture::~AlertsFixture() {
    // The published pointer refers to an object this fixture owns, so it is withdrawn before the
    // members are destroyed.
    if (settings != nullptr) published().settings = nullptr;
}

void AlertsFixture::openSettings() {
    bool created = false;
    userDb.open(dir.file("userdb"), created);
    SettingsStore::createSettingsTable(&userDb);
    settings = std::make_unique<SettingsStore>(&userDb);
    published().settings = settings.get();
    setSetting("RadarAlert", "true");
    setSetting("SpeedAlarm", "0");
}

std::unique_ptr<AlertsDB> AlertsFixture::makeStore(const std::string& cone) {
    return std::make_unique<AlertsDB>(AlertsDB::Paths{dataFolder(), secondFolder(), speedcams(), userFolder()},
                                      AlertsHost{&maps, &sound, &display}, cone);
}

std::string AlertsFixture::fixture(const char* name) const {
    return std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/alerts/" + name;
}

int AlertsFixture::mainRows(const char* condition) {
    DBManager db;
    bool created = false;
    int n = -1;
    if (db.open(userFolder() + "/alerts", created) == 0) db.count("alerts", condition, n);
    return n;
}

}  // namespace korvel::test

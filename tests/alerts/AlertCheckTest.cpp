/*
 * Drives an alerts store through single position fixes and checks what it shows and plays. load()
 * writes cameras into a new database file, builds a store and loads the country from it; drive()
 * turns metres north of a fixed start into world units and hands the store one fix. The results
 * are read from the store and from the fixture's display and sound, which outlive a load(), so the
 * tests clear them where a later step must be judged alone.
 */
#include "AlertsFixture.h"

#include "geometry/WorldUnits.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace korvel {
namespace {

using test::kLiechtenstein;

constexpr double kLat = 47.14;
constexpr double kLon = 9.52;

// A camera placed relative to the driver's start: {300, 100, 0} lies 300 metres north and 100 east
// and has the heading north.
struct Camera {
    double northMetres;  // from the driver
    double eastMetres;
    // Degrees clockwise from north, or -1 for any direction.
    int heading;
    // The camera's speed, or -1 when it has none.
    int speed = 50;
    const char* type = "fixed";
    int range = 500;  // metres
};

class AlertCheckTest : public ::testing::Test, public test::AlertsFixture {
protected:
    void SetUp() override {
        openSettings();
        setSetting("DistanceUnits", "kph");
        setSetting("SpeedAlert", "on");
    }
    void TearDown() override { store.reset(); }

    static int32_t driverX() { return degreesToUnitsD(kLon); }
    static int32_t driverY() { return degreesToUnitsD(kLat); }
    // A place `north` and `east` metres from the driver, in world units.
    static std::pair<double, double> degreesAt(double north, double east) {
        // A minute of latitude is 1852 metres, so 300 metres north add about 0.0027 degrees.
        // Degrees of longitude shrink with the cosine of the latitude, about 0.68 here, so the
        // east offset is divided by it.
        const double lat = kLat + north / 1852.0 / 60.0;
        const double lon = kLon + east / 1852.0 / 60.0 / std::cos(kLat * std::numbers::pi / 180);
        return {lat, lon};
    }
    // A camera `metres` ahead along its own heading, so that only the
    // heading test decides.
    static Camera alongHeading(int heading, double metres = 300) {
        // The cosine gives the north part and the sine the east part, as headings count from
        // north: heading 31 at 300 metres lies about 257 north and 155 east.
        const double a = heading * std::numbers::pi / 180;
        return {metres * std::cos(a), metres * std::sin(a), heading};
    }

    void load(const std::vector<Camera>& cameras, const std::string& cone = {}) {
        const std::string path = dataFolder() + "/alerts_db/alerts.123";
        // Without this, the cameras of an earlier load() in the same test would still be in the
        // table.
        std::filesystem::remove(path);
        std::filesystem::create_directories(dataFolder() + "/alerts_db");
        // A failed ASSERT leaves load() only; the test that called it goes on.
        ASSERT_TRUE(AlertsDB::createAlertsTable(path));
        DBManager db;
        bool created = false;
        ASSERT_EQ(db.open(path, created), 0);
        for (const Camera& c : cameras) {
            AlertImportRecord r;
            std::tie(r.lat, r.lon) = degreesAt(c.northMetres, c.eastMetres);
            r.speed = static_cast<int16_t>(c.speed);
            r.heading = static_cast<int16_t>(c.heading);
            r.range = c.range;
            r.type = c.type;
            r.countryCode = kLiechtenstein;
            ASSERT_EQ(AlertsDB::insertAlert(db, r), 0);
        }
        db.close();
        // The warning state goes with the old store, so a camera announced before this load() can
        // be announced again.
        store = makeStore(cone);
        store->loadCountry(kLiechtenstein);
    }
    // One fix `north` metres from the start, heading `heading`.
    void drive(int speed, int heading = 0, double north = 0) {
        const auto [lat, lon] = degreesAt(north, 0);
        store->check(degreesToUnitsD(lon), degreesToUnitsD(lat), speed, static_cast<uint16_t>(heading), miles);
    }
    // Both are asked, since an alert can be active without being shown, as the "end_f" camera in
    // LeavingAZonePlays64 is.
    bool warned() { return store->hasActiveAlert() && display.visible; }

    std::unique_ptr<AlertsDB> store;
    bool miles = false;
};

TEST_F(AlertCheckTest, CamerasAheadTable) {
    struct Case {
        const char* label;
        std::vector<Camera> cameras;
        int driverHeading;
        // Empty for the default cone. The camera at {300, 100} lies about 18 degrees off straight
        // ahead, which is outside the default and inside a cone of 60.
        std::string cone;
        bool warned;
    };
    // Headings 350 and 10 are 20 degrees apart across north, so the difference has to be taken
    // round the circle. The two cameras 600 metres ahead differ only in their range, 500 metres
    // against a very large one.
    const Case cases[] = {
        {"heading 20 degrees off passes", {alongHeading(20)}, 0, "", true},
        {"heading 31 degrees off is skipped", {alongHeading(31)}, 0, "", false},
        {"headings 350 and 10 pass", {alongHeading(350)}, 10, "", true},
        {"any direction, ahead", {{300, 0, -1}}, 0, "", true},
        {"any direction, behind", {{-300, 0, -1}}, 0, "", false},
        {"outside the cone", {{300, 100, 0}}, 0, "", false},
        {"inside a wider cone", {{300, 100, 0}}, 0, "60", true},
        {"a cone angle out of range keeps the default", {{300, 100, 0}}, 0, "130", false},
        {"beyond the range", {{600, 0, 0}}, 0, "", false},
        {"a range of millions of metres reaches as far as the largest",
         {{600, 0, 0, 50, "fixed", 416171092}},
         0,
         "",
         true},
        {"ahead but facing the driver", {{300, 0, 180}}, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        load(c.cameras, c.cone);
        drive(40, c.driverHeading);
        EXPECT_EQ(warned(), c.warned);
    }
}

// The two cameras differ only in their speed, so the text shown tells which one was taken.
TEST_F(AlertCheckTest, EqualDistancesTheFirstLoadedWins) {
    load({{300, 0, 0, 70}, {300, 0, 0, 80}});
    drive(40);
    EXPECT_EQ(display.text, "70");
}

TEST_F(AlertCheckTest, CameraAnnouncementsWithAndWithoutSpeed) {
    load({{300, 0, 0, 50}});
    // 60 is above the camera's 50, and two more sounds follow "GP3"; at 40, as in
    // BusySoundDefersTheAnnouncement, "GP3" is played alone.
    drive(60);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"GP3", "GP33", "GP41"}));
    sound.played.clear();
    drive(60, 0, 10);
    EXPECT_TRUE(sound.played.empty()) << "announced once";

    // The new load() brings a new store, so the second camera is announced although an alert was
    // active before.
    miles = true;
    load({{300, 0, 0, -1, "trigger_h"}});
    drive(60);
    EXPECT_EQ(display.text, "90");
    EXPECT_EQ(sound.played, (std::vector<std::string>{"GP7m"})) << "announced without a speed";

    sound.played.clear();
    // With tts on, the sound records a spoken text with "say:" in front instead of the name of a
    // recording.
    sound.tts = true;
    miles = false;
    load({{300, 0, 0, 50, "trigger_s"}});
    drive(40);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"say:text490"}));
}

TEST_F(AlertCheckTest, BusySoundDefersTheAnnouncement) {
    load({{300, 0, 0, 50}});
    // The display does not wait for the sound: the text appears with the first fix, and the second
    // fix plays the announcement that was held back.
    sound.ready = false;
    drive(40);
    EXPECT_TRUE(store->announcementPending());
    EXPECT_EQ(display.text, "50");
    sound.ready = true;
    drive(40, 0, 10);
    EXPECT_FALSE(store->announcementPending());
    EXPECT_EQ(sound.played, (std::vector<std::string>{"GP3"}));
}

// The camera is 300, 280 and again 300 metres away. The alert stays active but hidden while the
// distance shrinks, and the first fix that is farther than the one before plays the sound and ends
// it.
TEST_F(AlertCheckTest, LeavingAZonePlays64) {
    load({{300, 0, 0, 50, "end_f"}});
    drive(40);
    EXPECT_TRUE(store->hasActiveAlert());
    EXPECT_FALSE(display.visible);
    EXPECT_TRUE(sound.played.empty());
    drive(40, 0, 20);  // closer: nothing
    EXPECT_TRUE(sound.played.empty());
    drive(40, 0, 0);  // farther again
    EXPECT_EQ(sound.played, (std::vector<std::string>{"64"}));
    EXPECT_FALSE(store->hasActiveAlert());
}

TEST_F(AlertCheckTest, SpeedAlarmTable) {
    struct Step {
        int speed;
        bool fires;
    };
    struct Case {
        const char* label;
        const char* units;
        const char* row;
        std::vector<Step> steps;
    };
    // Once fired, the alarm stays silent until the speed has fallen below a lower mark. In the mph
    // case 49 fires, 44 is not low enough, so the next 49 is silent, and only after 43 does 49
    // fire again.
    const Case cases[] = {
        {"mph row 1: above 48, again below 44",
         "mph",
         "1",
         {{48, false}, {49, true}, {44, false}, {49, false}, {43, false}, {49, true}}},
        {"km/h row 1: equal does not fire",
         "kph",
         "1",
         {{50, false}, {51, true}, {46, false}, {45, false}, {51, true}}},
        {"km/h rows 13 to 15 are off", "kph", "14", {{5, false}, {200, false}}},
        {"no alarm", "kph", "0", {{200, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        setSetting("DistanceUnits", c.units);
        setSetting("SpeedAlarm", c.row);
        // No cameras, so no camera sound mixes in, and a new store for each case, so that no case
        // starts with an alarm that has already fired.
        load({});
        for (const Step& s : c.steps) {
            sound.played.clear();
            drive(s.speed);
            EXPECT_EQ(!sound.played.empty(), s.fires) << s.speed;
            if (s.fires) {
                EXPECT_EQ(sound.played, (std::vector<std::string>{"61", "R01"}));
            }
        }
    }
}

TEST_F(AlertCheckTest, RoadSpeedLimitVisualOffAndAdventure) {
    maps.roadLimit = 50;
    load({});
    drive(50);
    // Driving exactly at the limit is no warning; 51 is the first speed above it.
    EXPECT_FALSE(store->roadSpeedWarned());
    drive(51);
    EXPECT_TRUE(store->roadSpeedWarned());
    EXPECT_EQ(sound.played, (std::vector<std::string>{"R01"}));
    drive(50);
    EXPECT_FALSE(store->roadSpeedWarned());

    sound.played.clear();
    setSetting("SpeedAlert", "visual");
    drive(60);
    EXPECT_TRUE(store->roadSpeedWarned());
    EXPECT_TRUE(sound.played.empty());

    // The flag was set by the fix at 60. With the warning off it keeps that value, although 40 is
    // below the limit of 50.
    setSetting("SpeedAlert", "off");
    drive(40);
    EXPECT_TRUE(store->roadSpeedWarned()) << "not evaluated";

    setSetting("SpeedAlert", "on");
    setSetting("SpeedAlarm", "1");
    // 120 is above the road's limit, the alarm's speed and the camera's 50, so each of them would
    // have something to report if the adventure flag did not silence them.
    maps.adventure = true;
    load({{300, 0, 0, 50}});
    drive(120);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_FALSE(store->hasActiveAlert());
    EXPECT_FALSE(display.visible);
}

// The shown speed is marked while it is above the camera's speed ahead or,
// unless the road warning is off, the road's limit; the camera's speed
// comes first.
TEST_F(AlertCheckTest, OverSpeedMarking) {
    struct Case {
        const char* speedAlert;
        int roadLimit;
        bool camera;
        int speed;
        // The speed that counts as exceeded, or 0 for no mark.
        int marked;
    };
    // At 70 on a road limited to 60 with a camera of 50 ahead the mark is 50, not 60. With "off"
    // the camera still marks 88, while 90 on the road alone does not.
    const Case cases[] = {
        {"visual", 0, true, 88, 50},   {"visual", 0, true, 50, 0},          {"off", 0, true, 88, 50},
        {"visual", 60, false, 61, 60}, {"audio_visual", 60, false, 61, 60}, {"visual", 60, false, 60, 0},
        {"off", 60, false, 90, 0},     {"visual", 80, true, 45, 0},         {"visual", 60, true, 70, 50},
    };
    for (const Case& c : cases) {
        setSetting("SpeedAlert", c.speedAlert);
        maps.roadLimit = c.roadLimit;
        // The display outlives load(), so a mark left by the case before could pass for one of
        // this case.
        display = {};
        load(c.camera ? std::vector<Camera>{{300, 0, 0, 50}} : std::vector<Camera>{});
        drive(c.speed);
        EXPECT_EQ(display.overSpeed, c.marked) << c.speedAlert << " road " << c.roadLimit << " at " << c.speed;
    }
    // Slowing down takes the mark away.
    drive(40, 0, 10);
    // This goes on from the last case, where 40 is below both the road's 60 and the camera's 50.
    EXPECT_EQ(display.overSpeed, 0);
}

TEST_F(AlertCheckTest, RoadCountrySignAndReset) {
    load({});
    maps.road = kLiechtenstein;
    drive(40);
    EXPECT_TRUE(display.visible);
    EXPECT_TRUE(display.roadOwned);
    EXPECT_EQ(display.mark, "FL") << "the sign carries the road country's own letters";
    // Without a road country the sign disappears, and the next country is tried from that hidden
    // state.
    maps.road.reset();
    drive(40);
    EXPECT_FALSE(display.visible);
    maps.road = 160;
    drive(40);
    EXPECT_FALSE(display.visible) << "these countries leave the sign as it is";

    load({{300, 0, 0, 50}});
    drive(40);
    ASSERT_TRUE(store->hasActiveAlert());
    // No further fix is needed: the reset itself drops the alert and hides the display.
    store->resetState();
    EXPECT_FALSE(store->hasActiveAlert());
    EXPECT_FALSE(display.visible);
}

// A country reloaded on another thread while the check runs every second:
// the list is swapped under the check's lock and the warning state finds
// its alert again by position.
TEST_F(AlertCheckTest, ReloadWhileChecking) {
    load({{300, 0, 0, 50}});
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 40; ++i) store->reloadCountry(true);
        done = true;
    });
    int fixes = 0;
    // At least five fixes are made even when the loader finishes first.
    while (!done || fixes < 5) {
        // The term grows towards 250 without reaching it: fix 100 stands at 125 metres. However
        // many fixes the loader leaves time for, the camera at 300 metres stays ahead.
        drive(40, 0, 250.0 * fixes / (fixes + 100));  // ever closer, never past
        ++fixes;
    }
    // Joined before the checks, so that no reload is under way while they read the store.
    loader.join();
    EXPECT_TRUE(store->hasActiveAlert());
    EXPECT_EQ(store->loadedCount(), 1u);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"GP3"})) << "the same camera is not announced again";
}

}  // namespace
}  // namespace korvel

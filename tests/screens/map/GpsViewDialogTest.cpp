/*
 * Checks what the GPS view makes of a GpsFix: status line, signal bars, satellite order, altitude
 * and speed texts, coordinate format and blinking. Some tests call static functions on the fix
 * directly; the others show the dialog on a test screen and read its texts back. The view keeps
 * following the fixture's fix and settings, so a test may change them after show() and ask again.
 * The last test fills the fix by feeding a recorded NMEA log through the receiver before the view
 * is shown.
 */
#include "fakes/FakeToolkitEnvironment.h"
#include "screens/map/GpsViewDialog.h"
#include "support/hosts/TestHosts.h"

#include "navigation/positioning/GpsFix.h"
#include "navigation/positioning/NmeaReceiver.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/TextScreen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace korvel {
namespace {

struct GpsViewDialogTest : ::testing::Test {
    GpsViewDialogTest() {
        // Metric units are the starting point; the altitude and speed test switches to mph later.
        host.settings["DistanceUnits"] = "kph";
        setToolkitEnvironment(&host);
    }
    // Puts the shared environment back, since host is destroyed with this fixture and must not
    // stay installed.
    ~GpsViewDialogTest() override { setToolkitEnvironment(&test::testHosts().environment); }

    // Shows the view on the fix and paints it once.
    GpsViewDialog* show() {
        auto* view = showGpsViewDialog(fix);
        screen.show(view);
        screen.flush();
        return view;
    }

    test::FakeToolkitEnvironment host;
    GpsFix fix;
    // Declared after fix and host, so the screen is destroyed before the data its views read.
    test::TextScreen screen{320, 240};
};

// The status is looked at first: scanning and off give their line whatever the quality is. While
// receiving, the quality chooses the line, and a value outside the known ones, such as 7, gives an
// empty text.
TEST_F(GpsViewDialogTest, StatusLineFollowsStatusAndQuality) {
    struct Case {
        uint32_t status;
        int quality;
        const char* line;
    };
    const Case cases[] = {
        {kGpsScanning, 3, "Status: Scanning... COM 3 Baud 4800"},
        {kGpsReceiving, 4, "Status: Fix 3D - Poor GPS reception!"},
        {kGpsReceiving, 3, "Status: Fix 3D"},
        {kGpsReceiving, 2, "Status: Fix 2D"},
        {kGpsReceiving, 1, "Status: No Fix!"},
        {kGpsReceiving, 0, "Status: No Fix!"},
        {kGpsReceiving, -1, "Status: No GPS"},
        {kGpsReceiving, 7, ""},
        {kGpsOff, 3, "Status: GPS Off"},
    };
    // Port and speed are set for all cases but appear in the scanning line alone.
    fix.port = 3;
    fix.baudRate = 4800;
    for (const Case& c : cases) {
        fix.status = c.status;
        fix.quality = c.quality;
        EXPECT_EQ(GpsViewDialog::statusLine(fix), c.line) << c.status << " " << c.quality;
    }
}

// Of these inputs 10 alone keeps its computed value; the others end exactly on 0 or 100, which is
// why they can be compared without a tolerance.
TEST_F(GpsViewDialogTest, SignalLevelsAreClamped) {
    EXPECT_EQ(GpsViewDialog::signalLevel(4), 0.0f);  // -0.1964 is below 5
    EXPECT_NEAR(GpsViewDialog::signalLevel(10), 20.434f, 1e-4);
    EXPECT_EQ(GpsViewDialog::signalLevel(40), 100.0f);  // 140.866
    EXPECT_EQ(GpsViewDialog::signalLevel(0), 0.0f);
}

// Being used outweighs signal strength: 40 comes before 30, yet 20 comes before 40 because it is
// also in view. The strongest signal, 45, ranks below all three.
TEST_F(GpsViewDialogTest, SatellitesSortUsedThenInViewThenSignal) {
    fix.satellites[3] = {0, 30, 0, 1};
    fix.satellites[5] = {1, 20, 1, 1};
    fix.satellites[7] = {1, 40, 1, 0};
    fix.satellites[9] = {0, 45, 0, 0};  // neither used nor in view
    const auto list = GpsViewDialog::displaySatellites(fix);
    // Empty slots are listed as well: four satellites were filled in, twelve come back.
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list[0].snr, 20);  // used and in view
    EXPECT_EQ(list[1].snr, 40);  // used
    EXPECT_EQ(list[2].snr, 30);  // in view
    EXPECT_FALSE(list[3].used || list[3].inView);
    fix.status = kGpsOff;
    // Switching the receiver off empties the list even though the satellite data is still in the
    // fix.
    EXPECT_TRUE(GpsViewDialog::displaySatellites(fix).empty());
}

TEST_F(GpsViewDialogTest, AltitudeAndSpeedInTheUsersUnits) {
    fix.quality = 3;
    fix.altitude = 59.9f;
    fix.speedKmh = 100.0f;
    auto* view = show();
    // 59.9 is rounded to 60 and padded to four places; the speed is padded to three.
    EXPECT_EQ(view->altitudeText(), "  60");
    EXPECT_EQ(view->speedText(), "100");
    EXPECT_STREQ(GpsViewDialog::speedUnit(), "km/h");
    host.settings["DistanceUnits"] = "mph";
    // 100 km/h is about 62.1 mph. The open view picks up the new unit without being shown again.
    EXPECT_EQ(view->speedText(), " 62");
    EXPECT_STREQ(GpsViewDialog::speedUnit(), "mph");
    EXPECT_EQ(view->altitudeText(), " 196");  // 60 x 3.28
    // Without a fix the speed reads 0, although speedKmh still holds 100.
    fix.quality = 1;
    EXPECT_EQ(view->speedText(), "  0");
    fix.quality = 3;
    // A negative speed and the no-altitude marker are shown as 0, in the same padded widths.
    fix.speedKmh = -1.0f;
    fix.altitude = GpsFix::kNoAltitude;
    EXPECT_EQ(view->speedText(), "  0");
    EXPECT_EQ(view->altitudeText(), "   0");
}

TEST_F(GpsViewDialogTest, TappingTheCoordinatesCyclesTheFormat) {
    host.settings["CoordFormat"] = "DMM";
    auto* view = show();
    EXPECT_EQ(view->coordinateFormat(), 1);
    EXPECT_EQ(view->iconSize(), 24);  // a tenth of 320 is 32
    const Rect area = view->coordinateArea();
    // Without an area the tap point below would mean nothing, so the test stops here.
    ASSERT_FALSE(area.isUnset());
    const UIPoint tap{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    // The formats run 1, 2, 0 and back to 1, so three taps cover the wrap after 2.
    const int expected[] = {2, 0, 1};
    for (int format : expected) {
        view->pointerPress(tap);
        view->pointerRelease(tap);
        EXPECT_EQ(view->coordinateFormat(), format);
    }
    // A tap elsewhere changes nothing.
    view->pointerPress({2, 230});
    view->pointerRelease({2, 230});
    EXPECT_EQ(view->coordinateFormat(), 1);
}

TEST_F(GpsViewDialogTest, BlinksOnceASecondOfTicks) {
    auto* view = show();
    int ticks = 0;
    // The limit of 100 ends the loop if the blink never comes; the count below then fails.
    while (!view->blink() && ticks < 100) {
        view->onTick();
        ++ticks;
    }
    // After 11 ticks the sum is 990 ms, still short of a second; the twelfth makes it 1080.
    EXPECT_EQ(ticks, 12);  // 12 x 90 ms is the first sum of 1000 or more
}

// A real receiver's log through the NMEA receiver into the fix the view
// shows: a 3D fix, its used satellites drawn with bars.
TEST_F(GpsViewDialogTest, ShowsAFixFromARealReceiverLog) {
    std::ifstream in(KORVEL_SOURCE_DIR "/tests/fixtures/nmea/bu353s4.log");
    ASSERT_TRUE(in);
    std::stringstream log;
    log << in.rdbuf();
    fix.filterOn = false;
    // The receiver writes into the fixture's fix, so the whole log must be fed before the view is
    // shown for it to display the final state.
    NmeaReceiver receiver(&fix);
    receiver.feed(log.str());
    auto* view = show();
    EXPECT_EQ(GpsViewDialog::statusLine(fix), "Status: Fix 3D");
    // More than three, because a 3D position needs at least four satellites.
    EXPECT_GT(view->usedWithBar(), 3);
    const auto list = GpsViewDialog::displaySatellites(fix);
    EXPECT_TRUE(list[0].used);
    EXPECT_EQ(view->altitudeText(), "  60");  // the log's last GGA: 60.x m
    const auto ink = screen.ink();
    EXPECT_TRUE(ink.any());
}

}  // namespace
}  // namespace korvel

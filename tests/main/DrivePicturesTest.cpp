// Pixel probes of the map screen while the program drives a route headless:
// a southbound drive through Schaan to Vaduz, written by routetool as a
// receiver's log, resumed as the last destination at start and fed to the
// program, which is photographed on the way.
#include "graphics/image/Image.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace korvel {
namespace {

namespace fs = std::filesystem;

const std::string kCard = std::string(KORVEL_BINARY_DIR) + "/demo-card";
const std::string kNotices = std::string(KORVEL_SOURCE_DIR) + "/tests/main/scripts/notices.txt";

struct Rgb {
    int r, g, b;
};

bool near(Rgb p, uint32_t rgb, int tolerance) {
    return std::abs(p.r - int(rgb >> 16 & 0xFF)) <= tolerance && std::abs(p.g - int(rgb >> 8 & 0xFF)) <= tolerance &&
           std::abs(p.b - int(rgb & 0xFF)) <= tolerance;
}

// The day template's route colours (the piece the car is on, the rest), and
// the position arrow's halves.
constexpr uint32_t kActiveRoute = 0x5A5AF0, kRoute = 0x7C7CF8;
constexpr uint32_t kArrowLeft = 0x408000, kArrowRight = 0x6BFF2A;

// The last position of a receiver's log in world units (600000 a degree).
bool lastPosition(const std::string& nmea, int32_t& x, int32_t& y) {
    std::ifstream in(nmea);
    std::string line, last;
    while (std::getline(in, line))
        if (line.rfind("$GPRMC,", 0) == 0) last = line;
    double lat = 0, lon = 0;
    char ns = 0, ew = 0;
    if (std::sscanf(last.c_str(), "$GPRMC,%*[^,],A,%lf,%c,%lf,%c", &lat, &ns, &lon, &ew) != 4) return false;
    const auto degrees = [](double v) { return std::floor(v / 100) + std::fmod(v, 100) / 60; };
    x = int32_t(std::lround(degrees(lon) * (ew == 'W' ? -600000 : 600000)));
    y = int32_t(std::lround(degrees(lat) * (ns == 'S' ? -600000 : 600000)));
    return true;
}

bool runSql(const std::string& database, const std::string& sql) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

class DrivePicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kCard + "/Korvel/maps")) GTEST_SKIP() << "demo card not built";
        fs::create_directories(root_ / "program");
        fs::create_directories(root_ / "cards");
        fs::create_directories(root_ / "run");
        fs::copy_file(std::string(KORVEL_BINARY_DIR) + "/bin/navigation.chc", root_ / "program/navigation.chc");
        setenv("KORVEL_ROOT", root_.c_str(), 1);
        // The graphics stack keeps a few blocks to the end of the process.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    void TearDown() override { unsetenv("KORVEL_ROOT"); }

    test::ToolResult korvel(const std::string& script) {
        return test::runTool("korvel", {"--headless", "--card", kCard, "--size", "800x480", "--script", script});
    }

    // Drives from one place to another and takes a picture of the map
    // screen `seconds` after the route is ready; the picture, or null.
    std::unique_ptr<Image> driveAndShoot(const std::string& from, const std::string& to, int seconds) {
        const std::string nmea = dir_.file("drive.nmea"), shot = dir_.file("drive.png");
        const test::ToolResult route =
            test::runTool("routetool", {kCard, "--from", from, "--to", to, "--drive", "--nmea", nmea});
        EXPECT_EQ(route.status, 0) << route.out << route.err;
        int32_t x = 0, y = 0;
        EXPECT_TRUE(lastPosition(nmea, x, y));
        // A first start answers the notices; the next one offers the route
        // to the destination it remembers.
        const test::ToolResult first = korvel(kNotices);
        EXPECT_EQ(first.status, 0) << first.out << first.err;
        std::ostringstream sql;
        sql << "UPDATE settings SET value = '" << x << "' WHERE key = 'DestinationX';"
            << "UPDATE settings SET value = '" << y << "' WHERE key = 'DestinationY';";
        EXPECT_TRUE(runSql((root_ / "userdata/appdata").string(), sql.str()));
        std::ostringstream script;
        script << "wait-dialog OptionPane 10000\nkey menu\ngps " << nmea << "\nwait-fix 30000\nwait-route 60000\nwait "
               << seconds * 1000 << "\nexpect-dialog MapDialog\nshot " << shot << "\nquit\n";
        const test::ToolResult drive = korvel(dir_.write("drive.txt", script.str()));
        EXPECT_EQ(drive.status, 0) << drive.out << drive.err;
        // Kept beside the build for a look at what the probes saw.
        std::error_code ignored;
        fs::copy_file(shot, std::string(KORVEL_BINARY_DIR) + "/drive-picture.png", fs::copy_options::overwrite_existing,
                      ignored);
        return Image::loadPath(shot);
    }

    test::TempDir dir_;
    const fs::path root_ = dir_.path() / "root";
};

Rgb pixelAt(const Image& image, int x, int y) {
    const uint8_t* p =
        image.pixels.get() + (size_t(y) * size_t(image.width) + size_t(x)) * size_t(image.bytesPerPixel());
    // RGB24 is R, G, B; the 32-bit form B, G, R, A.
    return image.bytesPerPixel() == 3 ? Rgb{p[0], p[1], p[2]} : Rgb{p[2], p[1], p[0]};
}

// The pixels of a kind in the rectangle [x0, x1) x [y0, y1), clipped.
int countIn(const Image& image, int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& kind) {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) count += kind(pixelAt(image, x, y));
    return count;
}

TEST_F(DrivePicturesTest, TheRouteRunsAheadOfTheArrowAndTheSignShowsTheManeuver) {
    // Schaan, Landstrasse, to Vaduz: the car drives south. The picture is
    // taken once the route overview that opens with the guidance has gone
    // back to following the car (5 s of map ticks, slower on a busy machine).
    const std::unique_ptr<Image> image = driveAndShoot("47.1650,9.5096", "47.1410,9.5215", 12);
    ASSERT_TRUE(image && image->pixels);
    // The arrow: where its halves are, and where the bulk of it lies.
    int left = image->width, right = -1, top = image->height, bottom = -1, count = 0;
    double sumY = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const Rgb p = pixelAt(*image, x, y);
            if (!near(p, kArrowLeft, 12) && !near(p, kArrowRight, 12)) continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            sumY += y;
            ++count;
        }
    ASSERT_GT(count, 50) << "no position arrow";
    ASSERT_LT(right - left, 60) << "the arrow's colours elsewhere on the screen";
    // The map turns with the heading: the arrow points up, its wide back
    // below its tip...
    EXPECT_GT(sumY / count, (top + bottom) / 2.0) << "the arrow does not point up the screen";
    // ...and the route runs up the screen from it (the stretch already
    // driven stays drawn behind the car).
    const auto route = [](Rgb p) { return near(p, kActiveRoute, 10) || near(p, kRoute, 10); };
    const int ahead = countIn(*image, left - 150, 0, right + 150, top, route);
    EXPECT_GT(ahead, 300) << "no route line ahead of the car";
    // The maneuver sign in the top left corner shows the next maneuver (a
    // roundabout) as a white picture, and the way to it in white.
    const auto white = [](Rgb p) { return p.r > 230 && p.g > 230 && p.b > 230; };
    EXPECT_GT(countIn(*image, 0, 0, image->width * 20 / 100, image->height * 35 / 100, white), 400)
        << "the maneuver sign is empty";
}

}  // namespace
}  // namespace korvel

#include "geometry/GeoAngle.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

const int32_t kLat = 48 * 600000 + 70380;   // N48 7.038'
const int32_t kLon = 11 * 600000 + 310000;  // E11 31'

TEST(GeoAngle, ThreeFormats) {
    GeoAngle a;
    a.setAxisAndUnits(GeoAngle::Latitude, kLat);
    EXPECT_EQ(a.formatWithSymbols(0), "N48.117300\xC2\xB0");
    EXPECT_EQ(a.formatWithSymbols(1),
              "N48\xC2\xB0"
              "7.0380'");
    EXPECT_EQ(a.formatWithSymbols(2),
              "N48\xC2\xB0"
              "7'2.28\"");
    EXPECT_EQ(a.formatWithSymbols(3), "N");

    a.setUnits(-kLat);
    EXPECT_EQ(a.hemisphereLetter(), 'S');
    EXPECT_EQ(a.formatWithSymbols(1),
              "S48\xC2\xB0"
              "7.0380'");
    a.setUnits(0);
    EXPECT_EQ(a.hemisphereLetter(), 'N');
    a.setAxisAndUnits(GeoAngle::Longitude, 0);
    EXPECT_EQ(a.hemisphereLetter(), 'E');
    a.setUnits(-1);
    EXPECT_EQ(a.hemisphereLetter(), 'W');
}

TEST(GeoAngle, StarredPlainAndPatterns) {
    GeoAngle a;
    a.setAll(GeoAngle::Latitude, kLat, 1);
    EXPECT_EQ(a.formatStored(),
              "N48\xC2\xB0"
              "7.0380'");
    EXPECT_EQ(a.formatStarred(), "N48*7.0380'");
    EXPECT_EQ(a.formatPlain(), "48o7.0380'");
    EXPECT_EQ(a.formatPattern(), "DDD\xC2\xB0MM.mmmm'");
    a.setFormat(2);
    EXPECT_EQ(a.formatStarred(), "N48*7'2.28\"");
    EXPECT_EQ(a.formatPlain(), "48o7'2.28\"");
    EXPECT_EQ(a.formatPattern(), "DDD\xC2\xB0MM'SS.ss\"");
    a.setFormat(0);
    EXPECT_EQ(a.formatStarred(), "N48.117300*");
    EXPECT_EQ(a.formatPlain(), "48.117300o");
    EXPECT_EQ(a.formatPattern(), "DDD.dddddd\xC2\xB0");
    a.setFormat(7);
    EXPECT_EQ(a.formatStarred(), "N");
    EXPECT_EQ(a.formatPlain(), "48.000000o");
}

TEST(GeoAngle, PartsAndRoundTrips) {
    GeoAngle a;
    a.setAll(GeoAngle::Longitude, -kLon, 2);
    EXPECT_EQ(a.degreesPart(), 11.0);
    EXPECT_EQ(a.minutesPart(), 31.0);
    EXPECT_NEAR(a.secondsPart(), 0.0, 1e-6);
    EXPECT_EQ(a.formatStored(),
              "W11\xC2\xB0"
              "31'0.00\"");
    EXPECT_EQ(a.maxDegrees(), 180);
    EXPECT_STREQ(a.axisLetters(), "EW");
    a.setAll(GeoAngle::Latitude, 47 * 600000 + 599999, 1);
    EXPECT_EQ(a.formatStored(),
              "N47\xC2\xB0"
              "59.9999'");
    a.setUnits(-48 * 600000);
    EXPECT_EQ(a.formatStored(),
              "S48\xC2\xB0"
              "0.0000'");

    // The degrees read back from the printed parts give the same units.
    for (int32_t units : {kLat, -kLat, kLon, 1, -599999, 54000000}) {
        a.setAll(GeoAngle::Latitude, units, 1);
        double degrees = GeoAngle::fromParts(a.degreesPart(), a.minutesPart(), 0);
        GeoAngle b;
        b.setDegrees(units < 0 ? -degrees : degrees);
        EXPECT_EQ(b.units(), units);
        a.setFormat(2);
        degrees = GeoAngle::fromParts(a.degreesPart(), a.minutesPart(), a.secondsPart());
        b.setDegrees(units < 0 ? -degrees : degrees);
        EXPECT_EQ(b.units(), units);
    }
    a.clear();
    EXPECT_EQ(a.units(), 0);
    EXPECT_EQ(a.maxDegrees(), 90);
    EXPECT_EQ(a.letterAt(9), '\0');
}

TEST(GeoAngle, FormatCoordinates) {
    EXPECT_EQ(formatCoordinates(kLon, kLat, "DMM"),
              "N48\xC2\xB0"
              "7.0380', E11\xC2\xB0"
              "31.0000'");
    EXPECT_EQ(formatCoordinates(kLon, kLat, ""), "N48.117300\xC2\xB0, E11.516667\xC2\xB0");
    EXPECT_EQ(formatCoordinates(-kLon, -kLat, "DMS"),
              "S48\xC2\xB0"
              "7'2.28\", W11\xC2\xB0"
              "31'0.00\"");
    EXPECT_EQ(formatCoordinates(kLon, kLat, "dmm"), formatCoordinates(kLon, kLat, "DDD"));
    EXPECT_EQ(formatCoordinates(kLon, kLat, "DMM", "at ", "."),
              "at N48\xC2\xB0"
              "7.0380', E11\xC2\xB0"
              "31.0000'.");
    // At most 49 bytes, never half a degree sign.
    std::string cut = formatCoordinates(kLon, kLat, "", "Position near the old bridge: ");
    EXPECT_EQ(cut, "Position near the old bridge: N48.117300\xC2\xB0, E11.5");
    cut = formatCoordinates(kLon, kLat, "", "Position near the old bridge: xxxxxxxx");
    EXPECT_EQ(cut, "Position near the old bridge: xxxxxxxxN48.117300");
    cut = formatCoordinates(kLon, kLat, "", "Position near the old bridge: xxxxxxxxx");
    EXPECT_EQ(cut, "Position near the old bridge: xxxxxxxxxN48.117300");
}

}  // namespace
}  // namespace korvel

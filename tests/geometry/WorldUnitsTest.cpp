#include "geometry/WorldUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace korvel {
namespace {

TEST(WorldUnits, DegreeConversions) {
    EXPECT_FLOAT_EQ(unitsToDegrees(600000), 1.0f);
    EXPECT_FLOAT_EQ(unitsToDegrees(-900000), -1.5f);
    EXPECT_EQ(degreesToUnits(-1.5f), -900000);
    EXPECT_EQ(degreesToUnits(47.25f), 28350000);
    // Half a unit and more rounds away from zero.
    EXPECT_EQ(degreesToUnitsD(0.00000075), 0);
    EXPECT_EQ(degreesToUnitsD(0.00000085), 1);
    EXPECT_EQ(degreesToUnitsD(-0.00000085), -1);
    EXPECT_EQ(degreesToUnitsD(9.5210457), 5712627);
    // No position: never a wrapped number.
    EXPECT_EQ(degreesToUnitsD(1e9), kUnsetCoordinate);
    EXPECT_EQ(degreesToUnitsD(NAN), kUnsetCoordinate);
    EXPECT_EQ(degreesToUnits(INFINITY), kUnsetCoordinate);
}

TEST(WorldUnits, DefaultRecordsAreUnset) {
    EXPECT_TRUE(MapPoint{}.isUnset());
    EXPECT_FALSE((MapPoint{0, 0}.isUnset()));
    EXPECT_TRUE(MapRect{}.isUnset());
    EXPECT_FALSE((MapRect{0, 0, 1, 1}.isUnset()));
}

TEST(WorldUnits, DistancesAgainstKnownValues) {
    const double degreeKm = kEarthRadiusKm * std::numbers::pi / 180.0;
    EXPECT_EQ(geoDistance(123456, 2345678, 123456, 2345678), 0.0f);
    EXPECT_NEAR(geoDistance(0, 0, 0, 600000), degreeKm, 1e-3);
    EXPECT_NEAR(geoDistance(0, 0, 90 * 600000, 0), degreeKm * 90, 1e-2);
    // Nashville (36.12 N, 86.67 W) to Los Angeles (33.94 N, 118.40 W): the
    // haversine textbook example, 2887.2600 km on a sphere of 6372.8 km.
    const double expected = 2887.2599506071106 * kEarthRadiusKm / 6372.8;
    int32_t bnaX = degreesToUnitsD(-86.67), bnaY = degreesToUnitsD(36.12);
    int32_t laxX = degreesToUnitsD(-118.40), laxY = degreesToUnitsD(33.94);
    EXPECT_NEAR(geoDistance(bnaX, bnaY, laxX, laxY), expected, 0.01);
    // The table form agrees to its resolution.
    EXPECT_NEAR(geoDistanceFast(bnaX, bnaY, laxX, laxY), expected, expected * 2e-3);
    EXPECT_NEAR(geoDistanceFast(0, 0, 0, 600000), degreeKm, degreeKm * 2e-3);
    // Half differences are looked up in 1/512-degree steps, so short distances
    // come out in steps of about 0.22 km.
    EXPECT_NEAR(geoDistanceFast(5712627, 28500000, 5712627 + 3000, 28500000 + 2000),
                geoDistance(5712627, 28500000, 5712627 + 3000, 28500000 + 2000), 0.22);
    // Antipodes give half the circumference, not NaN.
    EXPECT_NEAR(geoDistance(0, 0, 180 * 600000, 0), degreeKm * 180, 0.1);
    EXPECT_FALSE(std::isnan(geoDistanceFast(0, 0, 180 * 600000, 0)));
}

TEST(WorldUnits, Bearings) {
    EXPECT_EQ(geoBearing(0, 0, 0, 600000), 0);
    EXPECT_EQ(geoBearing(0, 0, 600000, 0), 90);
    EXPECT_EQ(geoBearing(0, 0, 0, -600000), 180);
    EXPECT_EQ(geoBearing(0, 0, -600000, 0), 270);
    EXPECT_EQ(geoBearing(0, 0, 600000, 600000), 45);
    // Nearly due north slightly west: -0.7 degree is 359, -0.3 degree is 0.
    EXPECT_EQ(geoBearing(0, 0, -7330, 600000), 359);
    EXPECT_EQ(geoBearing(0, 0, -3142, 600000), 0);
    // The worked example of the aviation formulary: the initial true course
    // from LAX (33 57 N, 118 24 W) to JFK (40 38 N, 73 47 W) is 065.89 degrees.
    EXPECT_EQ(geoBearing(-(118 * 600000 + 24 * 10000), 33 * 600000 + 57 * 10000, -(73 * 600000 + 47 * 10000),
                         40 * 600000 + 38 * 10000),
              66);
    EXPECT_EQ(geoBearing(-(73 * 600000 + 47 * 10000), 40 * 600000 + 38 * 10000, -(118 * 600000 + 24 * 10000),
                         33 * 600000 + 57 * 10000),
              274);
}

TEST(WorldUnits, FastSqrtAndVectorLength) {
    EXPECT_EQ(fastSqrt(0.0f), 0.0f);
    for (float v : {1e-6f, 0.25f, 2.0f, 1e4f, 3.3e9f}) {
        EXPECT_NEAR(fastSqrt(v), std::sqrt(v), std::sqrt(v) * 0.002) << v;
    }
    EXPECT_NEAR(vectorLength(MapPoint{3000, -4000}), 5000.0f, 10.0f);
}

TEST(WorldUnits, FastAsin) {
    EXPECT_EQ(fastAsin(0.0f), 0.0f);
    EXPECT_NEAR(fastAsin(0.5f), std::asin(0.5), 1e-4);
    EXPECT_NEAR(fastAsin(0.9f), std::asin(0.9), 1e-4);
    EXPECT_NEAR(fastAsin(0.95f), std::asin(0.95), 1e-6);
}

TEST(WorldUnits, LatitudeCosFactor) {
    EXPECT_EQ(latitudeCosFactor(0), 1024);
    EXPECT_EQ(latitudeCosFactor(500 << 15), 910);
    EXPECT_EQ(latitudeCosFactor(-(1000 << 15)), 593);
    EXPECT_EQ(latitudeCosFactor(90 * 600000), 1);  // table says 0: never 0
    EXPECT_EQ(latitudeCosFactor(-90 * 600000), 1);
    EXPECT_EQ(latitudeCosFactor(INT32_MIN), 1);  // out of range stays inside the table
}

TEST(WorldUnits, FineSineTable) {
    EXPECT_EQ(fixedSin(0), 0);
    EXPECT_EQ(fixedCos(0), 1 << 30);
    EXPECT_EQ(fixedSin(46080), 1 << 30);
    EXPECT_EQ(fixedSin(138240), -(1 << 30));
    EXPECT_EQ(fixedCos(92160), -(1 << 30));
    EXPECT_EQ(fixedCos(184320), 1 << 30);
    EXPECT_EQ(fixedSin(184321), 0);
    EXPECT_EQ(fixedCos(-1), 0);
    EXPECT_NEAR(fixedSin(30 * 512), 1 << 29, 1);
    EXPECT_NEAR(fixedSin(210 * 512), -(1 << 29), 1);
}

// The tables are computed while compiling, without the library; every entry
// must still be what the library gives.
TEST(WorldUnits, CompiledTablesAgreeWithTheLibrary) {
    const double radiansPerStep = std::numbers::pi / 180 / kFineStepsPerDegree;
    for (int32_t step = 0; step <= kFineFullTurn / 4; ++step) {
        ASSERT_EQ(fixedSin(step), static_cast<int32_t>(std::sin(step * radiansPerStep) * 1073741824.0)) << step;
    }
    for (int32_t index = 0; index < 1649; ++index) {
        const double degrees = index * 32768.0 / kUnitsPerDegree;
        const int32_t expected = static_cast<int32_t>(std::lround(std::cos(degrees * std::numbers::pi / 180) * 1024));
        ASSERT_EQ(latitudeCosFactor(index << 15), std::max(expected, 1)) << index;
    }
    for (int i = 0; i <= 9000; ++i) {
        const float x = i * 0.0001f;
        ASSERT_NEAR(fastAsin(x), std::asin(x), 1.2e-4) << x;  // half a table step at the steepest
    }
}

TEST(WorldUnits, HeadingVector) {
    MapPoint east = headingVector(90, 0);
    EXPECT_NEAR(east.x, 4096, 1);
    EXPECT_NEAR(east.y, 0, 1);
    MapPoint north = headingVector(0, kUnsetCoordinate);
    EXPECT_EQ(north, (MapPoint{0, 4096}));
    MapPoint sixty = headingVector(90, 60 * 600000);
    EXPECT_NEAR(sixty.x, 2048, 12);
    MapPoint southWest = headingVector(225, kUnsetCoordinate);
    EXPECT_NEAR(southWest.x, -2896, 1);
    EXPECT_NEAR(southWest.y, -2896, 1);
    EXPECT_EQ(headingVector(361, 0), (MapPoint{0, 0}));
}

TEST(WorldUnits, NmeaAngles) {
    const int32_t base = 48 * 600000 + 7 * 10000 + 380;
    struct Case {
        const char* text;
        int32_t value;
        int count;
    } cases[] = {
        {"4807.038,N", base, 10},
        {"4807.038,n,", base, 10},
        {"01131.000,E", 11 * 600000 + 31 * 10000, 11},
        {"4807.038,S", -base, 10},
        {"4807.038,w", -base, 10},
        {"4807.03845,N", base + 5, 12},
        {"4807.038449,N", base + 5, 13},
        {"4807.038439,N", base + 4, 13},
        {"4807.03844,N", base + 4, 12},
        {"4807.,N", 48 * 600000 + 7 * 10000, 7},
        {"07.5,N", 7 * 10000 + 5000, 6},
        {"4860.0,N", 48 * 600000 + 60 * 10000, 8},
        {"18000.0,E", 180 * 600000, 9},
        // Failures: value unset, count just past the offending character.
        {"4861.0,N", kUnsetCoordinate, 3},
        {"7.5,N", kUnsetCoordinate, 2},
        {"4807,N", kUnsetCoordinate, 5},
        {"4807.038,X", kUnsetCoordinate, 10},
        {"4807.038,", kUnsetCoordinate, 10},
        {"4807.0a8,N", kUnsetCoordinate, 7},
        {"4807.038", kUnsetCoordinate, 9},
        {"", kUnsetCoordinate, 1},
        {"48x7.0,N", kUnsetCoordinate, 3},
        {"18100.0,E", kUnsetCoordinate, 3},
        {"99999999999999999999.0,N", kUnsetCoordinate, 3},
    };
    for (const Case& c : cases) {
        int count = -1;
        EXPECT_EQ(parseNmeaAngle(c.text, count), c.value) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
    // The end of the field view is the end of the text.
    int count = -1;
    EXPECT_EQ(parseNmeaAngle(std::string_view("4807.038,N", 8), count), kUnsetCoordinate);
    EXPECT_EQ(count, 9);
}

}  // namespace
}  // namespace korvel

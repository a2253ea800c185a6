#include "geometry/SunTimes.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Reference rise and set times in hours UT of the given date, sun's upper
// limb at the -34' refraction horizon, no pressure correction (the U.S. Naval
// Observatory convention). Computed with PyEphem 4.1.4 (libastro, VSOP87);
// the Greenwich solstice values agree with the published London times of
// 04:43 and 21:21 BST.
struct AlmanacCase {
    const char* place;
    float latitude, longitude;
    int year, month, day;
    double sunrise, sunset;
};

const AlmanacCase kAlmanac[] = {
    {"Greenwich", 51.4779f, -0.0015f, 2021, 6, 21, 3.7139, 20.3479},
    {"Greenwich", 51.4779f, -0.0015f, 2021, 12, 21, 8.0526, 15.8860},
    {"Vaduz", 47.1410f, 9.5210f, 2026, 12, 13, 6.9960, 15.5375},
    {"Vaduz", 47.1410f, 9.5210f, 2026, 3, 20, 5.4201, 17.5729},
    {"Sydney", -33.8688f, 151.2093f, 2026, 1, 1, -5.2085, 9.1568},
    {"Sydney", -33.8688f, 151.2093f, 2026, 7, 1, -2.9823, 6.9497},
    {"Reykjavik", 64.1466f, -21.9426f, 2026, 12, 21, 11.3713, 15.4908},
    {"Quito", -0.1807f, -78.4678f, 2026, 9, 23, 11.0489, 23.1567},
    {"Honolulu", 21.3069f, -157.8583f, 2025, 8, 15, 16.1691, 29.0193},
    {"Cape Town", -33.9249f, 18.4241f, 2025, 2, 10, 4.2807, 17.7267},
};

TEST(SunTimes, AgreesWithAlmanacWithinOneMinute) {
    const double oneMinute = 1.0 / 60.0;
    for (const AlmanacCase& c : kAlmanac) {
        float sunrise = 0, sunset = 0;
        EXPECT_EQ(computeSunTimes(c.year, c.month, c.day, c.longitude, c.latitude, sunrise, sunset), 0) << c.place;
        EXPECT_NEAR(sunrise, c.sunrise, oneMinute) << c.place << " " << c.month;
        EXPECT_NEAR(sunset, c.sunset, oneMinute) << c.place << " " << c.month;
    }
}

TEST(SunTimes, EquatorAtTheEquinox) {
    float rise = 0, set = 0;
    ASSERT_EQ(computeSunTimes(2026, 3, 20, 0.0f, 0.0f, rise, set), 0);
    EXPECT_GT(rise, 6.0f);
    EXPECT_LT(rise, 6.25f);
    EXPECT_GT(set, 18.0f);
    EXPECT_LT(set, 18.25f);
    // 15 degrees east: both about one hour earlier.
    float riseEast = 0, setEast = 0;
    ASSERT_EQ(computeSunTimes(2026, 3, 20, 15.0f, 0.0f, riseEast, setEast), 0);
    EXPECT_NEAR(rise - riseEast, 1.0, 0.01);
    EXPECT_NEAR(set - setEast, 1.0, 0.01);
    // Symmetric about the transit.
    EXPECT_NEAR((rise + set) / 2 - (riseEast + setEast) / 2, 1.0, 0.01);
}

TEST(SunTimes, PolarDayAndNight) {
    float rise = 0, set = 0;
    EXPECT_EQ(computeSunTimes(2026, 6, 21, 0.0f, 80.0f, rise, set), 1);
    EXPECT_NEAR(set - rise, 24.0f, 1e-4);
    float transit = (rise + set) / 2;
    EXPECT_NEAR(transit, 12.0f, 0.05f);
    EXPECT_EQ(computeSunTimes(2026, 12, 21, 0.0f, 80.0f, rise, set), -1);
    EXPECT_EQ(rise, set);
    EXPECT_NEAR(rise, 12.0f, 0.05f);
}

TEST(SunTimes, DayNumber) {
    EXPECT_EQ(sunDayNumber(2000, 1, 1), 1);
    EXPECT_EQ(sunDayNumber(1990, 4, 19), -3543);
    EXPECT_EQ(sunDayNumber(2026, 12, 13) - sunDayNumber(2025, 12, 13), 365);
}

}  // namespace
}  // namespace korvel

/*
 * Turns signed angles into coordinate text and back. A degree is 600000 units and a minute 10000;
 * the sign and the axis together choose the letter N, S, E or W. Format 0 prints decimal degrees,
 * 1 degrees and minutes, 2 degrees, minutes and seconds. Most tests run a table of cases through
 * one GeoAngle each, and the last covers formatCoordinates, which joins both axes under a named
 * format and a length limit.
 */
#include "geometry/GeoAngle.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

const int32_t kLat = 48 * 600000 + 70380;   // N48 7.038'
const int32_t kLon = 11 * 600000 + 310000;  // E11 31'

// The degree sign in UTF-8, as a literal so that it joins the texts around it.
#define DEG "\xC2\xB0"

TEST(GeoAngle, ThreeFormats) {
    // Four decimals of a minute show exactly one unit, so 599999 units past 47 degrees print as
    // 59.9999' and never carry over to 60.
    const struct {
        int32_t axis, units, format;
        const char* text;
    } cases[] = {
        {GeoAngle::Latitude, kLat, 0, "N48.117300" DEG},
        {GeoAngle::Latitude, kLat, 1, "N48" DEG "7.0380'"},
        {GeoAngle::Latitude, kLat, 2, "N48" DEG "7'2.28\""},
        {GeoAngle::Latitude, kLat, 3, "N"},  // unknown format: the letter alone
        {GeoAngle::Latitude, -kLat, 1, "S48" DEG "7.0380'"},
        {GeoAngle::Longitude, -kLon, 2, "W11" DEG "31'0.00\""},
        {GeoAngle::Latitude, 47 * 600000 + 599999, 1, "N47" DEG "59.9999'"},  // just below a whole degree
        {GeoAngle::Latitude, -48 * 600000, 1, "S48" DEG "0.0000'"},
    };
    for (const auto& c : cases) {
        GeoAngle a;
        a.setAll(c.axis, c.units, c.format);
        EXPECT_EQ(a.formatWithSymbols(c.format), c.text) << c.units << " in format " << c.format;
        // Uses the format kept by setAll, which must give the same text as passing it explicitly.
        EXPECT_EQ(a.formatStored(), c.text) << c.units << " in format " << c.format;
    }

    // Zero counts as north or east; a single unit below zero changes the letter.
    const struct {
        int32_t axis, units;
        char letter;
    } hemispheres[] = {
        {GeoAngle::Latitude, kLat, 'N'}, {GeoAngle::Latitude, -kLat, 'S'}, {GeoAngle::Latitude, 0, 'N'},
        {GeoAngle::Longitude, 0, 'E'},   {GeoAngle::Longitude, -1, 'W'},
    };
    for (const auto& h : hemispheres) {
        GeoAngle a;
        a.setAxisAndUnits(h.axis, h.units);
        EXPECT_EQ(a.hemisphereLetter(), h.letter) << h.axis << " " << h.units;
    }
}

TEST(GeoAngle, StarredPlainAndPatterns) {
    // The starred form puts * for the degree sign, while the plain form puts o and drops the
    // letter, so it does not show the hemisphere.
    const struct {
        int32_t format;
        const char *starred, *plain, *pattern;
    } cases[] = {
        {1, "N48*7.0380'", "48o7.0380'", "DDD" DEG "MM.mmmm'"},
        {2, "N48*7'2.28\"", "48o7'2.28\"", "DDD" DEG "MM'SS.ss\""},
        {0, "N48.117300*", "48.117300o", "DDD.dddddd" DEG},
        // An unknown format: the letter alone, plain as whole decimal degrees.
        {7, "N", "48.000000o", "DDD.dddddd" DEG},
    };
    for (const auto& c : cases) {
        GeoAngle a;
        a.setAll(GeoAngle::Latitude, kLat, c.format);
        EXPECT_EQ(a.formatStarred(), c.starred) << c.format;
        EXPECT_EQ(a.formatPlain(), c.plain) << c.format;
        EXPECT_EQ(a.formatPattern(), c.pattern) << c.format;
    }
}

TEST(GeoAngle, PartsAndRoundTrips) {
    GeoAngle a;
    a.setAll(GeoAngle::Longitude, -kLon, 2);
    // The parts of a western longitude are positive, as the sign lives in the letter alone.
    EXPECT_EQ(a.degreesPart(), 11.0);
    EXPECT_EQ(a.minutesPart(), 31.0);
    EXPECT_NEAR(a.secondsPart(), 0.0, 1e-6);
    EXPECT_EQ(a.maxDegrees(), 180);
    EXPECT_STREQ(a.axisLetters(), "EW");

    // The degrees read back from the printed parts give the same units.
    for (int32_t units : {kLat, -kLat, kLon, 1, -599999, 54000000}) {
        a.setAll(GeoAngle::Latitude, units, 1);
        // In format 1 the minutes carry the fraction, so no seconds are passed. In format 2 the
        // minutes are whole and the seconds hold the rest.
        double degrees = GeoAngle::fromParts(a.degreesPart(), a.minutesPart(), 0);
        GeoAngle b;
        // The parts have lost the sign, so it is put back before converting.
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
    // Decimal degrees are also the fallback for an empty or unmatched format name. In the cut
    // cases the prefix is 30 bytes: number, degree sign and separator reach 44, leaving 5 for
    // "E11.5". With eight more letters the number ends at byte 48, and the two-byte degree sign
    // would reach 50, so it is left out whole. With nine, the text is exactly full at 49.
    const char* decimal = "N48.117300" DEG ", E11.516667" DEG;
    const struct {
        int32_t x, y;
        const char* coordFormat;
        const char *prefix, *suffix;
        const char* text;
    } cases[] = {
        {kLon, kLat, "DMM", nullptr, nullptr, "N48" DEG "7.0380', E11" DEG "31.0000'"},
        {kLon, kLat, "", nullptr, nullptr, decimal},
        {-kLon, -kLat, "DMS", nullptr, nullptr, "S48" DEG "7'2.28\", W11" DEG "31'0.00\""},
        {kLon, kLat, "dmm", nullptr, nullptr, decimal},  // names are matched exactly
        {kLon, kLat, "DDD", nullptr, nullptr, decimal},
        {kLon, kLat, "DMM", "at ", ".", "at N48" DEG "7.0380', E11" DEG "31.0000'."},
        // At most 49 bytes, never half a degree sign.
        {kLon, kLat, "", "Position near the old bridge: ", nullptr,
         "Position near the old bridge: N48.117300" DEG ", E11.5"},
        {kLon, kLat, "", "Position near the old bridge: xxxxxxxx", nullptr,
         "Position near the old bridge: xxxxxxxxN48.117300"},
        {kLon, kLat, "", "Position near the old bridge: xxxxxxxxx", nullptr,
         "Position near the old bridge: xxxxxxxxxN48.117300"},
    };
    for (const auto& c : cases) {
        // Longitude is passed first as x, but latitude is printed first.
        EXPECT_EQ(formatCoordinates(c.x, c.y, c.coordFormat, c.prefix, c.suffix), c.text)
            << "\"" << c.coordFormat << "\" " << (c.prefix ? c.prefix : "");
    }
}

#undef DEG

}  // namespace
}  // namespace korvel

#include "geometry/MapOrientation.h"
#include "geometry/UtmProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

namespace korvel {
namespace {

// Expected grid positions from PROJ 9.1.1:
//   cs2cs -f %.4f +proj=longlat +datum=WGS84 +to +proj=utm +zone=Z [+south] +datum=WGS84
struct GridCase {
    double longitude, latitude;
    int32_t zoneCode;
    double easting, northing;
};

const GridCase kGridCases[] = {
    {9.5210, 47.1410, 132, 539504.9618, 5220964.7857},
    {-78.5, -0.22, 217, 778274.2766, 9975660.0665},
    {151.2093, -33.8688, 256, 334368.6336, 6250948.3454},
    {-21.94, 64.15, 127, 454270.4648, 7114066.8462},
    {18.42, -33.92, 234, 261488.8264, 6243716.3330},
    {139.69, 35.69, 154, 381469.1417, 3950356.4179},
    {-149.9, 61.2, 106, 344173.8641, 6788521.4182},
    {-68.3, -54.8, 219, 545000.0534, 3927239.3813},
    {-179.5, 10.0, 101, 225928.9466, 1106451.2783},
    {179.9, -16.0, 260, 810388.7208, 8228898.1309},
    {3.0, 0.0, 131, 500000.0000, 0.0000},
    {3.0, -0.000001, 231, 500000.0000, 9999999.8895},
    {17.9, 80.0, 133, 556196.0568, 8882986.6962},
    {-0.5, 51.48, 130, 673595.4787, 5706168.8643},
    {-1.0, -12.5, 231, 65060.1799, 8614866.3591},  // 4 degrees west of its meridian
};

TEST(UtmProjection, MatchesReferenceAcrossZonesAndHemispheres) {
    UtmProjection utm;
    for (const GridCase& c : kGridCases) {
        ASSERT_EQ(utm.selectZone(c.zoneCode), c.zoneCode);
        double easting = 0, northing = 0;
        utm.degreesToGrid(c.longitude, c.latitude, easting, northing);
        EXPECT_NEAR(easting, c.easting, 0.01) << c.longitude << " " << c.latitude;
        EXPECT_NEAR(northing, c.northing, 0.01) << c.longitude << " " << c.latitude;
    }
}

TEST(UtmProjection, ZonesAndCentralMeridians) {
    UtmProjection utm;
    EXPECT_EQ(utm.zoneCode(), UtmProjection::kNoZone);
    double e = 0, n = 0;
    utm.degreesToGrid(3.0, 0.0, e, n);  // no zone chosen yet
    EXPECT_EQ(e, UtmProjection::kErrorMarker);

    const struct {
        int32_t code;
        double meridianDegrees, falseNorthing;
    } zones[] = {{131, 3.0, 0.0}, {101, -177.0, 0.0}, {260, 177.0, 10000000.0}};
    for (const auto& z : zones) {
        EXPECT_EQ(utm.selectZone(z.code), z.code);
        EXPECT_NEAR(utm.centralMeridian() * 180.0 / M_PI, z.meridianDegrees, 1e-12) << z.code;
        EXPECT_EQ(utm.falseNorthing(), z.falseNorthing) << z.code;
    }
    // Invalid codes change nothing.
    for (int32_t code : {0, 161, 200, 261}) {
        EXPECT_EQ(utm.selectZone(code), 260) << code;
    }
    EXPECT_EQ(utm.selectZone(160), 160);
}

// A position's zone: six-degree bands from 180 degrees west, the equator
// north, the antimeridian's east side in the last zone.
TEST(UtmProjection, ZoneCodeOfAPosition) {
    const struct {
        double longitude, latitude;
        int32_t code;
    } cases[] = {{9.5215, 47.141, 132}, {-180.0, 10.0, 101}, {180.0, 10.0, 160}, {-0.001, 0.0, 130},
                 {0.0, -0.001, 231},    {-68.3, -54.8, 219}, {5.999, 51.0, 131}, {6.0, 51.0, 132}};
    for (const auto& c : cases) {
        EXPECT_EQ(UtmProjection::zoneCodeAt(c.longitude, c.latitude), c.code) << c.longitude << " " << c.latitude;
    }
}

TEST(UtmProjection, RangeAndFolding) {
    UtmProjection utm;
    utm.selectZone(131);
    double e = 0, n = 0;
    utm.degreesToGrid(3.0, 90.0, e, n);
    EXPECT_NEAR(e, 500000.0, 1e-6);
    EXPECT_NEAR(n, 9997964.943, 0.01);  // 0.9996 x the quarter meridian of WGS 84

    const struct {
        const char* name;
        double longitude, latitude;
    } unprojectable[] = {
        {"beyond the pole", 3.0, (M_PI / 2 + 1e-11) * 180.0 / M_PI},
        {"latitude not a number", 3.0, NAN},
        {"more than 10 radians east", 600.0, 0.0},
    };
    for (const auto& c : unprojectable) {
        utm.degreesToGrid(c.longitude, c.latitude, e, n);
        EXPECT_EQ(e, UtmProjection::kErrorMarker) << c.name;
        EXPECT_EQ(n, UtmProjection::kErrorMarker) << c.name;
    }

    // 363 degrees east lies on the same meridian as 3 degrees east.
    utm.degreesToGrid(363.0, 45.0, e, n);
    double e2 = 0, n2 = 0;
    utm.degreesToGrid(3.0, 45.0, e2, n2);
    EXPECT_NEAR(e, e2, 1e-6);
    EXPECT_NEAR(n, n2, 1e-6);
}

// The heading given and the orientation it must leave.
struct HeadingStep {
    int32_t heading;
    char letter;
    int32_t mode, rotation, sectorLow, sectorHigh;
};

// Feeds the headings in turn to a fresh orientation, checking each step.
MapOrientation followHeadings(int32_t baseAngle, std::span<const HeadingStep> steps) {
    MapOrientation o;
    o.baseAngle = baseAngle;
    for (const HeadingStep& s : steps) {
        o.updateFromHeading(s.heading);
        SCOPED_TRACE(testing::Message() << "heading " << s.heading << " with base angle " << baseAngle);
        EXPECT_EQ(o.letter, s.letter);
        EXPECT_EQ(o.mode, s.mode);
        EXPECT_EQ(o.rotation, s.rotation);
        EXPECT_EQ(o.sectorLow, s.sectorLow);
        EXPECT_EQ(o.sectorHigh, s.sectorHigh);
    }
    return o;
}

TEST(MapOrientation, HysteresisSequence) {
    const HeadingStep steps[] = {
        {45, 'N', 0, 0, 310, 50},     {50, 'N', 0, 0, 310, 50},   // held up to the widened bound
        {51, 'E', 1, 90, 40, 140},    {41, 'E', 1, 90, 40, 140},  // back inside the east sector: held
        {140, 'E', 1, 90, 40, 140},   {141, 'S', 2, 180, 130, 230},
        {270, 'W', 3, 270, 220, 320}, {39, 'N', 0, 0, 310, 50},
    };
    followHeadings(0, steps);
    // A fresh orientation holds no sector: 46 is already east. Leaving the
    // east sector at 39 goes back to north.
    const HeadingStep fresh[] = {{46, 'E', 1, 90, 40, 140}};
    followHeadings(0, fresh);
    const HeadingStep back[] = {{90, 'E', 1, 90, 40, 140}, {39, 'N', 0, 0, 310, 50}};
    followHeadings(0, back);
}

TEST(MapOrientation, BaseAngleAndModes) {
    const HeadingStep steps[] = {
        {20, 'E', 1, 60, 40, 140},    // 50: east
        {-40, 'N', 0, 330, 310, 50},  // -10: north
    };
    MapOrientation o = followHeadings(30, steps);

    const struct {
        int32_t mode;
        int32_t rotation;
        char letter;
    } modes[] = {{2, 150, 'S'}, {4, 0, 'N'}, {5, 330, 'O'}, {6, 330, 'O'}};  // unknown 6 keeps the rest
    for (const auto& m : modes) {
        EXPECT_EQ(o.setMode(m.mode), m.rotation) << m.mode;
        EXPECT_EQ(o.rotation, m.rotation) << m.mode;
        EXPECT_EQ(o.letter, m.letter) << m.mode;
        EXPECT_EQ(o.mode, m.mode);
        EXPECT_EQ(o.sectorLow, 0) << m.mode;
        EXPECT_EQ(o.sectorHigh, 0) << m.mode;
    }
}

}  // namespace
}  // namespace korvel

#include "geometry/MapOrientation.h"
#include "geometry/UtmProjection.h"

#include <gtest/gtest.h>

#include <cmath>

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

    struct {
        int32_t code;
        double meridianDegrees;
    } zones[] = {{131, 3.0}, {101, -177.0}, {260, 177.0}};
    for (auto z : zones) {
        utm.selectZone(z.code);
        EXPECT_NEAR(utm.centralMeridian() * 180.0 / M_PI, z.meridianDegrees, 1e-12) << z.code;
    }
    EXPECT_EQ(utm.falseNorthing(), 10000000.0);
    // Invalid codes change nothing.
    EXPECT_EQ(utm.selectZone(0), 260);
    EXPECT_EQ(utm.selectZone(161), 260);
    EXPECT_EQ(utm.selectZone(200), 260);
    EXPECT_EQ(utm.selectZone(261), 260);
    EXPECT_EQ(utm.selectZone(160), 160);
}

TEST(UtmProjection, RangeAndFolding) {
    UtmProjection utm;
    utm.selectZone(131);
    double e = 0, n = 0;
    utm.degreesToGrid(3.0, 90.0, e, n);
    EXPECT_NEAR(e, 500000.0, 1e-6);
    EXPECT_NEAR(n, 9997964.943, 0.01);  // 0.9996 x the quarter meridian of WGS 84
    double beyond = (M_PI / 2 + 1e-11) * 180.0 / M_PI;
    utm.degreesToGrid(3.0, beyond, e, n);
    EXPECT_EQ(e, UtmProjection::kErrorMarker);
    EXPECT_EQ(n, UtmProjection::kErrorMarker);
    utm.degreesToGrid(3.0, NAN, e, n);
    EXPECT_EQ(e, UtmProjection::kErrorMarker);
    utm.degreesToGrid(600.0, 0.0, e, n);  // more than 10 radians
    EXPECT_EQ(e, UtmProjection::kErrorMarker);

    // 363 degrees east lies on the same meridian as 3 degrees east.
    utm.degreesToGrid(363.0, 45.0, e, n);
    double e2 = 0, n2 = 0;
    utm.degreesToGrid(3.0, 45.0, e2, n2);
    EXPECT_NEAR(e, e2, 1e-6);
    EXPECT_NEAR(n, n2, 1e-6);
}

TEST(MapOrientation, HysteresisSequence) {
    MapOrientation o;
    o.updateFromHeading(45);
    EXPECT_EQ(o.letter, 'N');
    EXPECT_EQ(o.sectorLow, 310);
    EXPECT_EQ(o.sectorHigh, 50);
    o.updateFromHeading(50);
    EXPECT_EQ(o.letter, 'N');
    o.updateFromHeading(51);
    EXPECT_EQ(o.letter, 'E');
    EXPECT_EQ(o.mode, 1);
    EXPECT_EQ(o.rotation, 90);
    EXPECT_EQ(o.sectorLow, 40);
    EXPECT_EQ(o.sectorHigh, 140);
    o.updateFromHeading(41);
    EXPECT_EQ(o.letter, 'E');
    o.updateFromHeading(140);
    EXPECT_EQ(o.letter, 'E');
    o.updateFromHeading(141);
    EXPECT_EQ(o.letter, 'S');
    EXPECT_EQ(o.rotation, 180);
    o.updateFromHeading(270);
    EXPECT_EQ(o.letter, 'W');
    EXPECT_EQ(o.mode, 3);
    o.updateFromHeading(39);
    EXPECT_EQ(o.letter, 'N');
    EXPECT_EQ(o.rotation, 0);

    MapOrientation fresh;
    fresh.updateFromHeading(46);
    EXPECT_EQ(fresh.letter, 'E');
    MapOrientation back;
    back.updateFromHeading(90);
    back.updateFromHeading(39);
    EXPECT_EQ(back.letter, 'N');
}

TEST(MapOrientation, BaseAngleAndModes) {
    MapOrientation o;
    o.baseAngle = 30;
    o.updateFromHeading(20);  // 50: east
    EXPECT_EQ(o.letter, 'E');
    EXPECT_EQ(o.rotation, 60);
    o.updateFromHeading(-40);  // -10: north
    EXPECT_EQ(o.letter, 'N');
    EXPECT_EQ(o.rotation, 330);

    EXPECT_EQ(o.setMode(2), 150);
    EXPECT_EQ(o.letter, 'S');
    EXPECT_EQ(o.sectorLow, 0);
    EXPECT_EQ(o.sectorHigh, 0);
    EXPECT_EQ(o.setMode(4), 0);
    EXPECT_EQ(o.letter, 'N');
    EXPECT_EQ(o.setMode(5), 330);
    EXPECT_EQ(o.letter, 'O');
    EXPECT_EQ(o.setMode(6), 330);
    EXPECT_EQ(o.letter, 'O');
    EXPECT_EQ(o.mode, 6);
}

}  // namespace
}  // namespace korvel

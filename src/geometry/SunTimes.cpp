/*
 * Finds sunrise and sunset in hours of Universal Time from closed formulas that work in degrees.
 * computeSunTimes takes the day number at local noon, gets the sun's equatorial position through
 * sunRaDec and sunPosition, and compares it with sidereal time to find the transit. Half the arc
 * above the horizon is then laid on either side of it.
 */
#include "geometry/SunTimes.h"

#include <cmath>

namespace korvel {

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 1.0 / kRadiansToDegrees;

double sind(double x) {
    return std::sin(x * kDegreesToRadians);
}
double cosd(double x) {
    return std::cos(x * kDegreesToRadians);
}
double atan2d(double y, double x) {
    return std::atan2(y, x) * kRadiansToDegrees;
}
double acosd(double x) {
    return std::acos(x) * kRadiansToDegrees;
}

// Angle into 0..360 and into -180..180.
double rev(double x) {
    // floor also folds negative angles upward: -30 gives -30 + 360 = 330.
    return x - 360.0 * std::floor(x / 360.0);
}
double revSigned(double x) {
    return x - 360.0 * std::floor(x / 360.0 + 0.5);
}

}  // namespace

int32_t sunDayNumber(int year, int month, int day) {
    // The integer divisions must truncate: 1 January 2000 gives 734000 - 3500 + 30 + 1 - 730530 =
    // 1.
    return 367 * year - (7 * (year + (month + 9) / 12)) / 4 + (275 * month) / 9 + day - 730530;
}

double siderealTimeAtGreenwich(double d) {
    return rev(818.9874 + 0.985647352 * d);
}

void sunPosition(double d, double& longitude, double& distance) {
    double M = rev(356.047 + 0.9856002585 * d);
    double w = 282.9404 + 4.70935e-5 * d;
    double e = 0.016709 - 1.151e-9 * d;
    // One correction step replaces an iterated solution of Kepler's equation, since e is small;
    // the factor converts e to degrees to match M.
    double E = M + e * kRadiansToDegrees * sind(M) * (1.0 + e * cosd(M));
    double x = cosd(E) - e;
    double y = sind(E) * std::sqrt(1.0 - e * e);
    distance = std::sqrt(x * x + y * y);
    double v = atan2d(y, x);
    longitude = v + w;
    // v lies in -180..180 and w is near 283, so one subtraction is enough.
    if (longitude >= 360.0) {
        longitude -= 360.0;
    }
}

void sunRaDec(double d, double& rightAscension, double& declination, double& distance) {
    double lambda = 0;
    sunPosition(d, lambda, distance);
    double x = distance * cosd(lambda);
    double y = distance * sind(lambda);
    double obliquity = 23.4393 - 3.563e-7 * d;
    // z needs the unscaled y, so it is taken before the next line shrinks y.
    double z = y * sind(obliquity);
    y *= cosd(obliquity);
    rightAscension = atan2d(y, x);
    declination = atan2d(z, std::sqrt(x * x + y * y));
}

int computeSunTimes(int year, int month, int day, float longitude, float latitude, float& sunrise, float& sunset) {
    double d = sunDayNumber(year, month, day) + 0.5 - longitude / 360.0;  // local noon
    double siderealTime = rev(siderealTimeAtGreenwich(d) + 180.0 + longitude);
    double rightAscension = 0, declination = 0, distance = 0;
    sunRaDec(d, rightAscension, declination, distance);
    double transit = 12.0 - revSigned(siderealTime - rightAscension) / 15.0;
    // Refraction and the sun's apparent radius put the upper limb on the horizon.
    double altitude = -35.0 / 60.0 - 0.2666 / distance;
    double cost = (sind(altitude) - sind(latitude) * sind(declination)) / (cosd(latitude) * cosd(declination));
    int result = 0;
    double halfArc = 0;
    // A cosine at or beyond 1 in size means no horizon crossing; testing it first keeps acosd
    // inside its domain.
    if (cost >= 1.0) {
        result = -1;
    } else if (cost <= -1.0) {
        result = 1;
        halfArc = 12.0;
    } else {
        halfArc = acosd(cost) / 15.0;
    }
    sunrise = static_cast<float>(transit - halfArc);
    sunset = static_cast<float>(transit + halfArc);
    return result;
}

}  // namespace korvel

// Sunrise and sunset at a position and date from a low-precision model of the
// sun's apparent motion; the day and night map templates switch by them.
#pragma once

#include <cstdint>

namespace korvel {

// Sunrise and sunset in hours of Universal Time for the sun's upper limb at
// the standard refraction horizon (-35'). Times may lie below 0 or at or above
// 24; the caller folds them into its day. Answers 0 when the sun rises and
// sets, +1 when it stays above the horizon all day (sunrise 12 h before and
// sunset 12 h after transit), -1 when it stays below (both at transit).
int computeSunTimes(int year, int month, int day, float longitude, float latitude, float& sunrise, float& sunset);

// Days since 2000 January 0.0 UT of a calendar date (exact for 1901 to 2099).
int32_t sunDayNumber(int year, int month, int day);
// Greenwich sidereal time in degrees at day number d.
double siderealTimeAtGreenwich(double d);
// The sun's ecliptic longitude in degrees and distance in astronomical units.
void sunPosition(double d, double& longitude, double& distance);
// The sun's right ascension and declination in degrees, and distance.
void sunRaDec(double d, double& rightAscension, double& declination, double& distance);

}  // namespace korvel

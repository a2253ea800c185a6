// NMEA 0183 sentences of a simulated receiver, as the drive recordings of
// the tools hold them: a position each second on 3 August 2013 (from
// 12:00:00 UTC unless a tool starts them at another time), with correct
// checksums.
#pragma once

#include <string>

namespace korvel::tools {

// "$BODY*XX\r\n" with the XOR checksum of the body.
std::string nmeaSentence(const std::string& body);

// "ddmm.mmmm,H" of an angle in degrees.
std::string nmeaAngle(double degrees, int degreeDigits, char positive, char negative);

// The first second of a drive, in seconds since midnight UTC.
inline constexpr int kDriveStartSecond = 12 * 3600;

// One second of a drive (`second` since midnight UTC, below a day): RMC
// and GGA, and with fixMode a GSA that reports
// the 3D fix (the receiver takes its fix quality from GSA) and the GSV
// pair with the satellites' signals (without them it trusts no fix).
std::string driveSentences(int second, double latitude, double longitude, double kmh, double course, bool fixMode);

}  // namespace korvel::tools

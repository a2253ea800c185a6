// NMEA 0183 sentences of a simulated receiver, as the drive recordings of
// the tools hold them: a position each second from 12:00:00 on 3 August
// 2013, with correct checksums.
#pragma once

#include <string>

namespace korvel::tools {

// "$BODY*XX\r\n" with the XOR checksum of the body.
std::string nmeaSentence(const std::string& body);

// "ddmm.mmmm,H" of an angle in degrees.
std::string nmeaAngle(double degrees, int degreeDigits, char positive, char negative);

// One second of a drive: RMC and GGA, and with fixMode a GSA that reports
// the 3D fix (the receiver takes its fix quality from GSA) and the GSV
// pair with the satellites' signals (without them it trusts no fix).
std::string driveSentences(int second, double latitude, double longitude, double kmh, double course, bool fixMode);

}  // namespace korvel::tools

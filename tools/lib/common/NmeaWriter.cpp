/*
 * Formats positions, speed and time as NMEA text. The drive function builds the position once,
 * shares it between the RMC and GGA sentences and passes each body through the sentence framer,
 * which adds the checksum. The sentences are joined into one string in the order they are sent.
 */
#include "common/NmeaWriter.h"

#include <cmath>
#include <cstdio>

namespace korvel::tools {

std::string nmeaSentence(const std::string& body) {
    unsigned char sum = 0;
    // The "$" and "*" stay outside the sum, so the body must be passed without them.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

std::string nmeaAngle(double degrees, int degreeDigits, char positive, char negative) {
    const double a = std::fabs(degrees);
    const int whole = static_cast<int>(a);
    char text[32];
    // 47.35 with two degree digits gives "4721.0000,N": 0.35 degrees are 21 minutes. The sign
    // shows only in the letter, and zero takes the positive one.
    std::snprintf(text, sizeof text, "%0*d%07.4f,%c", degreeDigits, whole, (a - whole) * 60,
                  degrees < 0 ? negative : positive);
    return text;
}

std::string driveSentences(int second, double latitude, double longitude, double kmh, double course, bool fixMode) {
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d", second / 3600 % 24, second / 60 % 60, second % 60);
    const std::string position = nmeaAngle(latitude, 2, 'N', 'S') + "," + nmeaAngle(longitude, 3, 'E', 'W');
    char speed[32];
    // NMEA wants knots, and a knot is 1.852 km/h: 92.6 km/h is written as 50.0.
    std::snprintf(speed, sizeof speed, "%.1f,%.1f", kmh / 1.852, course);
    std::string out = nmeaSentence(std::string("GPRMC,") + time + ",A," + position + "," + speed + ",030813,,");
    out += nmeaSentence(std::string("GPGGA,") + time + "," + position + ",1,08,1.0,460.0,M,48.0,M,,");
    if (fixMode) {
        out += nmeaSentence("GPGSA,A,3,04,07,08,10,13,16,20,23,,,,,1.8,1.0,1.5");
        // The satellites in view with their signal: a receiver trusts a 3D
        // fix only with four satellites it hears.
        out += nmeaSentence("GPGSV,2,1,08,04,60,045,42,07,45,120,40,08,30,200,38,10,25,280,36");
        out += nmeaSentence("GPGSV,2,2,08,13,55,320,41,16,20,010,35,20,35,090,39,23,15,160,33");
    }
    return out;
}

}  // namespace korvel::tools

/*
 * Keeps one latitude or longitude as map units and degrees side by side and prints it in three
 * formats. Setting a value fills both forms and renews the hemisphere code, which depends on axis
 * and sign. The part methods work from the magnitude, each taking what the coarser parts left
 * over, and formatWith joins them into text, which formatCoordinates does for a latitude and
 * longitude pair.
 */
#include "geometry/GeoAngle.h"

#include "core/text/Utf8Prefix.h"
#include "geometry/WorldUnits.h"

#include <cmath>
#include <cstdio>

namespace korvel {

namespace {

constexpr std::string_view kDegreeSign = "\xC2\xB0";
constexpr size_t kCoordinatesMaxBytes = 49;

// Truncates a part, taking a value within 1e-9 of a whole number as that
// number: 31 minutes held as 30.999999999 must not print as 30'60.00".
double wholePart(double value) {
    double nearest = std::round(value);
    return std::fabs(value - nearest) < 1e-9 ? nearest : std::trunc(value);
}

// The decimal separator is that of the C locale in force.
std::string printNumber(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace

void GeoAngle::setUnits(int32_t units) {
    units_ = units;
    degrees_ = unitsToDegrees(units);
    updateHemisphere();
}

void GeoAngle::setDegrees(double degrees) {
    // The given degrees are kept as they are, not converted back from the units.
    degrees_ = degrees;
    units_ = degreesToUnits(degrees);
    updateHemisphere();
}

void GeoAngle::setAxisAndUnits(int32_t axis, int32_t units) {
    // The axis goes first, as setUnits derives the hemisphere from it.
    axis_ = axis;
    setUnits(units);
}

void GeoAngle::setAll(int32_t axis, int32_t units, int32_t format) {
    setAxisAndUnits(axis, units);
    format_ = format;
}

void GeoAngle::updateHemisphere() {
    bool negative = degrees_ < 0;
    // The code counts in the order of letters_ as resetLetters fills it, N S E W: a longitude of
    // -5 gives 3. Zero degrees counts as positive.
    hemisphere_ = (axis_ == Longitude ? 2 : 0) + (negative ? 1 : 0);
}

double GeoAngle::unitsToDegrees(int32_t units) {
    return unitsToDegreesD(units);
}

int32_t GeoAngle::degreesToUnits(double degrees) {
    return degreesToUnitsD(degrees);
}

// The parts are simply added, so for a negative angle each must carry the sign: 10, 30 and 45 give
// 10.5125.
double GeoAngle::fromParts(double degrees, double minutes, double seconds) {
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

double GeoAngle::degreesPart() const {
    double magnitude = std::fabs(degrees_);
    return format_ == DecimalDegrees ? magnitude : wholePart(magnitude);
}

double GeoAngle::minutesPart() const {
    // wholePart may round the degrees up, leaving a tiny negative rest; fmax stops it from
    // printing as a minus zero.
    double minutes = std::fmax(0.0, (std::fabs(degrees_) - degreesPart()) * 60.0);
    return format_ == DecimalMinutes ? minutes : wholePart(minutes);
}

double GeoAngle::secondsPart() const {
    // For 10.5125 degrees in MinutesSeconds the parts are 10, 30 and (0.5125 - 0.5) x 3600 = 45.
    // In DecimalMinutes the minutes keep their fraction, which leaves no seconds.
    double seconds = std::fmax(0.0, (std::fabs(degrees_) - degreesPart() - minutesPart() / 60.0) * 3600.0);
    return format_ == MinutesSeconds ? seconds : wholePart(seconds);
}

char GeoAngle::letterAt(int index) const {
    return index >= 0 && index < 4 ? letters_[static_cast<size_t>(index)] : '\0';
}

const char* GeoAngle::axisLetters() {
    int first = axis_ == Longitude ? 2 : 0;
    // The pointer handed out leads into this object, so the next call overwrites the text.
    axisLetters_ = {letterAt(first), letterAt(first + 1), '\0'};
    return axisLetters_.data();
}

void GeoAngle::resetLetters() {
    letters_ = {'N', 'S', 'E', 'W', '\0'};
}

void GeoAngle::clear() {
    axis_ = Latitude;
    hemisphere_ = 0;
    format_ = DecimalDegrees;
    units_ = 0;
    degrees_ = 0.0;
}

std::string GeoAngle::formatPattern() const {
    std::string deg(kDegreeSign);
    switch (format_) {
        case DecimalMinutes:
            return "DDD" + deg + "MM.mmmm'";
        case MinutesSeconds:
            return "DDD" + deg + "MM'SS.ss\"";
        default:
            return "DDD.dddddd" + deg;
    }
}

// The parts are computed with the given format in force, as the format
// decides which part keeps its fraction.
std::string GeoAngle::formatWith(int32_t format, char letter, std::string_view degreeMark,
                                 bool unknownAsDecimal) const {
    // A copy, so that the object's own format stays as it was.
    GeoAngle angle = *this;
    angle.format_ = format;
    std::string text;
    if (letter != '\0') {
        text += letter;
    }
    switch (format) {
        case DecimalDegrees:
            text += printNumber(angle.degreesPart(), 6);
            text += degreeMark;
            break;
        case DecimalMinutes:
            text += printNumber(angle.degreesPart(), 0);
            text += degreeMark;
            text += printNumber(angle.minutesPart(), 4);
            text += '\'';
            break;
        case MinutesSeconds:
            text += printNumber(angle.degreesPart(), 0);
            text += degreeMark;
            text += printNumber(angle.minutesPart(), 0);
            text += '\'';
            text += printNumber(angle.secondsPart(), 2);
            text += '"';
            break;
        default:
            if (unknownAsDecimal) {
                // Whole degrees (the part is truncated outside the decimal format).
                text += printNumber(angle.degreesPart(), 6);
                text += degreeMark;
            }
            break;
    }
    return text;
}

std::string GeoAngle::formatWithSymbols(int32_t format) const {
    return formatWith(format, hemisphereLetter(), kDegreeSign, false);
}

std::string GeoAngle::formatStarred() const {
    return formatWith(format_, hemisphereLetter(), "*", false);
}

std::string GeoAngle::formatPlain() const {
    // With no letter and parts taken from the magnitude, 5 and -5 print alike.
    return formatWith(format_, '\0', "o", true);
}

// The match is exact and case-sensitive; other text, the empty one included, gives decimal
// degrees.
int32_t coordFormatFromSetting(std::string_view value) {
    if (value == "DMM") {
        return GeoAngle::DecimalMinutes;
    }
    if (value == "DMS") {
        return GeoAngle::MinutesSeconds;
    }
    return GeoAngle::DecimalDegrees;
}

std::string formatCoordinates(int32_t x, int32_t y, std::string_view coordFormat, const char* prefix,
                              const char* suffix) {
    GeoAngle longitude;
    // x is the longitude and y the latitude, though the text puts latitude first.
    longitude.setAxisAndUnits(GeoAngle::Longitude, x);
    GeoAngle latitude;
    latitude.setAxisAndUnits(GeoAngle::Latitude, y);
    int32_t format = coordFormatFromSetting(coordFormat);
    std::string text;
    if (prefix) {
        text += prefix;
    }
    text += latitude.formatWithSymbols(format);
    text += ", ";
    text += longitude.formatWithSymbols(format);
    if (suffix) {
        text += suffix;
    }
    // The limit covers prefix and suffix too, so a long prefix costs the end of the text.
    return std::string(utf8Prefix(text, kCoordinatesMaxBytes));
}

}  // namespace korvel

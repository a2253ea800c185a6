// One latitude or longitude split into degrees, minutes and seconds and
// printed in the three coordinate formats the user can choose (decimal
// degrees, degrees and decimal minutes, degrees minutes seconds), and a whole
// position printed by the user's "CoordFormat" setting.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

class GeoAngle {
public:
    enum Axis { Latitude = 0, Longitude = 1 };
    enum Format { DecimalDegrees = 0, DecimalMinutes = 1, MinutesSeconds = 2 };

    void setUnits(int32_t units);
    void setDegrees(double degrees);
    void setAxisAndUnits(int32_t axis, int32_t units);
    void setAll(int32_t axis, int32_t units, int32_t format);
    // Hemisphere from the sign of the degrees: N or E for 0 and above.
    void updateHemisphere();

    static double unitsToDegrees(int32_t units);
    static int32_t degreesToUnits(double degrees);
    static double fromParts(double degrees, double minutes, double seconds);

    // |degrees|, truncated unless the format is decimal degrees.
    double degreesPart() const;
    // Remaining minutes, truncated unless the format is decimal minutes.
    double minutesPart() const;
    // Remaining seconds, truncated unless the format is minutes and seconds.
    double secondsPart() const;
    int32_t maxDegrees() const { return axis_ == Longitude ? 180 : 90; }

    char letterAt(int index) const;
    char hemisphereLetter() const { return letterAt(hemisphere_); }
    // The two letters of the axis ("NS" or "EW").
    const char* axisLetters();
    void resetLetters();
    void clear();

    int32_t axis() const { return axis_; }
    void setAxis(int32_t axis) { axis_ = axis; }
    int32_t format() const { return format_; }
    void setFormat(int32_t format) { format_ = format; }
    int32_t hemisphere() const { return hemisphere_; }
    int32_t units() const { return units_; }
    double degrees() const { return degrees_; }

    // Input hint of the stored format, e.g. DDD°MM.mmmm'.
    std::string formatPattern() const;
    // Letter, degree sign and the parts of the format; the letter alone for an
    // unknown format.
    std::string formatWithSymbols(int32_t format) const;
    std::string formatStored() const { return formatWithSymbols(format_); }
    // As formatWithSymbols with '*' as the degree mark, in the stored format.
    std::string formatStarred() const;
    // Without letter, with 'o' as the degree mark, in the stored format.
    std::string formatPlain() const;

private:
    std::string formatWith(int32_t format, char letter, std::string_view degreeMark, bool unknownAsDecimal) const;

    int32_t axis_ = Latitude;
    int32_t hemisphere_ = 0;
    int32_t format_ = DecimalDegrees;
    int32_t units_ = 0;
    double degrees_ = 0.0;
    std::array<char, 5> letters_ = {'N', 'S', 'E', 'W', '\0'};
    std::array<char, 3> axisLetters_ = {};
};

// The format number of a "CoordFormat" value: "DMM" 1, "DMS" 2, else 0.
int32_t coordFormatFromSetting(std::string_view value);

// "lat, lon" of a position in world units in the format named by the
// "CoordFormat" value (empty when the setting is missing), with an optional
// prefix and suffix; at most 49 bytes, cut on a character boundary.
std::string formatCoordinates(int32_t x, int32_t y, std::string_view coordFormat, const char* prefix = nullptr,
                              const char* suffix = nullptr);

}  // namespace korvel

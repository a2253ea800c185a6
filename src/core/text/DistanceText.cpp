/*
 * Turns distances and durations into short display texts, in two independent families.
 * formatDistanceByUnits picks a band from a float distance, prints the number with numberText and
 * joins it to a fixed unit symbol through compose. distanceParts does its rounding mostly in
 * integers and returns the number with the language text of its unit, which formatDistance looks
 * up and cuts to field size. The families read the units setting differently: the first is
 * imperial only for "mph", the second metric only for "kph", so an empty setting gives metres in
 * one and yards or feet in the other.
 */
#include "core/text/DistanceText.h"

#include "core/text/LanguageTable.h"
#include "core/text/RightToLeftText.h"

#include <algorithm>
#include <cstdio>

namespace korvel {

namespace {

constexpr double kYardsPerMetre = 1.0936132983377078;
constexpr double kMilesPerMetre = 0.0006213711922373339;
constexpr double kMilesBandEnd = 4587.155963302752;  // 5000 / 1.09 m
// Lies outside the 0..9 that callers' decimals are clamped to, so no caller can select it by
// accident.
constexpr int kWholeNumber = -1;

// The number right-aligned in three places, or with the given decimals.
std::string numberText(double metresInUnit, int decimals) {
    float value = static_cast<float>(metresInUnit);
    char buffer[64];
    if (decimals == kWholeNumber) {
        std::snprintf(buffer, sizeof buffer, "%3.0f", value);
    } else {
        std::snprintf(buffer, sizeof buffer, "%1.*f", decimals, value);
    }
    return buffer;
}

// For 120 m this gives "120 m", or "m <mrac>120</mrac>" from right to left. Padding spaces of the
// number end up inside the tags.
std::string compose(const std::string& number, const char* unit, bool rightToLeft) {
    if (rightToLeft) {
        return std::string(unit) + " " + markRightToLeftRuns(number);
    }
    return number + " " + unit;
}

}  // namespace

std::string formatDistanceByUnits(float metres, int32_t decimals, int32_t rightToLeft, std::string_view distanceUnits) {
    bool rtl = rightToLeft == 1;
    int places = std::clamp(decimals, 0, 9);
    if (distanceUnits == "mph") {
        if (metres < 1600.0f) {
            return compose(numberText(metres * kYardsPerMetre, kWholeNumber), "yd", rtl);
        }
        // With two decimals 1600 m is 0.994 and reads "0.99 Mi"; 4600 m lies past the band end and
        // reads "  3 Mi".
        int band = static_cast<double>(metres) < kMilesBandEnd ? places : kWholeNumber;
        return compose(numberText(metres * kMilesPerMetre, band), "Mi", rtl);
    }
    if (metres < 1000.0f) {
        return compose(numberText(metres, kWholeNumber), "m", rtl);
    }
    if (metres < 5000.0f) {
        return compose(numberText(metres * 0.001, places), "km", rtl);
    }
    // One unit symbol for both kilometre bands and both text directions, so
    // that a list shows "4.22 km" above "6 km".
    return compose(numberText(metres * 0.001, kWholeNumber), "km", rtl);
}

}  // namespace korvel

namespace korvel {

namespace {

constexpr uint32_t kMetresPerKilometre = 1000;
constexpr int32_t kFeetLanguage = 47;
constexpr uint32_t kFeetBandEnd = 160;
constexpr uint32_t kYardsBandEnd = 1600;
// Counts a terminating zero as cutTo does, which leaves eight characters.
constexpr size_t kUnitSize = 9;

std::string decimalText(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string integerText(const char* format, long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The size includes room for a terminating zero, so sizes 0 and 1 both give an empty text; the
// test keeps size - 1 from wrapping.
std::string cutTo(std::string text, size_t size) {
    text.resize(std::min(text.size(), size > 0 ? size - 1 : 0));
    return text;
}

// Rounds a count to the nearest ten, halves up.
long long nearestTen(long long count) {
    // 524 becomes 529, then 52, then 520. Division truncates toward zero, so this holds for counts
    // from zero up, which is what the unsigned metres give.
    return (count + 5) / 10 * 10;
}

}  // namespace

DistanceParts distanceParts(uint32_t metres, std::string_view distanceUnits, int32_t language) {
    // Widened so that adding 50 or 500 cannot wrap near the top of the 32-bit range.
    const long long m = metres;
    if (distanceUnits == "kph") {
        if (metres < kMetresPerKilometre) {
            return {integerText("%3lld", m), kWordMetre};
        }
        if (metres < 5 * kMetresPerKilometre) {
            // Adding half a tenth first lets plain division pick both digits: 1234 m becomes 1284
            // and "1.2", 4960 m becomes 5010 and "5.0".
            const long long rounded = m + 50;
            return {integerText("%lld", rounded / 1000) + "." + integerText("%lld", rounded % 1000 / 100),
                    kWordKilometre};
        }
        return {integerText("%3lld", (m + 500) / 1000), kWordKilometre};
    }
    if (language == kFeetLanguage) {
        if (metres <= kFeetBandEnd) {
            // 160 m is 524.9 feet, cut to 524 and shown as "520".
            const auto feet = static_cast<long long>(double(metres) * 3.28084);
            return {integerText("%lld", nearestTen(feet)), kWordFoot};
        }
        return {decimalText("%.1f", double(metres) * 0.00062150403), kWordMile};
    }
    if (metres < kYardsBandEnd) {
        const auto yards = static_cast<long long>(double(metres) * 1.09);
        return {integerText("%lld", nearestTen(yards)), kWordYard};
    }
    if (double(metres) < kMilesBandEnd) {
        return {decimalText("%1.1f", double(m + 50) * 0.001 * 0.625), kWordMile};
    }
    // Kilometres are rounded before the conversion and the miles then cut: 10000 m gives 10 km,
    // 6.25 miles and "  6".
    const auto miles = static_cast<long long>(double((m + 500) / 1000) * 0.625);
    return {integerText("%3lld", miles), kWordMile};
}

MeasureText formatDistance(uint32_t metres, size_t valueSize, std::string_view distanceUnits, int32_t language) {
    DistanceParts parts = distanceParts(metres, distanceUnits, language);
    // Moving the value out leaves unitWord intact. A missing unit text comes back empty, so the
    // field stays blank instead of showing question marks.
    return {cutTo(std::move(parts.value), valueSize), cutTo(presentString(parts.unitWord, 6), kUnitSize)};
}

MeasureText formatDuration(uint32_t seconds, size_t valueSize) {
    uint32_t hours = seconds / 3600;
    uint32_t minutes = seconds % 3600 / 60;
    if (hours == 0) {
        // 89 s gives 1, 90 s gives 2, and 0 s is raised to 1.
        minutes = std::max<uint32_t>((seconds + 30) / 60, 1);
        // The nearest minute of the last half minute is the whole hour.
        if (minutes == 60) {
            hours = 1;
            minutes = 0;
        }
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u%c%02u", hours, ':', minutes);
    return {cutTo(buffer, valueSize), "h"};
}

}  // namespace korvel

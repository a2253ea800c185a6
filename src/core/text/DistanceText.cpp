#include "core/text/DistanceText.h"

#include "core/text/RightToLeftText.h"

#include <algorithm>
#include <cstdio>

namespace korvel {

namespace {

constexpr double kYardsPerMetre = 1.0936132983377078;
constexpr double kMilesPerMetre = 0.0006213711922373339;
constexpr double kMilesBandEnd = 4587.155963302752;  // 5000 / 1.09 m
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
        int band = static_cast<double>(metres) < kMilesBandEnd ? places : kWholeNumber;
        return compose(numberText(metres * kMilesPerMetre, band), "Mi", rtl);
    }
    if (metres < 1000.0f) {
        return compose(numberText(metres, kWholeNumber), "m", rtl);
    }
    if (metres < 5000.0f) {
        return compose(numberText(metres * 0.001, places), "Km", rtl);
    }
    // Lower-case "km" only in the left-to-right text of whole kilometres.
    return compose(numberText(metres * 0.001, kWholeNumber), rtl ? "Km" : "km", rtl);
}

}  // namespace korvel

#include "geometry/WorldUnits.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace korvel {

namespace {

constexpr double kDegreesToRadiansD = 0.017453292519943295;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr float kSineScale = 9.313226e-10f;  // 2^-30

constexpr int kQuarterSteps = 46080;  // a quarter turn in 1/512 degree
constexpr int kLatitudeCosEntries = 1649;
constexpr int kAsinEntries = 16385;
constexpr double kAsinIndexScale = 18204.44498297238;  // 16384 / 0.9

// The tables are computed by the compiler, so that nothing is built at
// start-up; the library functions are not constexpr, so a series stands in for
// them. Each agrees with the library to the last bit these tables keep.
constexpr double kHalfPi = 1.5707963267948966;

// sin and cos by their Taylor series, for |x| <= pi/4, where 12 terms reach
// far below a double's precision.
constexpr double seriesSin(double x) {
    const double x2 = x * x;
    double sum = 0;
    for (int n = 23; n >= 3; n -= 2) sum = (sum + 1.0) * -x2 / (n * (n - 1));
    return x * (1.0 + sum);
}

constexpr double seriesCos(double x) {
    const double x2 = x * x;
    double sum = 0;
    for (int n = 24; n >= 2; n -= 2) sum = (sum + 1.0) * -x2 / (n * (n - 1));
    return 1.0 + sum;
}

// For 0 <= x <= 3 pi / 4, the range the tables need.
constexpr double constSin(double x) {
    return x <= kHalfPi / 2 ? seriesSin(x) : seriesCos(kHalfPi - x);
}

constexpr double constCos(double x) {
    return x <= kHalfPi / 2 ? seriesCos(x) : seriesSin(kHalfPi - x);
}

// Rounds half away from zero, as lround does.
constexpr int32_t roundToInt(double value) {
    return value < 0 ? -static_cast<int32_t>(-value + 0.5) : static_cast<int32_t>(value + 0.5);
}

struct Tables {
    std::array<int32_t, kQuarterSteps + 1> sine{};
    std::array<int32_t, kLatitudeCosEntries> latitudeCos{};
    std::array<float, kAsinEntries> asin{};
};

// sin(i / 512 degree) x 2^30 from the sum of a coarse angle (a multiple of
// 256 steps) and a fine one: two small tables and one product per entry keep
// the compiler's work within its limits.
constexpr void fillSine(std::array<int32_t, kQuarterSteps + 1>& sine) {
    constexpr int kFine = 256;
    std::array<double, kFine> fineSin{};
    std::array<double, kFine> fineCos{};
    for (int l = 0; l < kFine; ++l) {
        const double radians = l / 512.0 * kDegreesToRadiansD;
        fineSin[l] = constSin(radians);
        fineCos[l] = constCos(radians);
    }
    for (int h = 0; h * kFine <= kQuarterSteps; ++h) {
        const double radians = h * kFine / 512.0 * kDegreesToRadiansD;
        const double coarseSin = constSin(radians);
        const double coarseCos = constCos(radians);
        for (int l = 0; l < kFine && h * kFine + l <= kQuarterSteps; ++l) {
            const double value = coarseSin * fineCos[l] + coarseCos * fineSin[l];
            sine[h * kFine + l] = static_cast<int32_t>(value * 1073741824.0);
        }
    }
}

// arcsin(i x 0.9 / 16384) by following the curve from one entry to the next:
// a second-order step from the previous angle, then one Newton step onto
// sin t = y.
constexpr void fillAsin(std::array<float, kAsinEntries>& asin) {
    double t = 0;
    double s = 0;  // sin t
    double c = 1;  // cos t
    double previous = 0;
    for (int i = 1; i < kAsinEntries; ++i) {
        const double y = i * 0.9 / 16384.0;
        const double dy = y - previous;
        t += dy / c + 0.5 * s / (c * c * c) * dy * dy;
        s = constSin(t);
        c = constCos(t);
        const double correction = (s - y) / c;
        t -= correction;
        c += s * correction;
        s = y;
        previous = y;
        asin[i] = static_cast<float>(t);
    }
}

constexpr Tables makeTables() {
    Tables t;
    fillSine(t.sine);
    for (int i = 0; i < kLatitudeCosEntries; ++i) {
        const double degrees = i * 32768.0 / kUnitsPerDegree;
        t.latitudeCos[i] = roundToInt(constCos(degrees * kDegreesToRadiansD) * 1024.0);
    }
    fillAsin(t.asin);
    return t;
}

constexpr Tables kTables = makeTables();

// Whole units of a fraction of a degree, rounded half away from zero, added to
// the whole degrees; kUnsetCoordinate when the sum leaves the 32-bit range.
int32_t wholeAndFraction(double whole, double fraction) {
    double units = whole * kUnitsPerDegree + std::trunc(fraction * 10000.0 * 60.0 + (fraction >= 0 ? 0.5 : -0.5));
    if (!(units > -2147483648.0 && units < 2147483647.0)) {
        return kUnsetCoordinate;
    }
    return static_cast<int32_t>(units);
}

// A table step of an angle in degrees brought into 0..360.
int32_t sineStep(float degrees) {
    if (degrees < 0) {
        degrees += 360.0f;
    }
    return static_cast<int32_t>(degrees * 512.0f + 0.5f);
}

}  // namespace

double unitsToDegreesD(int32_t units) {
    int32_t whole = units / kUnitsPerDegree;
    int32_t rest = units - whole * kUnitsPerDegree;
    return whole + rest * 0.0001 * (1.0 / 60.0);
}

float unitsToDegrees(int32_t units) {
    return static_cast<float>(unitsToDegreesD(units));
}

int32_t degreesToUnits(float degrees) {
    if (!std::isfinite(degrees)) {
        return kUnsetCoordinate;
    }
    float whole = std::trunc(degrees);
    float fraction = degrees - whole;
    return wholeAndFraction(whole, fraction);
}

int32_t degreesToUnitsD(double degrees) {
    if (!std::isfinite(degrees)) {
        return kUnsetCoordinate;
    }
    double whole = std::trunc(degrees);
    return wholeAndFraction(whole, degrees - whole);
}

float geoDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    float lon1 = unitsToDegrees(x1) * kDegreesToRadians;
    float lat1 = unitsToDegrees(y1) * kDegreesToRadians;
    float lon2 = unitsToDegrees(x2) * kDegreesToRadians;
    float lat2 = unitsToDegrees(y2) * kDegreesToRadians;
    float s1 = static_cast<float>(std::sin((lat2 - lat1) / 2));
    float s2 = static_cast<float>(std::sin((lon1 - lon2) / 2));
    float a = s2 * s2 * static_cast<float>(std::cos(lat2)) * static_cast<float>(std::cos(lat1)) + s1 * s1;
    // Rounding can push a just past 1 for nearly antipodal points.
    a = std::fmin(a, 1.0f);
    return static_cast<float>(2.0 * std::asin(std::sqrt(static_cast<double>(a))) * kEarthRadiusKm);
}

float geoDistanceFast(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    float lon1 = unitsToDegrees(x1);
    float lat1 = unitsToDegrees(y1);
    float lon2 = unitsToDegrees(x2);
    float lat2 = unitsToDegrees(y2);
    float s1 = fixedSin(sineStep((lat2 - lat1) / 2)) * kSineScale;
    float s2 = fixedSin(sineStep((lon1 - lon2) / 2)) * kSineScale;
    float c1 = fixedCos(sineStep(lat1)) * kSineScale;
    float c2 = fixedCos(sineStep(lat2)) * kSineScale;
    float a = std::fmin(s2 * s2 * c2 * c1 + s1 * s1, 1.0f);
    return fastAsin(fastSqrt(a)) * 2.0f * static_cast<float>(kEarthRadiusKm);
}

int geoBearing(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    float lon1 = unitsToDegrees(x1) * kDegreesToRadians;
    float lat1 = unitsToDegrees(y1) * kDegreesToRadians;
    float lon2 = unitsToDegrees(x2) * kDegreesToRadians;
    float lat2 = unitsToDegrees(y2) * kDegreesToRadians;
    float delta = lon2 - lon1;
    float y = static_cast<float>(std::cos(lat2)) * static_cast<float>(std::sin(delta));
    float x =
        static_cast<float>(std::sin(lat2)) * static_cast<float>(std::cos(lat1)) -
        static_cast<float>(std::cos(delta)) * static_cast<float>(std::cos(lat2)) * static_cast<float>(std::sin(lat1));
    double bearing = std::atan2(y, x) * kRadiansToDegrees;
    return static_cast<int>((std::lround(bearing) + 360) % 360);
}

float fastSqrt(float value) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    uint32_t half = static_cast<uint32_t>(static_cast<int32_t>(bits) >> 1);
    float guess = std::bit_cast<float>(0x5f3759dfu - half);
    guess = guess * (1.5f - 0.5f * value * guess * guess);
    return value * guess;
}

float vectorLength(MapPoint vector) {
    float x = static_cast<float>(vector.x);
    float y = static_cast<float>(vector.y);
    return fastSqrt(x * x + y * y);
}

float fastAsin(float x) {
    if (x >= 0.0f && x <= 0.9f) {
        return kTables.asin[static_cast<size_t>(x * kAsinIndexScale + 0.5)];
    }
    return static_cast<float>(std::asin(static_cast<double>(x)));
}

int32_t latitudeCosFactor(int32_t latitudeUnits) {
    int64_t index = std::llabs(static_cast<int64_t>(latitudeUnits)) >> 15;
    if (index >= kLatitudeCosEntries) {
        index = kLatitudeCosEntries - 1;
    }
    int32_t factor = kTables.latitudeCos[static_cast<size_t>(index)];
    return factor == 0 ? 1 : factor;
}

int32_t fixedSin(int32_t a) {
    const auto& t = kTables.sine;
    if (a < 0) return 0;
    if (a <= kQuarterSteps) return t[a];
    if (a <= 2 * kQuarterSteps) return t[2 * kQuarterSteps - a];
    if (a <= 3 * kQuarterSteps) return -t[a - 2 * kQuarterSteps];
    if (a <= 4 * kQuarterSteps) return -t[4 * kQuarterSteps - a];
    return 0;
}

int32_t fixedCos(int32_t a) {
    const auto& t = kTables.sine;
    if (a < 0) return 0;
    if (a <= kQuarterSteps) return t[kQuarterSteps - a];
    if (a <= 2 * kQuarterSteps) return -t[a - kQuarterSteps];
    if (a <= 3 * kQuarterSteps) return -t[3 * kQuarterSteps - a];
    if (a <= 4 * kQuarterSteps) return t[a - 3 * kQuarterSteps];
    return 0;
}

MapPoint headingVector(int32_t headingDegrees, int32_t latitudeUnits) {
    if (headingDegrees < 0 || headingDegrees > 360) {
        return MapPoint{0, 0};
    }
    int32_t angle = headingDegrees * kFineStepsPerDegree;
    MapPoint out{fixedSin(angle) >> 18, fixedCos(angle) >> 18};
    if (latitudeUnits != kUnsetCoordinate) {
        out.x = (out.x * latitudeCosFactor(latitudeUnits)) >> 10;
    }
    return out;
}

int32_t parseNmeaAngle(std::string_view field, int& count) {
    auto at = [&](size_t offset) { return offset < field.size() ? field[offset] : '\0'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto fail = [&](size_t offset) {
        count = static_cast<int>(offset) + 1;
        return kUnsetCoordinate;
    };

    size_t point = 0;
    while (at(point) != '.') {
        if (!isDigit(at(point))) {
            return fail(point);
        }
        ++point;
    }
    if (point < 2) {
        return fail(point);
    }
    size_t minuteStart = point - 2;
    // Degrees beyond a half turn are no angle, and a long digit run must not
    // overflow the unit range.
    int64_t degrees = 0;
    for (size_t i = 0; i < minuteStart; ++i) {
        degrees = degrees * 10 + (field[i] - '0');
        if (degrees > 180) {
            return fail(i);
        }
    }
    int tens = field[minuteStart] - '0';
    int ones = field[minuteStart + 1] - '0';
    if (tens * 10 + ones > 60) {
        return fail(minuteStart);
    }
    int32_t value = static_cast<int32_t>(degrees) * kUnitsPerDegree + tens * 100000 + ones * 10000;

    static constexpr int32_t kWeights[] = {1000, 100, 10, 1};
    size_t offset = point + 1;
    int digitIndex = 0;
    bool rounding = true;
    for (; at(offset) != ','; ++offset, ++digitIndex) {
        char c = at(offset);
        if (!isDigit(c)) {
            return fail(offset);
        }
        int digit = c - '0';
        if (digitIndex < 4) {
            value += digit * kWeights[digitIndex];
        } else if (rounding && digit != 4) {
            value += digit >= 5 ? 1 : 0;
            rounding = false;
        }
    }
    size_t hemisphereOffset = offset + 1;
    count = static_cast<int>(hemisphereOffset) + 1;
    switch (at(hemisphereOffset)) {
        case 'N':
        case 'n':
        case 'E':
        case 'e':
            return value;
        case 'S':
        case 's':
        case 'W':
        case 'w':
            return -value;
        default:
            return kUnsetCoordinate;
    }
}

}  // namespace korvel

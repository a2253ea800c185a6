// The short distance text shown beside list entries: metres and kilometres, or
// yards and miles, optionally in the right-to-left form where the unit comes
// first and the number is a marked run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// distanceUnits is the value of the "DistanceUnits" setting (empty when the
// setting or the store is missing): exactly "mph" means imperial. The
// right-to-left form is used when rightToLeft is exactly 1. decimals applies
// to the middle band (kilometres below 5 km, miles below 5/1.09 km) and is
// kept within 0..9.
std::string formatDistanceByUnits(float metres, int32_t decimals, int32_t rightToLeft, std::string_view distanceUnits);

}  // namespace korvel

namespace korvel {

// A measure as the heads-up fields and route lists show it: the number and
// the unit word of the interface language, each cut to its field.
struct MeasureText {
    std::string value;
    std::string unit;
};

// Language texts (table 6) of the unit words.
enum UnitWord : int {
    kWordKilometre = 414,
    kWordMetre = 415,
    kWordMile = 417,
    kWordYard = 418,
    kWordFoot = 419,
};

// The number of a distance and the language text of its unit word.
struct DistanceParts {
    std::string value;
    int unitWord = kWordMetre;
};

// Metres as metres and kilometres when distanceUnits is "kph"; otherwise
// feet and miles for the interface language 47, yards and miles for the
// others.
DistanceParts distanceParts(uint32_t metres, std::string_view distanceUnits, int32_t language);

// The same with the unit word; the value is cut to valueSize - 1
// characters, the unit to 8.
MeasureText formatDistance(uint32_t metres, size_t valueSize, std::string_view distanceUnits, int32_t language);

// Seconds as "HH:MM" with the unit "h": whole hours and minutes from one
// hour, below it the nearest minute (at least one). From 3570 s the nearest
// minute is a whole hour, shown as "01:00".
MeasureText formatDuration(uint32_t seconds, size_t valueSize);

}  // namespace korvel

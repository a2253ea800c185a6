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

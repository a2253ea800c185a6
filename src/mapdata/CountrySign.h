// The letters a country's vehicles carry as their distinguishing sign,
// which the map screen shows on its round sign for the road's country.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// The sign of the country whose map has the ISO code `isoCode` (three
// letters, a part number may follow, as in "LIE1"); a country without a
// known sign shows its ISO letters; empty when the code has no letters.
std::string countrySign(std::string_view isoCode);

}  // namespace korvel

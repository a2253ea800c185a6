// Street names as signs, addresses and drivers write them. One street is
// often written several ways: "Bendererstrasse" and "Benderer Strasse",
// "Oehri-Str." and "Oehristrasse", "Hintergass" and "Hintergasse",
// "Rätikonstrasse" and "Raetikonstrasse". The key joins the spellings of a
// name so that an address finds its road; the spellings let the search find
// a road by each of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel::osm2map {

// The name without case, accents, blanks, hyphens and dots, with the
// common abbreviations written out ("str." as "strasse") and "gasse" at a
// word's end as "gass": equal keys name the same street.
std::string streetNameKey(std::string_view name);

// Other spellings of a street name a driver may type, without the name
// itself: the street word joined to the name before it or split from it
// ("Benderer Strasse" and "Bendererstrasse"), "Str." written out and
// "strasse" shortened, "gass" with its final e.
std::vector<std::string> streetNameSpellings(std::string_view name);

}  // namespace korvel::osm2map

/*
 * Turns a map's country code into the sign to display, by reducing the code to at most three
 * capital letters and looking these up in a fixed table.
 */
#include "mapdata/CountrySign.h"

#include <array>
#include <cctype>
#include <utility>

namespace korvel {

namespace {

// The countries of the European maps whose sign differs from their ISO
// letters or is shorter.
constexpr std::array<std::pair<std::string_view, std::string_view>, 43> kSigns{{
    {"ALB", "AL"},  {"AUT", "A"},  {"BEL", "B"},   {"BGR", "BG"},  {"BLR", "BY"},  {"CHE", "CH"},  {"CYP", "CY"},
    {"CZE", "CZ"},  {"DEU", "D"},  {"DNK", "DK"},  {"ESP", "E"},   {"FIN", "FIN"}, {"FRA", "F"},   {"GBR", "UK"},
    {"GRC", "GR"},  {"HRV", "HR"}, {"HUN", "H"},   {"IRL", "IRL"}, {"ISL", "IS"},  {"ITA", "I"},   {"LIE", "FL"},
    {"LTU", "LT"},  {"LUX", "L"},  {"LVA", "LV"},  {"MCO", "MC"},  {"MDA", "MD"},  {"MKD", "NMK"}, {"MLT", "M"},
    {"NLD", "NL"},  {"NOR", "N"},  {"POL", "PL"},  {"PRT", "P"},   {"ROU", "RO"},  {"RUS", "RUS"}, {"SMR", "RSM"},
    {"SRB", "SRB"}, {"SVK", "SK"}, {"SVN", "SLO"}, {"SWE", "S"},   {"TUR", "TR"},  {"UKR", "UA"},  {"VAT", "V"},
    {"EST", "EST"},
}};

}  // namespace

std::string countrySign(std::string_view isoCode) {
    std::string letters;
    for (char c : isoCode) {
        // Stops at the first character that is no letter, or after three: "LIE1" becomes LIE and
        // then FL. The cast matters because isalpha is undefined for negative char values.
        if (std::isalpha(static_cast<unsigned char>(c)) == 0 || letters.size() == 3) break;
        letters += char(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const auto& [iso, sign] : kSigns) {
        if (iso == letters) return std::string(sign);
    }
    // Reached by codes the table lacks, and by an empty result, which matches no entry.
    return letters;
}

}  // namespace korvel

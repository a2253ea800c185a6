/*
 * Maps style names to the colour slots of a scheme through one static table, which supplies both
 * the built-in colours and the name lookup. Construction reserves room for the options and then
 * resets the colours. Reset and lookup both turn a row's group and index into an address through
 * the same switch, so a row's pair lands in the same place either way. They differ in reach: a
 * reset visits each row by position, while a lookup stops at the first row whose name matches.
 */
#include "render/MapScheme.h"

#include "mapdata/MapCodes.h"

#include <cstring>
#include <iterator>

namespace korvel {
namespace {

// One style: the name a template uses, the slot it stands for, and the built-in pair for that
// slot. Both colours are ARGB words and are stored by a reset exactly as written here.
struct StyleRow {
    const char* name;
    MapScheme::Group group;
    // Position inside the group's own array, not in this table. Rows need not be in index order:
    // the Scalar rows run 0, 1, 5, 6, 7, 2, 3, 4.
    int index;
    uint32_t fill;
    // The Area rows all carry 0 here, and a reset keeps that 0 with its alpha byte of 0.
    uint32_t border;
};

using G = MapScheme::Group;

// Template style names; the first row of a name wins, so a template reaches
// only the first of the rows named ScalarVariable.
constexpr StyleRow kStyles[] = {
    {"OceanLayer", G::Area, kOceanLayer, 0xFFB3C6D4, 0},
    {"CountryLayer", G::Area, kCountryLayer, 0xFFF5F1E6, 0},
    {"Altimetry1Layer", G::Area, kAltimetry1Layer, 0xFFC0C0C0, 0},
    {"Altimetry2Layer", G::Area, kAltimetry2Layer, 0xFFB0B0B0, 0},
    {"Altimetry3Layer", G::Area, kAltimetry3Layer, 0xFFA0A0A0, 0},
    {"Altimetry4Layer", G::Area, kAltimetry4Layer, 0xFF909090, 0},
    {"Altimetry5Layer", G::Area, kAltimetry5Layer, 0xFF808080, 0},
    {"Altimetry6Layer", G::Area, kAltimetry6Layer, 0xFF707070, 0},
    {"BuildUpAreaLayer", G::Area, kBuildUpAreaLayer, 0xFFF3E9D3, 0},
    {"IndustrialAreaLayer", G::Area, kIndustrialAreaLayer, 0xFFD1D0CD, 0},
    {"AirportAreaLayer", G::Area, kAirportAreaLayer, 0xFFEBE5D9, 0},
    {"RunwaysLayer", G::Area, kRunwaysLayer, 0xFFAB9E89, 0},
    {"GreenAreaLayer", G::Area, kGreenAreaLayer, 0xFFDCDCB4, 0},
    {"MajorBuildingsLayer", G::Area, kMajorBuildingsLayer, 0xFFAB9E89, 0},
    {"OtherBuildingsLayer", G::Area, kOtherBuildingsLayer, 0xFFCDBFA8, 0},
    {"WaterAreaLayer", G::Area, kWaterAreaLayer, 0xFFB3C6D4, 0},
    {"Reserved1", G::Area, kReserved1Layer, 0xFFFFFFFF, 0},
    {"Reserved2", G::Area, kReserved2Layer, 0xFFFFFFFF, 0},
    {"Reserved4", G::Area, kReserved4Layer, 0xFFFFFFFF, 0},
    {"Reserved5", G::Area, kReserved5Layer, 0xFFFFFFFF, 0},
    {"Reserved6", G::Area, kReserved6Layer, 0xFFFFFFFF, 0},
    {"Reserved6", G::Area, kReserved6Layer, 0xFFFFFFFF, 0},
    {"Frc0", G::Road, 0, 0xFFF2935D, 0xFFBF6219},
    {"Frc1", G::Road, 1, 0xFFBAC3A8, 0xFF4D7C3C},
    {"Frc2", G::Road, 2, 0xFFF9D089, 0xFFD07632},
    {"Frc3", G::Road, 3, 0xFFFEF483, 0xFFD6A35D},
    {"Frc4", G::Road, 4, 0xFFFCFCCC, 0xFFBBB8B4},
    {"Frc5", G::Road, 5, 0xFFFFFFFF, 0xFFDCD4C4},
    {"Frc6", G::Road, 6, 0xFFFFFFFF, 0xFFDCD4C4},
    {"Frc7", G::Road, 7, 0xFFFFFFFF, 0xFFDCD4C4},
    {"Frc8", G::Road, 8, 0xFFEBE5D9, 0xFFDCD4C4},
    {"Ferry", G::Road, 9, 0xFF7189AC, 0xFF7189AC},
    {"ToponymyFrc0", G::RoadLabel, 0, 0xFFFFFFFF, 0xFF4F719D},
    {"ToponymyFrc1", G::RoadLabel, 1, 0xFF4D7C3C, 0xFFFCFCCC},
    {"ToponymyFrc2", G::RoadLabel, 2, 0xFF000000, 0xFFFFFFFF},
    {"ToponymyFrc3", G::RoadLabel, 3, 0xFF000000, 0xFFFFFFFF},
    {"ToponymyFrc4", G::RoadLabel, 4, 0xFF000000, 0xFFFFFFFF},
    {"ToponymyFrc5", G::RoadLabel, 5, 0xFF000000, 0xFFFFFFFF},
    {"ToponymyFrc6", G::RoadLabel, 6, 0xFF000000, 0xFFFFFFFF},
    {"ToponymyFrc7", G::RoadLabel, 7, 0xFF000000, 0xFFFFFFFF},
    {"ToponymyFrc8", G::RoadLabel, 8, 0xFF000000, 0xFFFFFFFF},
    {"ToponymyFerry", G::RoadLabel, 9, 0xFF7189AC, 0xFFFFFFFF},
    {"Dc0", G::PlaceClass, 0, 0xFF000000, 0xFFFFFFFF},
    {"Dc1", G::PlaceClass, 1, 0xFF000000, 0xFFFFFFFF},
    {"Dc2", G::PlaceClass, 2, 0xFF000000, 0xFFFFFFFF},
    {"Dc3", G::PlaceClass, 3, 0xFF000000, 0xFFFFFFFF},
    {"Dc4", G::PlaceClass, 4, 0xFF000000, 0xFFFFFFFF},
    {"Dc5", G::PlaceClass, 5, 0xFF000000, 0xFFFFFFFF},
    {"Dc6", G::PlaceClass, 6, 0xFF000000, 0xFFFFFFFF},
    {"Dc7", G::PlaceClass, 7, 0xFF000000, 0xFFFFFFFF},
    {"Dc8", G::PlaceClass, 8, 0xFF000000, 0xFFFFFFFF},
    {"Dc9", G::PlaceClass, 9, 0xFF000000, 0xFFFFFFFF},
    {"Dc10", G::PlaceClass, 10, 0xFF000000, 0xFFFFFFFF},
    {"Dc11", G::PlaceClass, 11, 0xFF000000, 0xFFFFFFFF},
    {"Dc12", G::PlaceClass, 12, 0xFF000000, 0xFFFFFFFF},
    {"Dc13", G::PlaceClass, 13, 0xFF000000, 0xFFFFFFFF},
    {"PickSettlementColor", G::Pick, 0, 0xFFEA9F75, 0xFF000000},
    {"PickStreetColor", G::Pick, 1, 0xFF000000, 0xFF000000},
    {"PickLocator", G::Pick, 2, 0xFF000000, 0xFFFFFFFF},
    {"ActiveRouteColor", G::Route, 0, 0xFF8C8CFF, 0xFF8C8CFF},
    {"InactiveRouteColor", G::Route, 1, 0xFFAAAAAA, 0xFFAAAAAA},
    {"NextManeuverColor", G::Maneuver, 1, 0xFF00F800, 0xFF003000},
    {"ActiveManeuverColor", G::Maneuver, 0, 0xFFFBDF45, 0xFF776B57},
    {"ScalarVariable", G::Scalar, 0, 0xFF21D2FF, 0xFF000000},
    {"ScalarVariable", G::Scalar, 1, 0xFF999999, 0xFF000000},
    {"ScalarVariable", G::Scalar, 5, 0xFFFFFF32, 0xFF000000},
    {"ScalarVariable", G::Scalar, 6, 0xFF88919D, 0xFF000000},
    {"ScalarVariable", G::Scalar, 7, 0xFFFFFF32, 0xFF000000},
    {"ScalarVariable", G::Scalar, 2, 0xFF818181, 0xFF000000},
    {"ScalarVariable", G::Scalar, 3, 0xFF88919D, 0xFF000000},
    {"ScalarVariable", G::Scalar, 4, 0xFF818181, 0xFF000000},
};
// 22 area, 10 road, 10 road label, 14 place, 3 pick, 2 route, 2 maneuver and 8 scalar rows make
// 71. The check catches a row added or dropped by accident, but not a wrong index or a repeated
// name.
static_assert(std::size(kStyles) == 71);

}  // namespace

MapScheme::MapScheme() {
    // Matches the capacity that SchemeLoader::clearOptions goes back to, so a typical short option
    // list needs no reallocation.
    options.reserve(kInitialOptionCapacity);
    resetColours();
}

// The index is not checked, so it must lie below the size of the group's array, for example 0 to 9
// for Road and 0 to 1 for Route. The pointer refers to a member of this object and is valid only
// as long as the object lives.
ColourPair* MapScheme::slot(Group group, int index) {
    switch (group) {
        case Group::Area:
            return &areaLayers[index];
        case Group::Road:
            return &roadClasses[index];
        case Group::Route:
            return &route[index];
        case Group::Maneuver:
            return &maneuver[index];
        case Group::RoadLabel:
            return &roadLabels[index];
        case Group::PlaceClass:
            return &placeClasses[index];
        case Group::Pick:
            return &pick[index];
        case Group::Scalar:
            return &scalars[index];
    }
    // Reached only by a value outside the enumerators. The callers here dereference the result
    // unchecked, so a new group needs its own case above before any row uses it.
    return nullptr;
}

void MapScheme::resetColours() {
    // Goes by group and index, so all eight ScalarVariable rows take effect although a name lookup
    // finds only the first. The options are left alone.
    for (const StyleRow& row : kStyles) *slot(row.group, row.index) = {row.fill, row.border};
}

// The name must match in full and in case. Unlike a reset, this passes both colours through the
// alpha rule: for "Frc0", a fill of 0x00123456 and a border of 0 are stored as 0xFF123456 and
// 0xFF000000, so an omitted border turns opaque black. An unknown name changes nothing.
bool MapScheme::setColour(const std::string& name, uint32_t fill, uint32_t border) {
    for (const StyleRow& row : kStyles) {
        if (name != row.name) continue;
        *slot(row.group, row.index) = {opaqueUnlessTranslucent(fill), opaqueUnlessTranslucent(border)};
        return true;
    }
    return false;
}

}  // namespace korvel

// The records of the installed-maps list and of the country list: what
// the map registry tells about one map file or one country it serves.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class MapFile;

class MapListItem : public ListItem {
public:
    // A row grows with the map's countries: the list measures each one.
    MapListItem() { standardHeight = 0; }
    UIRow* createRow() override;

    std::string displayName;
    std::string versionText;    // "major.minor"
    std::string buildDateText;  // markup: red for a map that needs a companion
    std::optional<std::string> description;
    std::string packageName;
    MapFile* map = nullptr;  // not owned; the row reads its registry flags
};

class CountryItem : public ListItem {
public:
    UIRow* createRow() override;

    std::optional<std::string> name;
    uint16_t countryCode = 0;
    MapFile* map = nullptr;  // the map that serves the country; not owned
};

}  // namespace korvel

// The records of the installed-maps list and of the country list: what
// the map registry tells about one map file or one country it serves.
#pragma once

#include "ui/lists/ListItem.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class MapFile;

// A map of a country split over several files whose release differs from
// the other parts' (a part without its matching companions).
bool releaseMismatch(uint32_t registryFlags);

// "year/month/day hour:minute" of a release text made of the date digits, a
// separator, the hour, a separator and the minute; the pieces a shorter text
// lacks stay empty.
std::string displayDate(const std::string& releaseText);

// A map file's name: its path's last component up to its first '.'.
std::string mapFileName(const std::string& path);

class MapListItem : public ListItem {
public:
    // A row grows with the map's countries: the list measures each one.
    MapListItem() { standardHeight = 0; }
    // The record of a map of the registry, as it is now.
    explicit MapListItem(MapFile& map);
    UIRow* createRow() override;

    std::string path;
    std::string displayName;
    std::string versionText;    // "major.minor"
    std::string dateText;       // the map's release text
    std::string buildDateText;  // markup: red for a map that needs a companion
    std::optional<std::string> description;
    std::string packageName;  // the map's product identifier
    uint32_t flags = 0;       // the registry flags when the record was made
    MapFile* map = nullptr;   // not owned; the row reads its registry flags
};

class CountryItem : public ListItem {
public:
    UIRow* createRow() override;
    bool shownTexts(std::string& title, std::string& subtitle) const override {
        title = name.value_or("");
        subtitle.clear();
        return true;
    }

    std::optional<std::string> name;
    uint16_t countryCode = 0;
    MapFile* map = nullptr;  // the map that serves the country; not owned
};

}  // namespace korvel

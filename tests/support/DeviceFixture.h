// Lays out a fake device under a temporary KORVEL_ROOT: the program folder
// with its customisation table "navigation.chc", and a storage card whose
// folder named after the application holds the installed data (archives,
// a voices folder and maps written by the map writer).
#pragma once

#include "customisation/CustomisationTableWriter.h"
#include "map/MapWriter.h"
#include "support/TempDir.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvel::test {

mapwriter::MapHeaderFields fixtureMapHeader();

// One map file of the fixture.
struct FixtureMap {
    // Folder below the installed-data folder.
    std::string folder = "maps";
    std::string fileName = "map.map";
    // Package "KV-TEST-01", ISO code "TST", release "2026.01", description
    // "Test map", country 1, version 2.18.
    mapwriter::MapHeaderFields header = fixtureMapHeader();
    bool routingGraph = true;
    // Written into the map's settings section when given.
    std::optional<std::string> settingsXml;
};

// One record of the shield library.
struct FixtureShield {
    uint8_t kind = 2;
    // A colour set (kind 1): colours B, C and A. A drawn shield: its value,
    // the drawing's offset (filled in when a drawing is given), corner 1 and
    // corner 2 (x in the high 16 bits).
    uint32_t words[4] = {0, 0, 0, 0};
    // The drawing, when width or height is not 0: both as varints, then data.
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> data;
};

// The bytes of the library entry "lib": the highest index, the records,
// then the drawings.
std::vector<uint8_t> shieldLibraryBytes(const std::vector<FixtureShield>& shields);

class DeviceFixture {
public:
    static constexpr const char* kApplicationName = "KorvelTest";
    static constexpr const char* kModel = "TestModel";

    // Sets KORVEL_ROOT to a new temporary folder with program/ and cards/card1/.
    DeviceFixture();
    // Restores the previous KORVEL_ROOT.
    ~DeviceFixture();
    DeviceFixture(const DeviceFixture&) = delete;
    DeviceFixture& operator=(const DeviceFixture&) = delete;

    std::string root() const { return dir_.path().string(); }
    std::string programFolder() const;
    std::string cardFolder() const;
    // The installed data on the card: cards/card1/<application name>.
    std::string installedFolder() const;

    // "navigation.chc" in the program folder: entry 3 the application name,
    // entry 4 the model, then the extra entries.
    void writeCustomisation(const std::vector<tools::ChcEntry>& extra = {}) const;
    // "images.zbi", "shields.zbi" (a colour set and a drawn shield of 40 x 20)
    // and an empty voices folder in the installed folder.
    void writeInstalledData() const;
    // "shields.zbi" in the installed folder holding the entry "lib"; answers its path.
    std::string writeShieldLibrary(const std::vector<FixtureShield>& shields) const;
    // An archive in the installed folder with the given entries; answers its path.
    std::string writeArchive(const std::string& name,
                             const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) const;
    // Writes a map with one road between two nodes; answers its path.
    std::string writeMap(const FixtureMap& map) const;
    // Path of a file below the root (parent folders are created).
    std::string file(const std::string& relative) const { return dir_.file(relative); }

private:
    TempDir dir_;
    std::optional<std::string> previousRoot_;
};

}  // namespace korvel::test

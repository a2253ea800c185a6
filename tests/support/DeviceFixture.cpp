#include "support/DeviceFixture.h"

#include "ChcWriter.h"
#include "mapwriter/MapContentWriter.h"
#include "mapwriter/MapWriter.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace korvel::test {

namespace {

constexpr uint32_t kMapSettingsSection = 0x5008;
constexpr int32_t kMapX = 600000;

}  // namespace

DeviceFixture::DeviceFixture() {
    if (const char* previous = std::getenv("KORVEL_ROOT")) {
        previousRoot_ = previous;
    }
    std::filesystem::create_directories(programFolder());
    std::filesystem::create_directories(installedFolder());
    setenv("KORVEL_ROOT", root().c_str(), 1);
}

DeviceFixture::~DeviceFixture() {
    if (previousRoot_) {
        setenv("KORVEL_ROOT", previousRoot_->c_str(), 1);
    } else {
        unsetenv("KORVEL_ROOT");
    }
}

std::string DeviceFixture::programFolder() const {
    return root() + "/program";
}

std::string DeviceFixture::cardFolder() const {
    return root() + "/cards/card1";
}

std::string DeviceFixture::installedFolder() const {
    return cardFolder() + "/" + kApplicationName;
}

void DeviceFixture::writeCustomisation(const std::vector<FixtureCustomEntry>& extra) const {
    using tools::ChcEntry;
    std::vector<ChcEntry> entries = {
        ChcEntry{3, ChcEntry::Text, 0, kApplicationName},
        ChcEntry{4, ChcEntry::Text, 0, kModel},
    };
    for (const FixtureCustomEntry& e : extra) {
        entries.push_back(e.text ? ChcEntry{e.id, ChcEntry::Text, 0, *e.text}
                                 : ChcEntry{e.id, ChcEntry::Number, e.number, {}});
    }
    const std::vector<uint8_t> bytes = tools::chcBytes(entries);
    if (!mapwriter::writeFileBytes(programFolder() + "/navigation.chc", bytes)) {
        throw std::runtime_error("cannot write the customisation table");
    }
}

void DeviceFixture::writeInstalledData() const {
    std::filesystem::create_directories(installedFolder() + "/voices");
    dir_.write("cards/card1/" + std::string(kApplicationName) + "/images.zbi", "");
}

std::string DeviceFixture::writeMap(const FixtureMap& map) const {
    mapwriter::MapWriter writer;
    mapwriter::MapHeaderFields& header = writer.header();
    header.versionMajor = map.versionMajor;
    header.versionMinor = map.versionMinor;
    header.description = map.description;
    header.packageCode = map.packageCode;
    header.isoCode = map.isoCode;
    header.releaseText = map.releaseText;
    header.countries = map.countries;
    if (map.settingsXml) {
        std::vector<uint8_t> body(map.settingsXml->begin(), map.settingsXml->end());
        body.push_back(0);
        writer.addSection(kMapSettingsSection, std::move(body));
    }
    if (map.routingGraph) {
        mapwriter::MapContentWriter content(map.versionMajor, map.versionMinor);
        const uint32_t a = content.addNode({kMapX, 0});
        const uint32_t b = content.addNode({kMapX + 1000, 0});
        mapwriter::Road road;
        road.from = a;
        road.to = b;
        road.points = {{kMapX, 0}, {kMapX + 1000, 0}};
        content.addRoad(road);
        if (!content.writeTo(writer)) {
            throw std::runtime_error("cannot lay out the map content: " + content.error());
        }
    }
    const std::string path = dir_.file("cards/card1/" + std::string(kApplicationName) + "/" + map.folder + "/" +
                                       map.fileName);
    std::string error;
    if (!writer.finish(path, &error)) {
        throw std::runtime_error("cannot write the map: " + error);
    }
    return path;
}

}  // namespace korvel::test

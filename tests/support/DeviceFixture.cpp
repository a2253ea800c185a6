/*
 * Creates the folders and files of a fake device so that code reading KORVEL_ROOT finds a complete
 * installation. The constructor makes the folders and points the variable at them; the write
 * methods then add files on request, and the destructor puts the variable back. Archives, shield
 * libraries and maps are produced by the project's own writers, and a failed write throws, so a
 * test stops at its setup.
 */
#include "support/DeviceFixture.h"

#include "archive/ZbiWriter.h"
#include "customisation/CustomisationTableWriter.h"
#include "map/ByteBuffer.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace korvel::test {

namespace {

constexpr uint32_t kMapSettingsSection = 0x5008;
constexpr int32_t kMapX = 600000;

}  // namespace

// The old value is copied before setenv, which may invalidate the pointer from getenv. The
// variable belongs to the whole process, so fixtures that overlap must be destroyed in reverse
// order of creation.
DeviceFixture::DeviceFixture() {
    if (const char* previous = std::getenv("KORVEL_ROOT")) {
        previousRoot_ = previous;
    }
    std::filesystem::create_directories(programFolder());
    std::filesystem::create_directories(installedFolder());
    setenv("KORVEL_ROOT", root().c_str(), 1);
}

DeviceFixture::~DeviceFixture() {
    // An optional tells an unset variable from an empty one: the first is unset again, the second
    // set back to "".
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

mapwriter::MapHeaderFields fixtureMapHeader() {
    mapwriter::MapHeaderFields header;
    header.packageCode = "KV-TEST-01";
    header.isoCode = "TST";
    header.releaseText = "2026.01";
    header.description = "Test map";
    header.countries = {1};
    return header;
}

void DeviceFixture::writeCustomisation(const std::vector<tools::ChcEntry>& extra) const {
    using tools::ChcEntry;
    std::vector<ChcEntry> entries = {
        ChcEntry::makeText(3, kApplicationName),
        ChcEntry::makeText(4, kModel),
    };
    // Extra entries follow the two fixed ones in the order given; nothing here filters out a
    // repeated number.
    entries.insert(entries.end(), extra.begin(), extra.end());
    const std::vector<uint8_t> bytes = tools::chcBytes(entries);
    if (!mapwriter::writeFileBytes(programFolder() + "/navigation.chc", bytes)) {
        throw std::runtime_error("cannot write the customisation table");
    }
}

void DeviceFixture::writeInstalledData() const {
    std::filesystem::create_directories(installedFolder() + "/voices");
    // The entry holds just the first four bytes of the PNG signature, so it can't be decoded as an
    // image.
    writeArchive("images.zbi", {{"splash.png", {0x89, 'P', 'N', 'G'}}});
    FixtureShield colours;
    colours.kind = 1;
    colours.words[0] = 0xFF0000FF;
    // Keeps the default kind 2. Its data stays empty, so the drawing consists of the width and
    // height alone.
    FixtureShield motorway;
    motorway.words[0] = 1;
    motorway.width = 40;
    motorway.height = 20;
    writeShieldLibrary({colours, motorway});
}

std::string DeviceFixture::writeArchive(
    const std::string& name, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) const {
    std::vector<tools::ZbiEntrySpec> specs;
    for (const auto& [entryName, bytes] : entries) {
        specs.push_back(tools::ZbiEntrySpec{entryName, bytes});
    }
    std::vector<uint8_t> archive;
    std::string error;
    if (!tools::buildZbi(specs, tools::ZbiInfoSpec{}, archive, error)) {
        throw std::runtime_error("cannot build the archive " + name + ": " + error);
    }
    const std::string path = installedFolder() + "/" + name;
    if (!mapwriter::writeFileBytes(path, archive)) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::string DeviceFixture::writeShieldLibrary(const std::vector<FixtureShield>& shields) const {
    return writeArchive("shields.zbi", {{"lib", shieldLibraryBytes(shields)}});
}

// Each record takes 17 bytes, one for the kind and four words of 4, after a 4-byte highest index.
// Two shields therefore store index 1 and have their drawings start at 4 + 2 * 17 = 38. The list
// must hold at least one shield, since the index is the size less one.
std::vector<uint8_t> shieldLibraryBytes(const std::vector<FixtureShield>& shields) {
    mapwriter::ByteBuffer records;
    mapwriter::ByteBuffer drawings;
    const uint32_t drawingsStart = 4 + 17 * static_cast<uint32_t>(shields.size());
    records.u32(static_cast<uint32_t>(shields.size()) - 1);
    for (const FixtureShield& shield : shields) {
        uint32_t words[4] = {shield.words[0], shield.words[1], shield.words[2], shield.words[3]};
        if (shield.width != 0 || shield.height != 0) {
            // Taken before the drawing is appended, so drawings.size() is where this one begins.
            // The offset counts from the start of the entry and replaces the words[1] the caller
            // gave; the change is made in a copy.
            words[1] = drawingsStart + drawings.size();
            drawings.mbUint32(shield.width);
            drawings.mbUint32(shield.height);
            drawings.append(shield.data);
        }
        records.u8(shield.kind);
        for (uint32_t word : words) {
            records.u32(word);
        }
    }
    // Drawings can follow only once all records are written, as the offsets assume.
    records.append(drawings.bytes());
    return records.take();
}

std::string DeviceFixture::writeMap(const FixtureMap& map) const {
    mapwriter::MapWriter writer;
    writer.header() = map.header;
    // An empty string still writes a section, holding just the closing zero byte; without a value
    // there is no section at all.
    if (map.settingsXml) {
        std::vector<uint8_t> body(map.settingsXml->begin(), map.settingsXml->end());
        body.push_back(0);
        writer.addSection(kMapSettingsSection, std::move(body));
    }
    if (map.routingGraph) {
        // Takes the version from the same header the writer uses, so the content and the header
        // agree on it.
        mapwriter::MapContentWriter content(map.header.versionMajor, map.header.versionMinor);
        const uint32_t a = content.addNode({kMapX, 0});
        const uint32_t b = content.addNode({kMapX + 1000, 0});
        mapwriter::Road road;
        road.from = a;
        road.to = b;
        // The line starts and ends exactly at the positions of nodes a and b, 1000 units apart in
        // x.
        road.points = {{kMapX, 0}, {kMapX + 1000, 0}};
        content.addRoad(road);
        if (!content.writeTo(writer)) {
            throw std::runtime_error("cannot lay out the map content: " + content.error());
        }
    }
    // Same place as installedFolder(), but spelled relative to the root because dir_.file also
    // creates the parent folders, such as "maps".
    const std::string path =
        dir_.file("cards/card1/" + std::string(kApplicationName) + "/" + map.folder + "/" + map.fileName);
    std::string error;
    if (!writer.finish(path, &error)) {
        throw std::runtime_error("cannot write the map: " + error);
    }
    return path;
}

}  // namespace korvel::test

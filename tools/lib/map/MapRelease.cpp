/*
 * Rewrites an existing map file with a new release header or with one more section, carrying the
 * section bodies over as raw bytes. Both writers open the input as a MapFile, fill the MapWriter's
 * header, copy the sections and then finish the output. The header has to be complete before the
 * first section is added, since each body's offset is compared with the input's as it goes in.
 */
#include "map/MapRelease.h"

#include "core/io/File.h"
#include "map/MapWriter.h"
#include "mapdata/MapFile.h"

#include <cctype>
#include <vector>

namespace korvel::mapwriter {

// Replaces whatever follows the last dash with the release's year and month: "AB-CD-2023.01" with
// "20240315 10:00:00" gives "AB-CD-2024.03". A code without a dash is kept whole as the stem, and
// a release under six characters yields the stem alone.
std::string releaseProductCode(const std::string& productCode, const std::string& release) {
    const size_t dash = productCode.rfind('-');
    const std::string stem = dash == std::string::npos ? productCode : productCode.substr(0, dash);
    if (release.size() < 6) return stem;
    return stem + "-" + release.substr(0, 4) + "." + release.substr(4, 2);
}

namespace {

// Two digits of the text at `at` as a number from low to high.
bool twoDigitsIn(const std::string& text, size_t at, int low, int high) {
    // Reads `at` and `at + 1` unchecked, so the caller must have tested the length. The casts
    // matter because isdigit is undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(text[at])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
        return false;
    }
    const int value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return value >= low && value <= high;
}

// Stamps the package code with the release as well, so a caller that keeps the old release must
// put the original code back.
void copyHeader(const MapFile& map, const std::string& release, MapHeaderFields& header) {
    header.versionMajor = map.versionMajor();
    header.versionMinor = map.versionMinor();
    header.headerWord = map.headerWord();
    header.overviewGrid = map.overviewGrid();
    header.detailGrid = map.detailGrid();
    header.description = map.description();
    header.packageCode = releaseProductCode(map.packageCode(), release);
    header.releaseText = release;
    header.isoCode = map.isoCode();
    header.reservedText = map.reservedText();
    header.countries = map.countries();
    header.neighbourCountries = map.neighbourCountries();
    header.trafficSide = map.trafficSide();
    header.addressFlags = map.addressFlags();
    header.speedsInMph = map.speedsInMph();
    header.origins[0] = map.origin(0);
    header.origins[1] = map.origin(1);
}

// The sections of the map at `in`, each at the file offset it has there:
// sections point at each other by offset.
bool copySections(const MapFile& map, const std::string& in, MapWriter& writer, std::string& error) {
    File file;
    if (!file.openRandom(in)) {
        error = in + ": cannot be read";
        return false;
    }
    for (const MapSection& section : map.listSections()) {
        std::vector<uint8_t> body(section.length);
        // A short read counts as a failure, so a truncated input cannot yield a partly filled
        // body.
        if (file.seekTo(section.offset) < 0 ||
            file.read(body.data(), section.length) != static_cast<int64_t>(section.length)) {
            error = in + ": a section cannot be read";
            return false;
        }
        const size_t index = writer.addSection(section.id, std::move(body));
        // A header of another length than the input's would shift the bodies and break the offsets
        // stored inside them.
        if (writer.sectionBodyOffset(index) != section.offset) {
            error = in + ": the new header would move the sections";
            return false;
        }
    }
    return true;
}

}  // namespace

bool isReleaseText(const std::string& release) {
    // "YYYYMMDD HH:MM:SS": the registry orders releases by this text and the
    // recents turn it into a time, so nothing else may stand in the header.
    if (release.size() != 17 || release[8] != ' ' || release[11] != ':' || release[14] != ':') return false;
    // Safe to index only after the length test above. Each field is checked by itself, so the
    // day's limit is 31 whatever the month.
    return twoDigitsIn(release, 0, 0, 99) && twoDigitsIn(release, 2, 0, 99) && twoDigitsIn(release, 4, 1, 12) &&
           twoDigitsIn(release, 6, 1, 31) && twoDigitsIn(release, 9, 0, 23) && twoDigitsIn(release, 12, 0, 59) &&
           twoDigitsIn(release, 15, 0, 59);
}

// A `country` of 0 keeps the country list as it is; another value replaces only its first entry.
bool writeMapRelease(const std::string& in, const std::string& out, const std::string& release, std::string& error,
                     uint16_t country) {
    if (!isReleaseText(release)) {
        error = "\"" + release + "\" is no release text \"YYYYMMDD HH:MM:SS\"";
        return false;
    }
    MapFile map;
    if (!map.open(in)) {
        error = in + ": " + map.lastError();
        return false;
    }
    MapWriter writer;
    copyHeader(map, release, writer.header());
    // The list keeps its length, so that the sections keep their offsets.
    if (country != 0 && !writer.header().countries.empty()) writer.header().countries.front() = country;
    // The output path is first used in finish, so a failed copy leaves `out` untouched.
    return copySections(map, in, writer, error) && writer.finish(out, &error);
}

bool writeMapWithSection(const std::string& in, const std::string& out, uint32_t id, std::vector<uint8_t> body,
                         std::string& error) {
    MapFile map;
    if (!map.open(in)) {
        error = in + ": " + map.lastError();
        return false;
    }
    MapWriter writer;
    copyHeader(map, map.releaseText(), writer.header());
    // Undoes copyHeader's restamping, as this map stays the same release.
    writer.header().packageCode = map.packageCode();
    if (!copySections(map, in, writer, error)) return false;
    // Added last, so the copied sections keep their offsets.
    writer.addSection(id, std::move(body));
    return writer.finish(out, &error);
}

}  // namespace korvel::mapwriter

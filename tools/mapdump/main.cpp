// mapdump FILE: prints the header and the section chain of a map file and
// runs the whole-file check. Exit status 0 when the header is accepted, 1 with
// the reason on stderr when it is rejected, 2 on a usage error.
// mapdump FILE --near LAT,LON | --rect LAT1,LON1,LAT2,LON2 | --node ID |
// --cell COL,ROW (any number of them): answers those queries instead.
#include "Queries.h"
#include "datafile/PageCache.h"
#include "mapdata/MapFile.h"
#include "usage/ToolUsage.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using korvel::GridDescriptor;

const char* const kUsage =
    "usage: mapdump FILE [--near LAT,LON] [--rect LAT1,LON1,LAT2,LON2] [--node ID] [--cell COL,ROW]\n"
    "  FILE alone: the header, the section chain and the whole-file check\n"
    "  --near LAT,LON   the nearest road to a position\n"
    "  --rect A,B,C,D   the roads in a rectangle between two corners LAT,LON\n"
    "  --node ID        a routing node and its links\n"
    "  --cell COL,ROW   one cell of the detail grid\n";

int usageError(const std::string& message) {
    return korvel::tools::usageError("mapdump", message, kUsage);
}
using korvel::MapFile;

// An empty list still prints its label, so the line is present for every map.
void printList(const char* label, const std::vector<uint16_t>& codes) {
    std::printf("%s", label);
    for (uint16_t code : codes) {
        std::printf(" %u", code);
    }
    std::printf("\n");
}

void printGrid(const char* label, const GridDescriptor& grid) {
    std::printf("%s grid x %d..%d y %d..%d cells %ux%u rows %u columns %u index %u\n", label, grid.minX, grid.maxX,
                grid.minY, grid.maxY, grid.cellWidth, grid.cellHeight, grid.rows, grid.columns, grid.indexOffset);
}

void printHeader(MapFile& map) {
    std::printf("version %u.%u\n", map.versionMajor(), map.versionMinor());
    std::printf("description \"%s\"\n", map.description().c_str());
    std::printf("package \"%s\"\n", map.packageCode().c_str());
    std::printf("release \"%s\"\n", map.releaseText().c_str());
    std::printf("iso \"%s\"\n", map.isoCode().c_str());
    // This line appears only for format versions that have the field, so the number of header
    // lines depends on the map's version.
    if (korvel::mapHasReservedText(map.versionMajor(), map.versionMinor())) {
        std::printf("reserved text \"%s\"\n", map.reservedText().c_str());
    }
    printList("countries", map.countries());
    printList("neighbours", map.neighbourCountries());
    printGrid("overview", map.overviewGrid());
    printGrid("detail", map.detailGrid());
    std::printf("flags header word 0x%04X traffic side %d address flags %u miles per hour %d\n", map.headerWord(),
                map.trafficSide(), map.addressFlags(), map.speedsInMph());
    for (int i = 0; i < 2; ++i) {
        const korvel::MapOrigin& origin = map.origin(i);
        std::printf("origin %d y %d x %d reserved %u\n", i, origin.y, origin.x, origin.reserved);
    }
    std::printf("file size %u directory %u\n", map.fileSize(), map.directoryOffset());
}

}  // namespace

// The whole command line is checked before the page cache is set up or the map opened, so a wrong
// last option gives status 2 and no partial answers.
int main(int argc, char** argv) {
    // Help comes first; otherwise "--help" would be reported as an unknown option.
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    // All four options are marked as taking a value, which lets a southern latitude such as
    // "-33.9,151.2" through.
    const std::string unknown = korvel::tools::unknownOption(
        argc, argv, {{"--near", true}, {"--rect", true}, {"--node", true}, {"--cell", true}});
    if (!unknown.empty()) return usageError(unknown);
    // The program name and FILE make two arguments and each query adds two, so a valid count is
    // even: 4 means one query, while 3 or 5 leaves an option without its value.
    if (argc < 2 || argc % 2 != 0) return usageError(argc < 2 ? "no map file given" : "an option without its value");
    // With six arguments this gives (6 - 2) / 2 = 2 queries. The check above guarantees at least
    // two arguments, so the subtraction cannot go negative.
    std::vector<korvel::mapdump::Query> queries(size_t(argc - 2) / 2);
    for (size_t i = 0; i < queries.size(); ++i) {
        std::string error;
        // Query i has its option at 2 + 2i and its value at 3 + 2i, so the second is read from
        // argv[4] and argv[5]. FILE must come first: in "--near 1,2 FILE" the text "1,2" lands in
        // an option's place and is rejected.
        if (!korvel::mapdump::parseQuery(argv[2 + 2 * i], argv[3 + 2 * i], queries[i], error)) {
            return usageError(error);
        }
    }
    // Declared before the map, so it is destroyed after it.
    korvel::ScopedPageCache pageCache;
    if (!pageCache.cache().isValid()) {
        std::fprintf(stderr, "mapdump: out of memory for the page cache\n");
        return 1;
    }
    MapFile map;
    if (!map.open(argv[1])) {
        std::fprintf(stderr, "mapdump: %s: %s\n", argv[1], map.lastError().c_str());
        return 1;
    }
    if (!queries.empty()) {
        for (const korvel::mapdump::Query& query : queries) {
            // The first query that fails ends the run with status 1; the answers before it are
            // already printed.
            if (!korvel::mapdump::runQuery(map, query)) return 1;
        }
        return 0;
    }
    printHeader(map);
    for (const korvel::MapSection& section : map.listSections()) {
        std::printf("section 0x%X offset %u length %u\n", section.id, section.offset, section.length);
    }
    korvel::ChecksumProgress progress;
    // Nothing here sets this flag, so the check is not cancelled.
    std::atomic<bool> cancel{false};
    // A damaged file is only reported in the text and the status stays 0, so a script has to read
    // this line.
    std::printf("checksum %s\n", map.verifyChecksum(progress, cancel) ? "ok" : "damaged");
    return 0;
}

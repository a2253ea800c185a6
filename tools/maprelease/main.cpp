// maprelease IN OUT RELEASE [COUNTRY]: writes the map IN as the release
// RELEASE ("YYYYMMDD HH:MM:SS") to OUT, with the product code of that
// release; COUNTRY replaces the first code of its country list.
// Exit status 0, 1 with the reason on stderr, 2 on a usage error.
#include "datafile/PageCache.h"
#include "map/MapRelease.h"
#include "usage/ToolUsage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kUsage =
    "usage: maprelease IN OUT RELEASE [COUNTRY]\n"
    "  IN       a map file\n"
    "  OUT      the map file to write\n"
    "  RELEASE  the release text, \"YYYYMMDD HH:MM:SS\"\n"
    "  COUNTRY  the country code (1 to 65534) that replaces the map's first one\n";

}  // namespace

int main(int argc, char** argv) {
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {}); !unknown.empty()) {
        return korvel::tools::usageError("maprelease", unknown, kUsage);
    }
    if (argc != 4 && argc != 5)
        return korvel::tools::usageError("maprelease", "IN, OUT and RELEASE are needed", kUsage);
    unsigned long country = 0;
    if (argc == 5) {
        char* end = nullptr;
        country = std::strtoul(argv[4], &end, 10);
        if (end == argv[4] || *end != '\0' || country == 0 || country >= 65535) {
            return korvel::tools::usageError("maprelease", std::string("no country code: ") + argv[4], kUsage);
        }
    }
    korvel::ScopedPageCache pageCache;
    std::string error;
    if (!korvel::mapwriter::writeMapRelease(argv[1], argv[2], argv[3], error, uint16_t(country))) {
        std::fprintf(stderr, "maprelease: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

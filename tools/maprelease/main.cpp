// maprelease IN OUT RELEASE: writes the map IN as the release RELEASE
// ("YYYYMMDD HH:MM:SS") to OUT, with the product code of that release.
// Exit status 0, 1 with the reason on stderr, 2 on a usage error.
#include "common/ToolUsage.h"
#include "datafile/PageCache.h"
#include "map/MapRelease.h"

#include <cstdio>
#include <string>

namespace {

const char* const kUsage =
    "usage: maprelease IN OUT RELEASE\n"
    "  IN       a map file\n"
    "  OUT      the map file to write\n"
    "  RELEASE  the release text, \"YYYYMMDD HH:MM:SS\"\n";

}  // namespace

int main(int argc, char** argv) {
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {}); !unknown.empty()) {
        return korvel::tools::usageError("maprelease", unknown, kUsage);
    }
    if (argc != 4) return korvel::tools::usageError("maprelease", "IN, OUT and RELEASE are needed", kUsage);
    korvel::ScopedPageCache pageCache;
    std::string error;
    if (!korvel::mapwriter::writeMapRelease(argv[1], argv[2], argv[3], error)) {
        std::fprintf(stderr, "maprelease: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

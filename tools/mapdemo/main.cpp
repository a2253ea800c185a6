// mapdemo IN OUT SCRIPT: writes the map IN to OUT with the demo script
// SCRIPT (text lines "delay,type,first,second//comment", as the program's
// demo files) as its demonstration section, which the in-store
// demonstration plays.
// Exit status 0, 1 with the reason on stderr, 2 on a usage error.
#include "datafile/PageCache.h"
#include "map/ByteBuffer.h"
#include "map/MapRelease.h"
#include "navigation/gpslog/DemoPlayer.h"
#include "usage/ToolUsage.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char* const kUsage =
    "usage: mapdemo IN OUT SCRIPT\n"
    "  IN      a map file\n"
    "  OUT     the map file to write\n"
    "  SCRIPT  a demo script of text lines \"delay,type,first,second//comment\"\n";

// The script's events as the section holds them: delay, type and the two
// values as variable-length numbers, one event after the other.
bool encodeScript(const std::string& path, korvel::mapwriter::ByteBuffer& section, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        korvel::DemoEvent event;
        if (!korvel::DemoPlayer::parseLine(line, event)) {
            error = path + ": line " + std::to_string(number) + " is no demo event";
            return false;
        }
        section.mbUint32(event.delay);
        section.mbInt32(event.type);
        section.mbInt32(event.first);
        section.mbInt32(event.second);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {}); !unknown.empty()) {
        return korvel::tools::usageError("mapdemo", unknown, kUsage);
    }
    if (argc != 4) return korvel::tools::usageError("mapdemo", "IN, OUT and SCRIPT are needed", kUsage);
    korvel::ScopedPageCache pageCache;
    korvel::mapwriter::ByteBuffer section;
    std::string error;
    if (!encodeScript(argv[3], section, error) ||
        !korvel::mapwriter::writeMapWithSection(argv[1], argv[2], korvel::DemoPlayer::kDemoSection, section.take(),
                                                error)) {
        std::fprintf(stderr, "mapdemo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

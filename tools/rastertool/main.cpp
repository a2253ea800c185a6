// rastertool world PICTURE OUT.zbi
// rastertool imagery PICTURE FOLDER LAT,LON [SIDE_M]
// Builds the world overview raster archive, or an imagery tile set (region
// index, tile index files, zone file) around a position, from a picture of
// the whole world. Exit 0 on success, 1 when the picture cannot be read or
// the files cannot be written, 2 on a usage error.
#include "common/ToolPosition.h"
#include "common/ToolUsage.h"
#include "common/WholeNumber.h"
#include "graphics/image/Image.h"
#include "map/MapWriter.h"
#include "raster/RasterTiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace korvel;

namespace {

const char kUsage[] =
    "usage: rastertool world PICTURE OUT.zbi\n"
    "       rastertool imagery PICTURE FOLDER LAT,LON [SIDE_M]\n"
    "  world    the world overview raster archive from a picture of the whole world\n"
    "  imagery  the imagery tiles around LAT,LON (latitude -80 to 84), SIDE_M metres a side\n"
    "           (1024 to 16384, default 4096), into FOLDER\n";

int failure(const std::string& message) {
    std::fprintf(stderr, "rastertool: %s\n", message.c_str());
    return 1;
}

// The imagery's arguments, checked before the picture is read.
bool readImagerySpec(int argc, char** argv, tools::ImagerySpec& spec, std::string& folder, std::string& error) {
    folder = argv[3];
    if (folder.empty()) {
        error = "FOLDER is empty: name the folder the tiles go to";
        return false;
    }
    if (folder.back() != '/') folder += '/';
    tools::ToolPosition position;
    // The tiles are cut in UTM zones, which end there.
    if (!tools::parseToolPosition(argv[4], position, error, tools::LatitudeRange{-80, 84})) return false;
    spec.centre = position.point();
    if (argc > 5 && (!tools::parseWholeNumber(std::string_view(argv[5]), spec.sideMetres) || spec.sideMetres < 1024 ||
                     spec.sideMetres > 16384)) {
        error = std::string("SIDE_M ") + argv[5] + ": must be 1024 to 16384";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::asksForHelp(argc, argv)) return tools::printUsage(kUsage);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command != "world" && command != "imagery")
        return tools::usageError("rastertool", command.empty() ? "no command given" : "unknown command " + command,
                                 kUsage);
    const int wanted = command == "world" ? 4 : 5;
    if (argc < wanted || argc > wanted + (command == "imagery" ? 1 : 0))
        return tools::usageError("rastertool", argc < wanted ? "too few arguments" : "too many arguments", kUsage);
    std::string error;
    tools::ImagerySpec spec;
    std::string folder;
    if (command == "imagery" && !readImagerySpec(argc, argv, spec, folder, error))
        return tools::usageError("rastertool", error, kUsage);

    std::unique_ptr<Image> world = Image::loadPath(argv[2]);
    if (!world || !world->pixels || !world->rgb24) return failure(std::string("cannot read the picture ") + argv[2]);
    if (command == "world") {
        std::vector<uint8_t> archive;
        if (!tools::buildWorldRasterArchive(*world, archive, error)) return failure(error);
        if (!mapwriter::writeFileBytes(argv[3], archive)) return failure(std::string("cannot write ") + argv[3]);
        return 0;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!tools::writeImagery(*world, folder, spec, error)) return failure(error);
    return 0;
}

// rastertool world PICTURE OUT.zbi
// rastertool imagery PICTURE FOLDER LAT,LON [SIDE_M]
// rastertool aerial PICTURE FOLDER LAT,LON [TILES]
// Builds the world overview raster archive, an imagery tile set (region
// index, tile index files, zone file) or an aerial tile folder (Web-Mercator
// tiles of four levels) around a position, from a picture of the whole world. Exit 0 on success, 1 when the picture
// cannot be read or the files cannot be written, 2 on a usage error.
#include "common/ToolPosition.h"
#include "common/WholeNumber.h"
#include "graphics/image/Image.h"
#include "map/MapWriter.h"
#include "raster/RasterTiles.h"
#include "usage/ToolUsage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace korvel;

namespace {

const char kUsage[] =
    "usage: rastertool world PICTURE OUT.zbi\n"
    "       rastertool imagery PICTURE FOLDER LAT,LON [SIDE_M]\n"
    "       rastertool aerial PICTURE FOLDER LAT,LON [TILES]\n"
    "  world    the world overview raster archive from a picture of the whole world\n"
    "  imagery  the imagery tiles around LAT,LON (latitude -80 to 84), SIDE_M metres a side\n"
    "           (1024 to 16384, default 4096), into FOLDER\n";

int failure(const std::string& message) {
    std::fprintf(stderr, "rastertool: %s\n", message.c_str());
    return 1;
}

// The imagery's and the aerial tiles' arguments, checked before the picture
// is read: the folder, the position and the optional size (`sideName` in
// [low, high]).
struct CutArguments {
    std::string folder;
    MapPoint centre;
    int32_t size = 0;
};

bool readCutArguments(int argc, char** argv, tools::LatitudeRange latitudes, const char* sizeName, int32_t low,
                      int32_t high, CutArguments& cut, std::string& error) {
    cut.folder = argv[3];
    if (cut.folder.empty()) {
        error = "FOLDER is empty: name the folder the tiles go to";
        return false;
    }
    if (cut.folder.back() != '/') cut.folder += '/';
    tools::ToolPosition position;
    if (!tools::parseToolPosition(argv[4], position, error, latitudes)) return false;
    cut.centre = position.point();
    if (argc > 5 &&
        (!tools::parseWholeNumber(std::string_view(argv[5]), cut.size) || cut.size < low || cut.size > high)) {
        error =
            std::string(sizeName) + " " + argv[5] + ": must be " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::asksForHelp(argc, argv)) return tools::printUsage(kUsage);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command != "world" && command != "imagery" && command != "aerial")
        return tools::usageError("rastertool", command.empty() ? "no command given" : "unknown command " + command,
                                 kUsage);
    const int wanted = command == "world" ? 4 : 5;
    if (argc < wanted || argc > wanted + (command == "world" ? 0 : 1))
        return tools::usageError("rastertool", argc < wanted ? "too few arguments" : "too many arguments", kUsage);
    std::string error;
    CutArguments cut;
    // Imagery tiles are cut in UTM zones, which end at -80 and 84; the
    // Web-Mercator tiling ends near 85.05 either way.
    const bool imagery = command == "imagery";
    cut.size = imagery ? 4096 : 12;
    if (command != "world" &&
        !readCutArguments(argc, argv, imagery ? tools::LatitudeRange{-80, 84} : tools::LatitudeRange{-85, 85},
                          imagery ? "SIDE_M" : "TILES", imagery ? 1024 : 1, imagery ? 16384 : 64, cut, error))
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
    std::filesystem::create_directories(cut.folder, ec);
    if (command == "aerial") {
        if (!tools::writeAerialImagery(*world, cut.folder, cut.centre, cut.size, error)) return failure(error);
        return 0;
    }
    tools::ImagerySpec spec;
    spec.centre = cut.centre;
    spec.sideMetres = cut.size;
    if (!tools::writeImagery(*world, cut.folder, spec, error)) return failure(error);
    return 0;
}

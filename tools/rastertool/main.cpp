// rastertool world PICTURE OUT.zbi
// rastertool imagery PICTURE FOLDER LAT,LON [SIDE_M]
// Builds the world overview raster archive, or an imagery tile set (region
// index, tile index files, zone file) around a position, from a picture of
// the whole world. Exit 0 on success, 1 when the picture cannot be read or
// the files cannot be written, 2 on a usage error.
#include "geometry/WorldUnits.h"
#include "graphics/image/Image.h"
#include "map/MapWriter.h"
#include "raster/RasterTiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace korvel;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: rastertool world PICTURE OUT.zbi\n"
                 "       rastertool imagery PICTURE FOLDER LAT,LON [SIDE_M]\n");
    return 2;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "rastertool: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string command = argv[1];
    if (command != "world" && command != "imagery") return usage();
    if (command == "imagery" && argc < 5) return usage();
    std::unique_ptr<Image> world = Image::loadPath(argv[2]);
    if (!world || !world->pixels || !world->rgb24) return failure(std::string("cannot read the picture ") + argv[2]);

    std::string error;
    if (command == "world") {
        std::vector<uint8_t> archive;
        if (!tools::buildWorldRasterArchive(*world, archive, error)) return failure(error);
        if (!mapwriter::writeFileBytes(argv[3], archive)) return failure(std::string("cannot write ") + argv[3]);
        return 0;
    }
    double lat = 0, lon = 0;
    if (std::sscanf(argv[4], "%lf,%lf", &lat, &lon) != 2 || lat < -80 || lat > 84 || lon < -180 || lon > 180)
        return usage();
    tools::ImagerySpec spec;
    spec.centre = {degreesToUnitsD(lon), degreesToUnitsD(lat)};
    if (argc > 5) spec.sideMetres = std::atoi(argv[5]);
    if (spec.sideMetres < 1024 || spec.sideMetres > 16384) return usage();
    std::string folder = argv[3];
    if (folder.back() != '/') folder += '/';
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!tools::writeImagery(*world, folder, spec, error)) return failure(error);
    return 0;
}

// Cuts raster tiles out of one picture of the whole world (an equirectangular
// image, longitude -180..180 left to right, latitude 90..-90 top to bottom):
// the world overview raster archive at its seven levels, and an imagery tile
// set in the UTM grid (region index, tile index file, zone file) for a
// square around a position.
#pragma once

#include "geometry/MapPoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {
class Image;
}

namespace korvel::tools {

// Baseline JPEG of an RGB24 picture (a grey one with one byte a pixel when
// `components` is 1).
bool encodeJpeg(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>& out, int components = 3);
// Bytes of a JPEG up to the start of its scan data (the header block that
// tiles of one encoder share); 0 when there is no scan.
size_t jpegHeaderLength(const std::vector<uint8_t>& jpeg);

// The colour of the world picture at a position, bilinear.
void sampleWorld(const Image& world, double longitude, double latitude, uint8_t rgb[3]);

// The "WRaster.zbi" archive bytes: every tile of every level, named as the
// world raster reads them.
bool buildWorldRasterArchive(const Image& world, std::vector<uint8_t>& archive, std::string& error);

struct ImagerySpec {
    MapPoint centre;  // world units
    int32_t sideMetres = 4096;
    std::string regionName = "VADUZ.OWR";
    std::string regionCode = "LIE001";
};

// Writes data.owi, one north-up tile index file per imagery level and
// utmzone.cfg into `folder` (ending in '/').
bool writeImagery(const Image& world, const std::string& folder, const ImagerySpec& spec, std::string& error);

// Writes the aerial imagery tile folder: for each of the four levels,
// "<level>/<column>_<row>.jpg", north-up Web-Mercator tiles, tilesPerSide a
// side around the centre, into `folder` (ending in '/').
bool writeAerialImagery(const Image& world, const std::string& folder, const MapPoint& centre, int tilesPerSide,
                        std::string& error);

}  // namespace korvel::tools

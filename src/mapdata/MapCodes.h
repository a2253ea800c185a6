// The codes of the map format that readers, the renderer, the guidance and
// the map writers share: area layers, name record kinds, lane arrows and the
// tile layout of the world overview raster. A writer and its readers take
// them from here only, so they cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

// Area layers of the map drawing, in drawing order; each has a style and a
// scale threshold of its own.
enum AreaLayer : uint8_t {
    kOceanLayer = 0,
    kCountryLayer = 1,
    kAltimetry1Layer = 2,
    kAltimetry2Layer = 3,
    kAltimetry3Layer = 4,
    kAltimetry4Layer = 5,
    kAltimetry5Layer = 6,
    kAltimetry6Layer = 7,
    kBuildUpAreaLayer = 8,
    kIndustrialAreaLayer = 9,
    kAirportAreaLayer = 10,
    kRunwaysLayer = 11,
    kGreenAreaLayer = 12,
    kMajorBuildingsLayer = 13,
    kOtherBuildingsLayer = 14,
    kWaterAreaLayer = 15,
    kReserved1Layer = 16,
    kReserved2Layer = 17,
    kReserved3Layer = 18,
    kReserved4Layer = 19,
    kReserved5Layer = 20,
    kReserved6Layer = 21,
};
inline constexpr int kAreaLayerCount = 22;

// Kinds of name records (four bits): settlements by size, points of
// interest, and the kind reported for the empty record at offset 0.
enum NameKind : uint8_t {
    kNameKindCity = 0,
    kNameKindTown = 1,
    kNameKindVillage = 2,
    kNameKindHamlet = 3,
    kNameKindPoi = 6,
    kNameKindNone = 15,
};

// The 4-bit lane arrow codes of the junction lane section.
enum LaneArrowCode : uint8_t {
    kLaneArrowNone = 0,
    kLaneArrowThrough = 1,
    kLaneArrowLeft = 2,
    kLaneArrowRight = 3,
    kLaneArrowSlightLeft = 4,
    kLaneArrowSlightRight = 5,
    kLaneArrowSharpLeft = 6,
    kLaneArrowSharpRight = 7,
    kLaneArrowReverse = 8,
    kLaneArrowMergeToLeft = 9,
    kLaneArrowMergeToRight = 10,
    kLaneArrowThroughLeft = 11,
    kLaneArrowThroughRight = 12,
};

// The world overview raster ("WRaster.zbi"): JPEG tiles of the whole world
// at seven levels, each level a plate carrée picture cut into square tiles
// named "<level>/w_<level>_<number>", numbered row by row.
namespace worldraster {

inline constexpr int kLevels = 7;
inline constexpr int kTileSize = 256;
inline constexpr int32_t kWorldHalfWidth = 108193848;
inline constexpr int32_t kWorldHalfHeight = 54096924;
// World units per level pixel, and the world's width in level pixels.
inline constexpr std::array<float, kLevels> kThresholds = {20035.9f,   40071.79f,  60107.69f, 90161.54f,
                                                           135242.31f, 270484.63f, 432775.38f};
inline constexpr std::array<int, kLevels> kWorldWidths = {10800, 5400, 3600, 2400, 1600, 800, 500};

// Tiles per row at a level, a tile's number and its archive entry name.
constexpr int tilesPerRow(int level) {
    return kWorldWidths[level] / kTileSize + 1;
}
constexpr int tileNumber(int level, int row, int column) {
    return row * tilesPerRow(level) + column;
}
inline std::string tileEntryName(int level, int number) {
    const std::string l = std::to_string(level);
    return l + "/w_" + l + "_" + std::to_string(number);
}

}  // namespace worldraster
}  // namespace korvel

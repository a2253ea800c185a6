// The raster imagery's region index ("data.owi": one outline polygon per
// region) and the walk of a region's tile index file that finds the tiles
// covering a view. Process-wide state, used by the map-drawing thread only.
#pragma once

#include "mapdata/RasterTileFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

struct RasterPoint {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const RasterPoint&) const = default;
};

struct RegionPolygon {
    std::vector<int32_t> xs;
    std::vector<int32_t> ys;
    std::string name;
    RasterRect bounds;
};

// A tile (or the view) as a rotated rectangle: origin, size and the four
// corners turned by the tile file's base rotation.
struct RasterTileRecord {
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string name;
    std::array<RasterPoint, 4> corners{};

    static RasterTileRecord fromTile(int32_t originX, int32_t originY, int32_t width, int32_t height,
                                     int32_t rotationDegrees);
    static RasterTileRecord fromCorners(const std::array<RasterPoint, 4>& corners);
    RasterRect bounds() const;
};

// One tile handed to the raster layer: its image bytes and the rectangle from
// its origin to its opposite corner (origin x, origin y, corner x, corner y).
struct TileResult {
    std::vector<uint8_t> data;
    uint32_t zero = 0;
    std::array<int32_t, 4> rectangle{};
};

// Results of a query with one word per result that belongs to the raster
// layer and travels with its result.
struct TileSet {
    std::vector<std::unique_ptr<TileResult>> results;
    std::vector<uintptr_t> words;
};

struct TileQueryOutput {
    TileSet tiles;
    std::string text;      // the six-character text of the tile file
    int32_t rotation = 0;  // orientation angle minus the file's base rotation
    double scale = 0.0;
};

class RegionIndex {
public:
    static constexpr std::size_t kMaxResults = 40;
    static constexpr std::size_t kNameCharsInPath = 10;

    enum QueryResult { QueryRead = 0, QueryCannotOpen = 1, QueryShortHeader = 2 };

    static void setFolder(const std::string& path);
    static void freeFolder();
    static const std::string& folder();

    // Reads folder + "data.owi"; 1 on success, 0 on a missing or malformed
    // file (the table is left empty and lastError() says why).
    static int load(const std::string& folder);
    static void clear();
    static const std::vector<RegionPolygon>& regions();
    static const std::string& lastError();

    // Even-odd rule over the closed polygon; 1 when inside.
    static int containsPoint(const RegionPolygon& region, int32_t x, int32_t y);

    // 0 with the tile index file path of the first region holding a corner of
    // the rectangle; 1 with an empty path when no region does.
    static int tileFileFor(const RasterRect& query, std::string& path, char level, char orientation,
                           const std::string& folder);
    // Folder, level, orientation, "_" and the first ten characters of the
    // region name (separators in the name replaced).
    static std::string tileFilePath(const std::string& folder, char level, char orientation,
                                    const std::string& regionName);

    // Tiles of the kept folder that cover the view. Previous results with the
    // same origin and opposite corner are handed back without reading their
    // data again; the others are freed. Without a header block output the
    // tree is not walked.
    static int queryTiles(char orientation, char level, const std::array<RasterPoint, 4>& viewCorners,
                          TileSet& previous, TileQueryOutput& out, std::vector<uint8_t>* headerBlock);
};

}  // namespace korvel

/*
 * Resamples one world picture into three tile sets. Each works backwards from the output: the
 * centre of a tile pixel is turned into longitude and latitude, sampleWorld blends the picture
 * there, and encodeJpeg packs the filled tile. The world archive uses an even degree grid and
 * collects its tiles for buildZbi, the UTM imagery puts them in a tree written by TileIndexWriter,
 * and the aerial imagery saves one file per Web-Mercator tile. Only the UTM imagery splits its
 * JPEGs, storing the header they share once per index file.
 */
#include "raster/RasterTiles.h"

#include "archive/ZbiWriter.h"
#include "core/io/AtomicFileWriter.h"
#include "geometry/UtmProjection.h"
#include "geometry/WebMercator.h"
#include "geometry/WorldUnits.h"
#include "graphics/image/Image.h"
#include "map/ByteBuffer.h"
#include "map/MapWriter.h"
#include "mapdata/MapCodes.h"
#include "raster/RasterIndexWriter.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvel::tools {
namespace {

constexpr int kTileSize = 256;
constexpr int kQuality = 82;
constexpr int32_t kBlockMetres = 1024;

struct ImageryLevel {
    char letter;
    double metresPerPixel;
};
// A tile of 256 pixels covers 128, 256, 512 or 1024 m at these levels. Each of them divides the
// 1024 m block evenly, so blocks are filled without gaps or overlaps.
constexpr ImageryLevel kImageryLevels[] = {{'1', 0.5}, {'2', 1.0}, {'3', 2.0}, {'4', 4.0}};

// Splits tiles of one encoder into the shared header block and their data.
class TileSplitter {
public:
    // The first tile sets the shared header and later ones must match it byte for byte, because
    // only the rest of each JPEG is kept in data. Joining header() and data gives the full JPEG
    // again. One splitter therefore serves one index file, with the same size and quality for its
    // tiles.
    bool add(std::vector<uint8_t> jpeg, std::vector<uint8_t>& data, std::string& error) {
        const size_t length = jpegHeaderLength(jpeg);
        // The index file stores the block's length in 16 bits, hence the upper limit.
        if (length == 0 || length > 0xFFFF) return fail("a tile has no usable JPEG header", error);
        if (header_.empty()) header_.assign(jpeg.begin(), jpeg.begin() + long(length));
        // The lengths are compared first, so std::equal stays within the tile's bytes.
        if (length != header_.size() || !std::equal(header_.begin(), header_.end(), jpeg.begin()))
            return fail("tiles of one set differ in their JPEG header", error);
        data.assign(jpeg.begin() + long(length), jpeg.end());
        return true;
    }
    const std::vector<uint8_t>& header() const { return header_; }

private:
    static bool fail(const char* message, std::string& error) {
        error = message;
        return false;
    }
    std::vector<uint8_t> header_;
};

// Degrees of a grid point, from the forward projection linearised at the
// region's centre (the region is a few kilometres across).
struct LocalInverse {
    // Projects the centre and two points 0.01 degrees east and north of it. The differences per
    // degree form a 2x2 matrix: a and b are the change of easting with longitude and latitude, c
    // and dd that of northing. The zone of utm must be set before, as it is used here and not
    // kept.
    LocalInverse(const UtmProjection& utm, double lon, double lat) : lon0(lon), lat0(lat) {
        const double d = 0.01;
        utm.degreesToGrid(lon, lat, e0, n0);
        double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
        utm.degreesToGrid(lon + d, lat, e1, n1);
        utm.degreesToGrid(lon, lat + d, e2, n2);
        a = (e1 - e0) / d;
        b = (e2 - e0) / d;
        c = (n1 - n0) / d;
        dd = (n2 - n0) / d;
    }
    // Solves the 2x2 system by Cramer's rule. At the centre de and dn are 0, which gives back lon0
    // and lat0 exactly; the error grows with the distance from there.
    void toDegrees(double e, double n, double& lon, double& lat) const {
        const double de = e - e0, dn = n - n0, det = a * dd - b * c;
        lon = lon0 + (dd * de - b * dn) / det;
        lat = lat0 + (a * dn - c * de) / det;
    }
    double lon0, lat0, e0 = 0, n0 = 0, a = 1, b = 0, c = 0, dd = 1;
};

}  // namespace

// Rows are read from rgb without padding, width times 1 or 3 bytes each; a components value other
// than 1 counts as 3.
bool encodeJpeg(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>& out, int components) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // With a null buffer jpeg_mem_dest allocates the memory itself. Destroying the compressor does
    // not release it, so it is freed separately after the copy.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components == 1 ? 1 : 3;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; they also reset the
    // quantisation tables, so the quality comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb + size_t(cinfo.next_scanline) * size_t(width) * size_t(cinfo.input_components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return !out.empty();
}

// Walks the marker segments after the two-byte start marker. Each has 0xFF, a marker byte and a
// big-endian length that counts its own two bytes but not the marker. A segment at 2 with length
// 16 thus puts the next one at 2 + 2 + 16 = 20.
size_t jpegHeaderLength(const std::vector<uint8_t>& jpeg) {
    size_t i = 2;
    while (i + 4 <= jpeg.size()) {
        if (jpeg[i] != 0xFF) return 0;
        const uint8_t marker = jpeg[i + 1];
        const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        // 0xDA starts the scan. Its own segment still belongs to the header, so the result points
        // at the first byte of compressed data; a segment cut short by the end gives 0.
        if (marker == 0xDA) return i + 2 + length <= jpeg.size() ? i + 2 + length : 0;
        i += 2 + length;
    }
    return 0;
}

void sampleWorld(const Image& world, double longitude, double latitude, uint8_t rgb[3]) {
    const int w = world.width, h = world.height;
    // Pixel centres lie at half positions, hence the 0.5. In a picture 360 wide, longitude -180
    // gives u = -0.5: x0 is -1 and fx 0.5, an even blend of the last and first columns.
    double u = (longitude + 180.0) / 360.0 * w - 0.5, v = (90.0 - latitude) / 180.0 * h - 0.5;
    // Latitudes beyond the centre of the first or last row take that row's colour instead of
    // extrapolating.
    v = std::clamp(v, 0.0, double(h - 1));
    const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
    const double fx = u - x0, fy = v - y0;
    auto at = [&](int x, int y, int k) {
        // The remainder of a negative number is negative in C++, so w is added before the second
        // one: -1 becomes 359 for a width of 360.
        x = ((x % w) + w) % w;  // east and west join
        y = std::clamp(y, 0, h - 1);
        return double(world.pixels[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(k)]);
    };
    for (int k = 0; k < 3; ++k) {
        const double top = at(x0, y0, k) * (1 - fx) + at(x0 + 1, y0, k) * fx;
        const double bottom = at(x0, y0 + 1, k) * (1 - fx) + at(x0 + 1, y0 + 1, k) * fx;
        // The weights lie in 0..1 and add up to 1, so the rounded result stays within a byte.
        rgb[k] = static_cast<uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
    }
}

bool buildWorldRasterArchive(const Image& world, std::vector<uint8_t>& archive, std::string& error) {
    if (!world.pixels || !world.rgb24) {
        error = "the world picture is not an RGB picture";
        return false;
    }
    std::vector<ZbiEntrySpec> entries;
    using worldraster::kTileSize;
    // Inside this function kTileSize is the world raster's constant, which hides the one at the
    // top. The buffer is reused: each pixel is written again for every tile, the black ones
    // included.
    std::vector<uint8_t> tile(size_t(kTileSize) * kTileSize * 3);
    for (int level = 0; level < worldraster::kLevels; ++level) {
        const int worldWidth = worldraster::kWorldWidths[level], worldHeight = worldWidth / 2;
        // Rounded up, so a last row that the world fills only in part still gets its tiles. They
        // keep the full size, and the lines below the world's edge are black.
        const int rows = (worldHeight + kTileSize - 1) / kTileSize;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < worldraster::tilesPerRow(level); ++c) {
                for (int y = 0; y < kTileSize; ++y) {
                    const int py = r * kTileSize + y;
                    const double latitude = 90.0 - (py + 0.5) * 180.0 / worldHeight;
                    for (int x = 0; x < kTileSize; ++x) {
                        uint8_t* out = &tile[(size_t(y) * kTileSize + size_t(x)) * 3];
                        if (py >= worldHeight) {
                            out[0] = out[1] = out[2] = 0;
                            continue;
                        }
                        const double longitude = (c * kTileSize + x + 0.5) * 360.0 / worldWidth - 180.0;
                        sampleWorld(world, longitude, latitude, out);
                    }
                }
                ZbiEntrySpec entry;
                entry.name = worldraster::tileEntryName(level, worldraster::tileNumber(level, r, c));
                if (!encodeJpeg(tile.data(), kTileSize, kTileSize, kQuality, entry.bytes)) {
                    error = "a tile could not be encoded";
                    return false;
                }
                entries.push_back(std::move(entry));
            }
        }
    }
    return buildZbi(entries, ZbiInfoSpec{}, archive, error);
}

// Lays a square of whole 1024 m blocks around the centre, writes its outline to the region index,
// then builds one tile index file per level. The zone file comes last, once the index files are
// saved. A failure stops the work and leaves the files written so far.
bool writeImagery(const Image& world, const std::string& folder, const ImagerySpec& spec, std::string& error) {
    if (!world.pixels || !world.rgb24) {
        error = "the world picture is not an RGB picture";
        return false;
    }
    const double lon = unitsToDegreesD(spec.centre.x), lat = unitsToDegreesD(spec.centre.y);
    // Zones are 6 degrees wide and count from 1 at longitude -180: 9.5 gives floor(189.5 / 6) + 1
    // = 32.
    const int zone = static_cast<int>(std::floor((lon + 180.0) / 6.0)) + 1;
    const bool south = lat < 0;
    UtmProjection utm;
    utm.setZone(zone, south);
    const LocalInverse inverse(utm, lon, lat);
    // The side is rounded down to whole blocks, with one as the minimum: 3000 becomes 2048 and 500
    // becomes 1024.
    const int32_t side = std::max<int32_t>(kBlockMetres, spec.sideMetres / kBlockMetres * kBlockMetres);
    // The west and north edges snap outwards to multiples of 1024, and the other two follow from
    // the side. With an easting of 540000 and a side of 4096, west is floor(537952 / 1024) * 1024
    // = 537600 and east 541696, so the centre may sit off the middle by less than a block.
    const int32_t west = static_cast<int32_t>(std::floor((inverse.e0 - side / 2) / kBlockMetres)) * kBlockMetres;
    const int32_t north = static_cast<int32_t>(std::ceil((inverse.n0 + side / 2) / kBlockMetres)) * kBlockMetres;
    const RasterRect region{west, north, west + side, north - side};

    if (!writeRegionIndex(folder, {{spec.regionName,
                                    {{region.left, region.bottom},
                                     {region.right, region.bottom},
                                     {region.right, region.top},
                                     {region.left, region.top},
                                     {region.left, region.bottom}}}})) {
        error = "cannot write " + folder + "data.owi";
        return false;
    }
    std::vector<uint8_t> pixels(size_t(kTileSize) * kTileSize * 3);
    for (const ImageryLevel& level : kImageryLevels) {
        const int32_t tileMetres = static_cast<int32_t>(kTileSize * level.metresPerPixel);
        // Tiles along one side of a block: 8, 4, 2 and 1 for the four levels, so a block holds
        // from 64 tiles down to one.
        const int32_t blockTiles = std::max<int32_t>(1, kBlockMetres / tileMetres);
        TileSplitter splitter;
        // Tiles grouped by block of 1024 m, each block one branch of the tree.
        std::vector<std::vector<TileSpec>> blocks;
        std::vector<RasterRect> blockRects;
        // Blocks run from north to south and west to east. blocks and blockRects grow together, so
        // an index means the same block in both.
        for (int32_t bn = north; bn > north - side; bn -= kBlockMetres) {
            for (int32_t bw = west; bw < west + side; bw += kBlockMetres) {
                std::vector<TileSpec> tiles;
                for (int32_t j = 0; j < blockTiles; ++j) {
                    for (int32_t i = 0; i < blockTiles; ++i) {
                        const int32_t ox = bw + i * tileMetres, oy = bn - j * tileMetres;
                        for (int y = 0; y < kTileSize; ++y) {
                            for (int x = 0; x < kTileSize; ++x) {
                                double tlon = 0, tlat = 0;
                                // Image rows run down while northings grow upwards, so y is
                                // subtracted from the tile's north edge.
                                inverse.toDegrees(ox + (x + 0.5) * level.metresPerPixel,
                                                  oy - (y + 0.5) * level.metresPerPixel, tlon, tlat);
                                sampleWorld(world, tlon, tlat, &pixels[(size_t(y) * kTileSize + size_t(x)) * 3]);
                            }
                        }
                        std::vector<uint8_t> jpeg;
                        TileSpec tile;
                        if (!encodeJpeg(pixels.data(), kTileSize, kTileSize, kQuality, jpeg) ||
                            !splitter.add(std::move(jpeg), tile.data, error))
                            return false;
                        char name[32];
                        std::snprintf(name, sizeof name, "%c_%d_%d", level.letter, ox, oy);
                        tile.name = name;
                        tile.originX = ox;
                        tile.originY = oy;
                        tile.width = tileMetres;
                        // The origin is the tile's north-west corner, and the negative height
                        // makes the tile extend south from it.
                        tile.height = -tileMetres;
                        tiles.push_back(std::move(tile));
                    }
                }
                blocks.push_back(std::move(tiles));
                blockRects.push_back({bw, bn, bw + kBlockMetres, bn - kBlockMetres});
            }
        }
        // The writer emits the header on construction, and the shared block is known only after a
        // tile has gone through the splitter. That is why the level's tiles are held in memory
        // until here.
        TileIndexHeader header;
        header.text = spec.regionCode;
        header.block = splitter.header();
        TileIndexWriter writer(header);
        const std::vector<uint32_t> slots = writer.innerNode(region, static_cast<uint16_t>(blocks.size()));
        for (size_t b = 0; b < blocks.size(); ++b) {
            // The offset leads to the block's inner node, so the position is read before that node
            // is appended. The node has no child offsets of its own, and its leaf follows it
            // directly.
            writer.setChildOffset(slots[b], writer.position());
            writer.innerNode(blockRects[b], 0);
            writer.leaf(blocks[b]);
        }
        const std::string path = RegionIndex::tileFilePath(folder, level.letter, 'N', spec.regionName);
        if (!writer.save(path)) {
            error = "cannot write " + path;
            return false;
        }
    }
    // Gives for instance "UTM32N" and a line end.
    const std::string zoneText = "UTM" + std::to_string(zone) + (south ? 'S' : 'N') + '\n';
    if (!writeFileAtomically(folder + "utmzone.cfg", zoneText)) {
        error = "cannot write " + folder + "utmzone.cfg";
        return false;
    }
    return true;
}

// Takes the tile that holds the centre at each level and writes the square of tiles around it. The
// count per side stays the same while the pixels get coarser, so each level covers twice the width
// of the one before.
bool writeAerialImagery(const Image& world, const std::string& folder, const MapPoint& centre, int tilesPerSide,
                        std::string& error) {
    std::vector<uint8_t> pixels(size_t(kTileSize) * kTileSize * 3);
    for (int step = 0; step < 4; ++step) {
        const char level = char('1' + step);
        // The world's width in pixels, 262144 at the first level and half as much at each next
        // one. The shift by 8 divides by the tile size of 256, which makes 1024 columns at the
        // first level.
        const int64_t n = int64_t(1) << (18 - step);
        // An odd count puts the centre's tile in the middle; with 4 tiles it is the third.
        const int64_t firstColumn = (webMercatorX(centre.x, n) >> 8) - tilesPerSide / 2;
        const int64_t firstRow = (webMercatorY(centre.y, n) >> 8) - tilesPerSide / 2;
        const std::string levelFolder = folder + level + '/';
        std::error_code ec;
        // The error code keeps this call from throwing on a file system error; a folder that could
        // not be made shows when its first tile fails to save.
        std::filesystem::create_directories(levelFolder, ec);
        for (int64_t row = firstRow; row < firstRow + tilesPerSide; ++row) {
            for (int64_t column = firstColumn; column < firstColumn + tilesPerSide; ++column) {
                for (int y = 0; y < kTileSize; ++y) {
                    const double latitude = webMercatorLatitude(double(row * kTileSize + y) + 0.5, n);
                    for (int x = 0; x < kTileSize; ++x) {
                        const double longitude = webMercatorLongitude(double(column * kTileSize + x) + 0.5, n);
                        sampleWorld(world, longitude, latitude, &pixels[(size_t(y) * kTileSize + size_t(x)) * 3]);
                    }
                }
                std::vector<uint8_t> jpeg;
                const std::string path = levelFolder + std::to_string(column) + "_" + std::to_string(row) + ".jpg";
                if (!encodeJpeg(pixels.data(), kTileSize, kTileSize, kQuality, jpeg) ||
                    !mapwriter::writeFileBytes(path, jpeg)) {
                    error = "cannot write " + path;
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace korvel::tools

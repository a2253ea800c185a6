/*
 * Finds the raster tile file for a view and reads the tiles that overlap it. load fills a shared
 * list of region polygons from data.owi; queryTiles turns the view into a rectangle, lets
 * tileFileFor pick the first region containing one of its corners, opens that region's file,
 * decodes the header and hands the reader to TileWalk for the tile tree. Tiles from the previous
 * query are moved over instead of being read again when their rectangle matches. Folder, regions
 * and last error live in one static state, so setFolder has to come before queryTiles.
 */
#include "mapdata/RegionIndex.h"

#include "core/io/File.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace korvel {

namespace {

struct RegionState {
    std::string folder;
    std::vector<RegionPolygon> regions;
    std::string lastError;
};

// Created on first use and shared by all RegionIndex calls. No lock guards it, so calls that
// change it must not overlap with others.
RegionState& state() {
    static RegionState s;
    return s;
}

// Little-endian reads from a file that never pass its end: every read
// answers false instead once the bytes run out.
class LittleEndianFile {
public:
    // Through File, which opens only a regular file: a named pipe on the
    // card is refused instead of waited for.
    explicit LittleEndianFile(const std::string& path) {
        // If opening fails the size stays 0, so any read of a byte or more answers false.
        if (file_.open(path)) {
            size_ = file_.size();
        }
    }
    bool isOpen() const { return file_.isOpen(); }
    uint64_t tell() const { return position_; }
    // Cannot wrap, because position_ moves only after a check against size_.
    uint64_t remaining() const { return size_ - position_; }

    bool seek(uint64_t pos) {
        if (pos > size_ || file_.seekTo(static_cast<int64_t>(pos)) < 0) {
            return false;
        }
        position_ = pos;
        return true;
    }
    // The comparison comes first so that position_ + n cannot overflow.
    bool skip(uint64_t n) { return n <= remaining() && seek(position_ + n); }
    bool bytes(void* out, std::size_t n) {
        // After a short read position_ stays where it was although the file's own position may
        // have moved; seek again before reading on.
        if (n > remaining() || file_.read(out, n) != static_cast<int64_t>(n)) {
            return false;
        }
        position_ += n;
        return true;
    }
    bool u8(uint8_t& v) { return bytes(&v, 1); }
    bool u16(uint16_t& v) {
        uint8_t b[2];
        if (!bytes(b, 2)) return false;
        v = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(uint32_t& v) {
        uint8_t b[4];
        if (!bytes(b, 4)) return false;
        v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
            (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool text(std::string& out, std::size_t n) {
        // Allocates before the length is checked. The callers here pass a length read from one
        // byte, so at most 255.
        out.assign(n, '\0');
        return bytes(out.data(), n);
    }

private:
    File file_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

int32_t truncateToInt32(double v) {
    // Written as a negated comparison so that NaN also lands here and never reaches the cast,
    // which would be undefined. Other values lose their fraction: 7.9 becomes 7 and -7.9 becomes
    // -7.
    if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(v < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// `stride` counts int32 steps between values: 1 for separate x and y arrays, larger for packed
// points. With n = 0 the inverted start rectangle is returned, and containsPoint then rejects
// every point.
RasterRect boundsOf(const int32_t* xs, const int32_t* ys, std::size_t n, std::size_t stride) {
    RasterRect r{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                 std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    for (std::size_t i = 0; i < n; ++i) {
        int32_t x = xs[i * stride];
        int32_t y = ys[i * stride];
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x);
        r.bottom = std::min(r.bottom, y);
        r.top = std::max(r.top, y);
    }
    return r;
}

// Answers false so that a reader can store the message and leave in one statement.
bool fail(const std::string& message) {
    state().lastError = message;
    return false;
}

bool readRegion(LittleEndianFile& in, RegionPolygon& region) {
    uint32_t n = 0;
    if (!in.u32(n)) return fail("data.owi: region record cut short");
    // A point takes 8 bytes, so 80 bytes left allow at most 10 points. Checking this before the
    // resize keeps a damaged count from asking for gigabytes.
    if (n > in.remaining() / 8) return fail("data.owi: point count beyond the end of the file");
    region.xs.resize(n);
    region.ys.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        // x and y alternate in the file but are kept in two arrays of equal length, which
        // containsPoint relies on.
        if (!in.i32(region.xs[i]) || !in.i32(region.ys[i])) return fail("data.owi: points cut short");
    }
    uint8_t length = 0;
    if (!in.u8(length) || !in.text(region.name, length)) return fail("data.owi: region name cut short");
    region.bounds = boundsOf(region.xs.data(), region.ys.data(), n, 1);
    return true;
}

// The region name becomes part of a file name: a separator in it must not
// lead the path out of the raster folder.
std::string safeNamePart(const std::string& name) {
    // Names that agree in these leading characters lead to the same tile file.
    std::string part = name.substr(0, RegionIndex::kNameCharsInPath);
    for (char& c : part) {
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    }
    return part;
}

int orientationAngle(char orientation) {
    switch (orientation) {
        case 'E':
            return 90;
        case 'S':
            return 180;
        case 'W':
            return 270;
        default:
            return 0;
    }
}

// Walks the tile tree from the reader's position and collects the tiles that
// overlap the query. Iterative, so a deep file cannot exhaust the stack; every
// node is visited once, so cyclic child offsets end the walk.
class TileWalk {
public:
    TileWalk(LittleEndianFile& in, const RasterRect& query, int32_t rotation, TileSet& working, TileSet& out)
        : in_(in), query_(query), rotation_(rotation), working_(working), out_(out) {}

    void run() {
        // Used as a stack of absolute file offsets, starting with the root at the reader's present
        // position.
        std::vector<uint64_t> pending{in_.tell()};
        while (!pending.empty() && !stopped_) {
            uint64_t pos = pending.back();
            pending.pop_back();
            walkBranch(pos, pending);
        }
    }

private:
    void walkBranch(uint64_t pos, std::vector<uint64_t>& pending) {
        while (!stopped_) {
            // A node met before, or an offset past the end of the file, ends this branch only; the
            // pending ones go on.
            if (!visited_.insert(pos).second || !in_.seek(pos)) return;
            uint8_t type = 0;
            // A node cut short stops the whole walk, while an unknown type below just ends the
            // branch. Tiles collected so far are kept in both cases.
            if (!in_.u8(type)) return stop();
            if (type == tileformat::kLeafNode) return readLeaf();
            if (type != tileformat::kInnerNode) return;
            RasterRect rect;
            std::vector<uint32_t> children;
            if (!readInner(rect, children)) return stop();
            // Skips the whole subtree, so an inner node's rectangle has to enclose all tiles below
            // it or they are missed.
            if (!rasterRectsOverlap(rect, query_)) return;
            if (children.empty()) {
                pos = in_.tell();  // the one child follows the node
                continue;
            }
            // Pushed in reverse so that the first child is popped first and tiles come out in file
            // order.
            pending.insert(pending.end(), children.rbegin(), children.rend());
            return;
        }
    }

    bool readInner(RasterRect& rect, std::vector<uint32_t>& children) {
        int32_t v[4];
        for (unsigned i = 0; i < 4; ++i) {
            if (!in_.i32(v[i])) return false;
            v[i] = tileformat::scrambleField(static_cast<tileformat::Field>(tileformat::RectXStart + i), v[i]);
        }
        // The two x and the two y values may be stored in either order; min and max put them into
        // left, top, right, bottom.
        rect = {std::min(v[0], v[1]), std::max(v[2], v[3]), std::max(v[0], v[1]), std::min(v[2], v[3])};
        uint16_t count = 0;
        // Each child offset takes 4 bytes, so the count is checked against what the file can still
        // hold.
        if (!in_.u16(count) || count > in_.remaining() / 4) return false;
        children.resize(count);
        for (uint32_t& c : children) {
            if (!in_.u32(c)) return false;
        }
        return true;
    }

    void readLeaf() {
        uint32_t count = 0;
        if (!in_.u32(count)) return stop();
        // A count that is too large does no harm to the loop: each tile uses up at least 21 bytes,
        // and the first one that fails to read sets stopped_.
        for (uint32_t i = 0; i < count && !stopped_; ++i) readTile();
    }

    void readTile() {
        uint8_t nameLength = 0;
        std::string name;
        int32_t v[4];
        uint32_t dataLength = 0;
        if (!in_.u8(nameLength) || !in_.text(name, nameLength)) return stop();
        for (unsigned i = 0; i < 4; ++i) {
            if (!in_.i32(v[i])) return stop();
            v[i] = tileformat::scrambleField(static_cast<tileformat::Field>(tileformat::TileOriginX + i), v[i]);
        }
        if (!in_.u32(dataLength) || dataLength > in_.remaining()) return stop();
        // File order: origin x, height, origin y, width.
        RasterTileRecord tile = RasterTileRecord::fromTile(v[0], v[2], v[3], v[1], rotation_);
        tile.name = std::move(name);
        if (!rasterRectsOverlap(tile.bounds(), query_)) {
            // The data must be stepped over, since the next tile's record begins right behind it.
            // The length was checked above.
            in_.skip(dataLength);
            return;
        }
        // The limit ends the walk, not just this leaf; the tiles found up to here remain in the
        // output.
        if (out_.results.size() >= RegionIndex::kMaxResults) return stop();
        // Origin and opposite corner, taken after rotation, are the key by which a later query
        // recognises the tile.
        std::array<int32_t, 4> rectangle{tile.originX, tile.originY, tile.corners[2].x, tile.corners[2].y};
        if (reusePrevious(rectangle)) {
            in_.skip(dataLength);
            return;
        }
        auto result = std::make_unique<TileResult>();
        result->rectangle = rectangle;
        result->data.resize(dataLength);
        if (!in_.bytes(result->data.data(), dataLength)) return stop();
        out_.results.push_back(std::move(result));
        // Keeps `words` in step with `results`: entry i of one belongs to entry i of the other.
        out_.words.push_back(0);
    }

    bool reusePrevious(const std::array<int32_t, 4>& rectangle) {
        for (std::size_t i = 0; i < working_.results.size(); ++i) {
            // Compares the rectangle alone, not the name or the level. Moving a result out leaves
            // a null entry, so the null test keeps it from being handed over twice.
            if (working_.results[i] && working_.results[i]->rectangle == rectangle) {
                out_.results.push_back(std::move(working_.results[i]));
                out_.words.push_back(working_.words[i]);
                return true;
            }
        }
        return false;
    }

    void stop() { stopped_ = true; }

    LittleEndianFile& in_;
    RasterRect query_;
    int32_t rotation_;
    TileSet& working_;
    TileSet& out_;
    std::unordered_set<uint64_t> visited_;
    bool stopped_ = false;
};

}  // namespace

RasterTileRecord RasterTileRecord::fromTile(int32_t originX, int32_t originY, int32_t width, int32_t height,
                                            int32_t rotationDegrees) {
    const double pi = 4.0 * std::atan(1.0);
    // The minus sign makes positive degrees turn clockwise, as y grows upward. Origin (100, 200),
    // width 50 and height 30 at 90 degrees give the corners (100, 200), (100, 150), (130, 150) and
    // (130, 200).
    const double theta = -static_cast<double>(rotationDegrees) * pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Computed in double so that sums beyond the int32 range are clamped by truncateToInt32
    // instead of overflowing.
    const double x = originX, y = originY, w = width, h = height;
    RasterTileRecord r;
    r.originX = originX;
    r.originY = originY;
    r.width = width;
    r.height = height;
    r.corners[0] = {originX, originY};
    r.corners[1] = {truncateToInt32(x + w * c), truncateToInt32(y + w * s)};
    r.corners[2] = {truncateToInt32(x + w * c - h * s), truncateToInt32(y + w * s + h * c)};
    r.corners[3] = {truncateToInt32(x - h * s), truncateToInt32(y + h * c)};
    return r;
}

// Sets only the origin and the corners; queryTiles uses it to get the bounds of a view that may be
// rotated.
RasterTileRecord RasterTileRecord::fromCorners(const std::array<RasterPoint, 4>& corners) {
    RasterTileRecord r;
    r.originX = corners[0].x;
    r.originY = corners[0].y;
    r.corners = corners;
    return r;
}

RasterRect RasterTileRecord::bounds() const {
    // Reads the corner array as one run of int32 values, so RasterPoint must consist of int32
    // members alone.
    return boundsOf(&corners[0].x, &corners[0].y, corners.size(), sizeof(RasterPoint) / sizeof(int32_t));
}

void RegionIndex::setFolder(const std::string& path) {
    // Regions already loaded stay in place: after a change of folder, clear or load is needed
    // before tileFileFor sees the new ones. The path needs its trailing separator, because file
    // names are appended directly.
    state().folder = path;
}

void RegionIndex::freeFolder() {
    state().folder.clear();
}

const std::string& RegionIndex::folder() {
    return state().folder;
}

const std::vector<RegionPolygon>& RegionIndex::regions() {
    return state().regions;
}

const std::string& RegionIndex::lastError() {
    return state().lastError;
}

void RegionIndex::clear() {
    state().regions.clear();
}

int RegionIndex::load(const std::string& folder) {
    // The old regions go first, so a failed load leaves an empty list and not stale data.
    clear();
    state().lastError.clear();
    LittleEndianFile in(folder + "data.owi");
    if (!in.isOpen()) {
        fail("data.owi: cannot open " + folder + "data.owi");
        return 0;
    }
    uint16_t magic = 0;
    int32_t count = 0;
    // Read as little-endian, so the file starts with the bytes 4F 49.
    if (!in.u16(magic) || magic != 0x494F) {
        fail("data.owi: wrong magic");
        return 0;
    }
    if (!in.i32(count) || count < 0) {
        fail("data.owi: bad region count");
        return 0;
    }
    std::vector<RegionPolygon> regions;
    for (int32_t i = 0; i < count; ++i) {
        RegionPolygon region;
        if (!readRegion(in, region)) return 0;
        regions.push_back(std::move(region));
    }
    // Taken over only when every record was read, so a damaged file never leaves part of its
    // regions behind.
    state().regions = std::move(regions);
    return 1;
}

int RegionIndex::containsPoint(const RegionPolygon& region, int32_t x, int32_t y) {
    const RasterRect& b = region.bounds;
    if (x < b.left || x > b.right || y > b.top || y < b.bottom) return 0;
    const auto& xs = region.xs;
    const auto& ys = region.ys;
    unsigned crossings = 0;
    // Counts the edges crossed by a ray to the right; an odd number means inside. Only edges
    // between neighbouring points are tested, so the list must repeat its first point at the end
    // to be closed.
    for (std::size_t i = 1; i < xs.size(); ++i) {
        if (ys[i] == ys[i - 1]) continue;
        int32_t low = std::min(ys[i], ys[i - 1]);
        int32_t high = std::max(ys[i], ys[i - 1]);
        // Half-open, so a vertex shared by two edges counts once: at y = 10 an edge from 0 to 10
        // counts and the next from 10 to 20 does not.
        if (!(low < y && y <= high)) continue;
        double crossing = (static_cast<double>(y) - ys[i - 1]) / (static_cast<double>(ys[i]) - ys[i - 1]) *
                              (static_cast<double>(xs[i]) - xs[i - 1]) +
                          xs[i - 1];
        // Strictly right of the point: in a square from 0 to 10 at y = 5, x = 0 is inside and x =
        // 10 is outside.
        if (crossing > x) ++crossings;
    }
    return crossings % 2 == 1 ? 1 : 0;
}

// Answers 0 when a region was found and 1 when not, the reverse of load. Only the four corners are
// tested, so a region lying wholly inside the query is not found.
int RegionIndex::tileFileFor(const RasterRect& query, std::string& path, char level, char orientation,
                             const std::string& folder) {
    path.clear();
    // Loads on demand. A failed load leaves the list empty, so the next query tries again.
    if (state().regions.empty()) load(folder);
    const RasterPoint corners[4] = {
        {query.left, query.top}, {query.right, query.top}, {query.right, query.bottom}, {query.left, query.bottom}};
    for (const RegionPolygon& region : state().regions) {
        for (const RasterPoint& p : corners) {
            if (containsPoint(region, p.x, p.y)) {
                path = tileFilePath(folder, level, orientation, region.name);
                return 0;
            }
        }
    }
    return 1;
}

std::string RegionIndex::tileFilePath(const std::string& folder, char level, char orientation,
                                      const std::string& regionName) {
    // Folder "maps/", level '3', orientation 'N' and a short name "west" give "maps/3N_west".
    return folder + level + orientation + "_" + safeNamePart(regionName);
}

int RegionIndex::queryTiles(char orientation, char level, const std::array<RasterPoint, 4>& viewCorners,
                            TileSet& previous, TileQueryOutput& out, std::vector<uint8_t>* headerBlock) {
    // Previous results not handed back are freed when `working` goes.
    TileSet working = std::move(previous);
    previous = TileSet{};
    // Pads missing words with 0 so that reusePrevious can read words[i] for every result.
    working.words.resize(working.results.size(), 0);
    out.tiles = TileSet{};

    const RasterRect query = RasterTileRecord::fromCorners(viewCorners).bounds();
    std::string path;
    // No matching region is not an error: the answer is QueryRead with no tiles, and scale, text
    // and rotation keep their old values.
    if (tileFileFor(query, path, level, orientation, folder()) != 0) return QueryRead;

    LittleEndianFile in(path);
    if (!in.isOpen()) return QueryCannotOpen;
    uint16_t headerWord = 0;
    uint8_t unused[3];
    uint8_t scaleTenths = 0;
    uint8_t text[tileformat::kTextLength];
    int32_t rotation = 0;
    if (!in.u16(headerWord) || !in.bytes(unused, sizeof unused) || !in.u8(scaleTenths) ||
        !in.bytes(text, sizeof text) || !in.i32(rotation)) {
        return QueryShortHeader;
    }
    out.scale = scaleTenths * 0.1;
    out.text.clear();
    for (unsigned i = 0; i < tileformat::kTextLength; ++i) {
        out.text.push_back(static_cast<char>(tileformat::unscrambleTextByte(i, text[i])));
    }
    // Not brought into 0 to 360: orientation 'N' with a stored rotation of 30 gives -30.
    out.rotation = orientationAngle(orientation) - rotation;
    // Without a block to fill only the header is wanted. No tiles are read, and the previous ones
    // are gone already.
    if (headerBlock == nullptr) return QueryRead;

    uint16_t blockLength = 0;
    if (!in.u16(blockLength)) return QueryShortHeader;
    blockLength = tileformat::scrambleBlockLength(blockLength);
    std::vector<uint8_t> block(blockLength);
    // The tree begins right after the block and two further bytes. TileWalk starts from the
    // reader's position, so both must be passed first.
    if (!in.bytes(block.data(), block.size()) || !in.skip(2)) return QueryShortHeader;
    for (unsigned i = 0; i < block.size(); ++i) block[i] = tileformat::scrambleBlockByte(i, block[i]);
    *headerBlock = std::move(block);

    // A walk that stops early is not reported: the answer stays QueryRead with the tiles collected
    // until then.
    TileWalk(in, query, rotation, working, out.tiles).run();
    return QueryRead;
}

}  // namespace korvel

/*
 * Puts raster imagery tiles on the map canvas for a position, scale and heading. init() finds the
 * data folder and reads the zone file; then update() picks a detail level, projects the position
 * to grid metres, settles the orientation and asks RegionIndex for tiles when those held no longer
 * cover the view. draw() decodes the JPEG tiles that have no image yet and paints them, through a
 * turned composition image in automatic mode. The two share the tile set, the images kept by the
 * same index, the last position and the orientation, so draw() shows what the last update() left.
 * Tile images are carried from one query to the next so that a tile still in use is not decoded
 * again.
 */
#include "mapview/RasterLayer.h"

#include "core/io/AtomicFileWriter.h"
#include "core/io/CardFile.h"
#include "geometry/WorldUnits.h"
#include "graphics/canvas/RasterCanvas.h"
#include "mapview/MapViewHost.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace korvel {
namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.324840764331206;
constexpr double kMetresPerWorldUnit = 0.1852;
// The orientation hysteresis when the settings give none.
constexpr int32_t kDefaultHysteresis = 5;
// A zone file is a zone code and a few switches.
constexpr size_t kLargestZoneConfig = 4096;

struct Level {
    float below;  // the level holds scales below this one (the last up to it)
    char letter;
    // World units per pixel: times kMetresPerWorldUnit it gives about metresPerPixel, as in 5.4 *
    // 0.1852 = 1.00.
    float scale;
    double metresPerPixel;
};
// Must stay in ascending order, since chooseLevel() takes the first level that fits.
constexpr Level kLevelTable[] = {
    {5.4f, '1', 2.7f, 0.5}, {10.8f, '2', 5.4f, 1.0}, {21.6f, '3', 10.8f, 2.0}, {30.0f, '4', 21.6f, 4.0}};

// Region files whose presence names the zone of a card without a zone file.
struct KnownRegion {
    const char* file;
    const char* text;
};
constexpr KnownRegion kKnownRegions[] = {
    {"1E_PTPORT.OWR", "UTM29N\n"}, {"1E_ESMADR.OWR", "UTM30N\nSP=TRUE"}, {"1E_UKLOND.OWR", "UTM30N\nSP=TRUE"}};

// Signed remainder of a layout offset modulo one tile: offsets a few pixels
// off a whole number of tiles come from rounding in the turned layout.
int32_t snapped(int32_t value, int32_t first) {
    // The remainder carries the sign of the difference, hence the mirrored tests. With 256-pixel
    // tiles and first = 100, both 359 (remainder 3) and 353 (remainder 253) become 356, one whole
    // tile away; a remainder of 10 to 246 leaves the value alone.
    const int32_t r = (value - first) % RasterLayer::kTileSize;
    if ((r >= 1 && r <= 9) || (r <= -1 && r >= -9)) return value - r;
    if (r >= 247) return value - r + RasterLayer::kTileSize;
    if (r <= -247) return value - r - RasterLayer::kTileSize;
    return value;
}

}  // namespace

RasterLayer::RasterLayer(MapViewHost& host, RasterCanvas& canvas) : host_(host), canvas_(canvas) {
    if (host_.customEntry(20) == "no") roadLabels = 0;
}

// RegionIndex is reached without an instance, so this empties the index for whatever else uses it
// too, not just for this layer.
RasterLayer::~RasterLayer() {
    releaseTileImages();
    RegionIndex::clear();
    RegionIndex::freeFolder();
}

// Drops the tiles, images and JPEG header of earlier use. The data folder has to be set before
// readZoneConfig(), which builds its path from it.
void RasterLayer::init() {
    level = '1';
    orientation.mode = 0;
    orientation.rotation = 0;
    tiles_ = TileSet{};
    releaseTileImages();
    header_.clear();
    std::string maps = host_.mapsFolder();
    // The path is cut at the first "/maps", so "/card/maps/x" leads to "/card/RasterData/". A path
    // without it gets the folder appended whole.
    const size_t cut = maps.find("/maps");
    if (cut != std::string::npos) maps.resize(cut);
    dataFolder_ = maps + "/RasterData/";
    RegionIndex::clear();
    RegionIndex::setFolder(dataFolder_);
    const std::optional<int32_t> hysteresis = host_.orientationHysteresis();
    orientation.hysteresis = hysteresis && *hysteresis >= 0 ? *hysteresis : kDefaultHysteresis;
    // The error code overload reports a missing or unreadable card as false instead of throwing;
    // update() then refuses every call.
    std::error_code unreadable;
    dataAvailable = std::filesystem::is_regular_file(dataFolder_ + "data.owi", unreadable);
    readZoneConfig();
}

// Codes are 100 + zone for north and 200 + zone for south: "UTM30N" and a bare "UTM30" give 130,
// "UTM33S" gives 233. Another letter after the number, or no number, gives kNoZone.
int32_t RasterLayer::parseZoneCode(const std::string& text) {
    int zone = 0;
    char letter = 0;
    const int fields = std::sscanf(text.c_str(), "UTM%d%c", &zone, &letter);
    if (fields < 1) return UtmProjection::kNoZone;
    if (fields == 1 || letter == 'N') return 100 + zone;
    if (letter == 'S') return 200 + zone;
    return UtmProjection::kNoZone;
}

// Derives the zone file from the first known region file in the folder, matching names in any
// letter case. Returns false when none is there or the write fails, and readZoneConfig() then goes
// on without a file.
bool RasterLayer::writeDefaultZoneConfig() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder_, ec)) {
        const std::string name = entry.path().filename().string();
        for (const KnownRegion& known : kKnownRegions) {
            if (strcasecmp(name.c_str(), known.file) != 0) continue;
            // The text goes with its terminating zero byte.
            return writeFileAtomically(dataFolder_ + "/utmzone.cfg",
                                       std::string_view(known.text, std::strlen(known.text) + 1));
        }
    }
    return false;
}

void RasterLayer::readZoneConfig() {
    const std::string path = dataFolder_ + "/utmzone.cfg";
    CardFileText file = readCardFile(path, kLargestZoneConfig);
    // Only a missing file is replaced by a default; one that exists but was refused is left as it
    // is.
    if (file.status == CardFileText::Status::Missing && writeDefaultZoneConfig()) {
        file = readCardFile(path, kLargestZoneConfig);
    }
    if (file.refused()) {
        std::fprintf(stderr, "raster: the zone file %s\n", file.refusal.c_str());
    }
    if (!file.read()) return;
    std::string text = std::move(file.bytes);
    // Cuts the text at its first zero byte, such as the one writeDefaultZoneConfig() adds, which
    // would otherwise end up in a token.
    text.resize(std::strlen(text.c_str()));
    std::istringstream tokens(text);
    std::string token;
    if (!(tokens >> token)) return;
    projection_.selectZone(parseZoneCode(token));
    while (tokens >> token) {
        if (token == "SP=true") roadLabels = 0;
        if (token == "ROTATION=true") rotationAllowed = true;
    }
}

// A scale on a boundary belongs to the coarser level: 5.4 selects '2'. Only the last level
// includes its bound, so 30.0 still selects '4', while anything above returns false and leaves the
// level unchanged.
bool RasterLayer::chooseLevel(float scale) {
    for (const Level& l : kLevelTable) {
        if (scale < l.below || (l.letter == '4' && scale <= l.below)) {
            level = l.letter;
            levelScale = l.scale;
            return true;
        }
    }
    return false;
}

// The exact float comparison works because chooseLevel() copies levelScale unaltered from the same
// table.
double RasterLayer::tileMetresPerPixel() const {
    for (const Level& l : kLevelTable)
        if (l.scale == levelScale) return l.metresPerPixel;
    return 0.5;
}

// A zone already selected, for instance by the zone file, wins over the map's. A negative code
// from the host falls back to 129; a code outside 101-160 and 201-260 selects nothing, and
// update() then gives up.
void RasterLayer::selectZoneForPosition(int32_t x, int32_t y) {
    if (projection_.zoneCode() != UtmProjection::kNoZone) return;
    const int code = host_.mapZoneCode(x, y);
    if (code < 0) {
        projection_.selectZone(129);
    } else if ((code >= 101 && code <= 160) || (code >= 201 && code <= 260)) {
        projection_.selectZone(code);
    }
}

// The result is in metres of the selected zone, so a zone must have been chosen first.
GridPoint RasterLayer::projectPosition(int32_t x, int32_t y) const {
    GridPoint p;
    projection_.degreesToGrid(unitsToDegreesD(x), unitsToDegreesD(y), p.easting, p.northing);
    return p;
}

// Turns counter-clockwise for positive angles when y grows upwards. The point is taken by value,
// so a caller may pass the same variables for input and output, as layoutTiles() does. Results are
// cut toward zero and can land a unit off.
void RasterLayer::rotatePoint(int32_t x, int32_t y, int32_t cx, int32_t cy, double angle, int32_t& outX,
                              int32_t& outY) {
    const double radians = static_cast<float>(angle * kDegreesToRadians);
    const double c = std::cos(radians), s = std::sin(radians);
    const double dx = double(x) - cx, dy = double(y) - cy;
    outX = static_cast<int32_t>(cx + dx * c - dy * s);
    outY = static_cast<int32_t>(cy + dy * c + dx * s);
}

// Angle between the line a-b and the easting axis, from 0 to 180: below 90 when b lies east of a,
// above when west. Coinciding points give 90, which computeConvergence() turns into 0.
float RasterLayer::gridAngle(const GridPoint& a, const GridPoint& b) {
    const double dx = b.easting - a.easting, dy = b.northing - a.northing;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) return 90.0f;
    return static_cast<float>(std::acos(dx / length) * kRadiansToDegrees);
}

// Measures how far grid north departs from true north by projecting a second point due north of
// the last position, 2700 units away at level '2'. It reads last_ and levelScale, so update() must
// set both before the query that may call this.
void RasterLayer::computeConvergence() {
    const GridPoint a = projectPosition(last_.x, last_.y);
    const GridPoint b = projectPosition(last_.x, last_.y + static_cast<int32_t>(levelScale * 500));
    const float angle = gridAngle(a, b);
    const float g = 90.0f - angle;
    convergence = static_cast<int32_t>(angle <= 90.0f ? g - 0.5f : g + 0.5f);
}

// With no route and a vehicle that is standing or not placed, the mode alone decides; otherwise
// the heading does, except in mode 4, which stays north up.
void RasterLayer::orientByHeading(MapOrientation& orientation, const MapViewHost& host, int32_t currentHeading) {
    const int32_t angle = orientation.baseAngle;
    const bool routing = !host.routeIdle();
    const MatchRecord vehicle = host.vehicle();
    const bool followHeading = routing || (vehicle.placed() && vehicle.speedKmh > 0);
    if (!followHeading) {
        static constexpr char kLetters[] = "NESWNO";
        const int32_t mode = orientation.mode;
        if (mode < 0 || mode > 5) return;
        orientation.letter = kLetters[mode];
        const int32_t quarter = mode <= 3 ? mode : 0;
        // The rotation takes out the imagery's own base angle: at base angle 12, mode 0 gives 348
        // and mode 1 gives 78. Modes 4 and 5 count as no quarter turn.
        orientation.rotation = quarter == 0 ? ((360 - angle) % 360 + 360) % 360 : quarter * 90 - angle;
        return;
    }
    if (orientation.mode == 4) {
        orientation.letter = 'N';
        orientation.rotation = -angle;
    } else if (host.viewBusy()) {
        // While the view is busy the mode is kept and only the sector bounds are reset.
        orientation.sectorLow = orientation.sectorHigh = 0;
    } else {
        // Brings the heading into 0 to 359 first; -30 becomes 330.
        orientation.updateFromHeading(((currentHeading % 360) + 360) % 360);
    }
}

// Gives the grid rectangle to ask tiles for, larger than the frame. In automatic mode it also
// changes the orientation and creates the composition image, so it must run before update()
// compares modes and before draw().
RasterRect RasterLayer::queryRect(const GridPoint& centre, int32_t currentHeading) {
    const double m = levelScale * kMetresPerWorldUnit;
    const int w = frame_.width, h = frame_.height, cx = frame_.cx, cy = frame_.cy;
    const int32_t e = static_cast<int32_t>(centre.easting), n = static_cast<int32_t>(centre.northing);
    std::array<RasterPoint, 4> corners;
    if (automatic == 1 && orientation.mode != 4) {
        if (!composition_) {
            // Twice the frame's diagonal leaves room to turn the picture about any point in the
            // frame: 800 x 480 gives a side of 1864.
            const int side = 2 * static_cast<int>(std::sqrt(double(w) * w + double(h) * h));
            composition_ = std::make_unique<Image>();
            composition_->allocate({side, side}, true, true);
        }
        orientation.mode = 5;
        orientation.letter = 'O';
        heading = ((currentHeading % 360) + 360) % 360;
        orientation.rotation = ((360 - orientation.baseAngle) % 360 + 360) % 360;
        const int32_t k = static_cast<int32_t>(m * 1.4);
        const int32_t x0 = e - (w / 2) * k, y0 = n - (h - cy) * k, x1 = e + (w / 2) * k, y1 = n + cy * k;
        const RasterPoint box[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        for (int i = 0; i < 4; ++i) rotatePoint(box[i].x, box[i].y, e, n, -heading, corners[i].x, corners[i].y);
    } else if (std::abs(orientation.baseAngle) >= 10) {
        // 0.2315 is 0.1852 * 1.25, a quarter of margin: a frame 800 wide at level '2' gives 500
        // metres each way.
        const int32_t half = static_cast<int32_t>((std::max(w, h) / 2) * levelScale * 0.2315);
        int32_t d = 0;
        const RasterPoint box[4] = {
            {e - half, n - half}, {e - half, n + half}, {e + half, n + half}, {e + half, n - half}};
        for (const RasterPoint& p : box) {
            int32_t x = 0, y = 0;
            rotatePoint(p.x, p.y, e, n, orientation.rotation, x, y);
            // Grows d to the furthest turned corner, so the upright square encloses the turned
            // one: 500 metres at 30 degrees needs about 683.
            d = std::max({d, std::abs(x - e), std::abs(y - n)});
        }
        corners = {RasterPoint{e - d, n - d}, RasterPoint{e - d, n + d}, RasterPoint{e + d, n + d},
                   RasterPoint{e + d, n - d}};
    } else {
        // Uses the largest distance from the vehicle's point to a side, with the far sides pushed
        // out by a quarter. For 800 x 480 with the point at 400, 360 at level '2' that is 600
        // metres.
        const int32_t d = static_cast<int32_t>(m * std::max({double(cx), 1.25 * w - cx, double(cy), 1.25 * h - cy}));
        corners = {RasterPoint{e - d, n - d}, RasterPoint{e - d, n + d}, RasterPoint{e + d, n + d},
                   RasterPoint{e + d, n - d}};
    }
    return RasterTileRecord::fromCorners(corners).bounds();
}

// True when every tile has data and the four corners of the view each lie in some tile. Different
// tiles may supply different corners; only the corners are tested.
bool RasterLayer::coversView(const RasterRect& rect, const GridPoint& centre) {
    cornerBits_ = 0;
    if (tiles_.results.empty()) return false;
    for (const auto& tile : tiles_.results)
        if (!tile || tile->data.empty()) return false;
    const double e = centre.easting, n = centre.northing;
    if (std::abs(orientation.baseAngle) > 10) {
        const double p = tileMetresPerPixel();
        const double half = (std::max(frame_.width, frame_.height) / 2) * p, side = kTileSize * p;
        const double corners[4][2] = {
            {e - half, n - half}, {e - half, n + half}, {e + half, n + half}, {e + half, n - half}};
        for (const auto& tile : tiles_.results) {
            int32_t ox = 0, oy = 0;
            // Only the tile's first corner is turned; the tile then reaches one side to the right
            // and one side down from it.
            rotatePoint(tile->rectangle[0], tile->rectangle[1], int32_t(e), int32_t(n), orientation.rotation, ox, oy);
            for (int i = 0; i < 4; ++i)
                if (corners[i][0] >= ox && corners[i][0] <= ox + side && corners[i][1] >= oy - side &&
                    corners[i][1] <= oy)
                    cornerBits_ |= 1u << i;
        }
    } else {
        // Either corner order is accepted in a rectangle, so both are sorted before comparing.
        const int32_t x0 = std::min(rect.left, rect.right), x1 = std::max(rect.left, rect.right);
        const int32_t y0 = std::min(rect.top, rect.bottom), y1 = std::max(rect.top, rect.bottom);
        const int32_t corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        for (const auto& tile : tiles_.results) {
            const auto& r = tile->rectangle;
            const int32_t tx0 = std::min(r[0], r[2]), tx1 = std::max(r[0], r[2]);
            const int32_t ty0 = std::min(r[1], r[3]), ty1 = std::max(r[1], r[3]);
            for (int i = 0; i < 4; ++i)
                if (corners[i][0] >= tx0 && corners[i][0] <= tx1 && corners[i][1] >= ty0 && corners[i][1] <= ty1)
                    cornerBits_ |= 1u << i;
        }
    }
    // Bit i stands for corner i: one tile setting 1 and another setting 14 make 15, full cover.
    return cornerBits_ == 0xF;
}

void RasterLayer::releaseTileImages() {
    for (auto& image : images_) image.reset();
}

bool RasterLayer::queryTiles(const RasterRect& rect) {
    // The images travel with their tiles through the query as the tiles'
    // words; images of tiles the query dropped are freed afterwards.
    TileSet previous = std::move(tiles_);
    tiles_ = TileSet{};
    std::vector<Image*> setAside;
    previous.words.assign(previous.results.size(), 0);
    for (size_t i = 0; i < previous.results.size() && i < images_.size(); ++i) {
        previous.words[i] = reinterpret_cast<uintptr_t>(images_[i].get());
        // From here until they are adopted or deleted below, the raw pointers in setAside own the
        // images; the words only carry the addresses.
        if (images_[i]) setAside.push_back(images_[i].release());
    }
    releaseTileImages();
    const std::array<RasterPoint, 4> corners = {RasterPoint{rect.left, rect.top}, RasterPoint{rect.right, rect.top},
                                                RasterPoint{rect.right, rect.bottom},
                                                RasterPoint{rect.left, rect.bottom}};
    TileQueryOutput out;
    ++queries;
    const int result = RegionIndex::queryTiles(orientation.letter, level, corners, previous, out, &header_);
    tiles_ = std::move(out.tiles);
    // Tiles and images share an index, so tiles beyond the image array are dropped.
    if (tiles_.results.size() > images_.size()) tiles_.results.resize(images_.size());
    for (size_t i = 0; i < tiles_.results.size(); ++i) {
        Image* kept = i < tiles_.words.size() ? reinterpret_cast<Image*>(tiles_.words[i]) : nullptr;
        // A word is adopted only while it is still in setAside. Should two tiles return the same
        // word, the second gets no image and is decoded by draw(), so no image has two owners.
        auto found = std::find(setAside.begin(), setAside.end(), kept);
        if (kept && found != setAside.end()) {
            images_[i].reset(kept);
            setAside.erase(found);
        }
    }
    for (Image* image : setAside) delete image;
    if (result != 0 || tiles_.results.empty()) return false;
    // The base angle comes with the answer: queryRect() worked with the earlier one, while
    // coversView() and layoutTiles() use this one.
    orientation.baseAngle = out.rotation;
    if (out.text != regionCode_) {
        regionCode_ = out.text;
        selectZoneForPosition(last_.x, last_.y);
        computeConvergence();
        return true;
    }
    return true;
}

// Returns true when the tiles held cover the view and draw() can run. The position 0, 0 counts as
// no position.
bool RasterLayer::update(int32_t x, int32_t y, float scale, int32_t currentHeading) {
    if (!dataAvailable || !chooseLevel(scale) || (x == 0 && y == 0)) return false;
    if (projection_.zoneCode() == UtmProjection::kNoZone) selectZoneForPosition(x, y);
    if (projection_.zoneCode() == UtmProjection::kNoZone) return false;

    const GridPoint centre = projectPosition(x, y);
    // Far outside the imagery's zone the projection gives no usable grid
    // point (the first start's view at 0, 0 is such a place).
    constexpr double kGridLimit = 1.0e8;
    // Written as a negated "less than" so that NaN is refused too. The limit also keeps the later
    // conversions to int32_t in range.
    if (!(std::abs(centre.easting) < kGridLimit && std::abs(centre.northing) < kGridLimit)) return false;
    orientByHeading(orientation, host_, currentHeading);
    const RasterRect rect = queryRect(centre, currentHeading);
    // Compared after queryRect(), which may have forced mode 5.
    const bool changed = orientation.mode != previousMode || level != previousLevel;
    if (!changed && coversView(rect, centre)) {
        last_ = {x, y};
        return true;
    }
    if (changed) {
        // Emptied before the query, so that no tile or image of another level or mode is handed on
        // to it.
        tiles_ = TileSet{};
        releaseTileImages();
        previousMode = orientation.mode;
        previousLevel = level;
    }
    const std::string region = regionCode_;
    last_ = {x, y};
    if (!queryTiles(rect)) return false;
    // A new region code has already made queryTiles() compute the convergence; this covers a
    // changed level or mode in the same region.
    if (region == regionCode_ && changed) computeConvergence();
    if (!coversView(rect, centre)) {
        // The tiles found so far stay, and the next query receives them as its previous set.
        orientation.sectorLow = orientation.sectorHigh = 0;
        return false;
    }
    return true;
}

// Gives the pixel of each tile's first corner, in the order of the tiles. A corner 128 metres east
// and 64 north of the centre, at 1 metre per pixel with the centre at 400, 240, lands at 528, 176
// in mode 0, 336, 112 in mode 1, 272, 304 in mode 2 and 464, 368 in mode 3.
std::vector<RasterPoint> RasterLayer::layoutTiles(const GridPoint& centre) const {
    const double p = tileMetresPerPixel();
    const bool turned = std::abs(orientation.baseAngle) >= 11;
    int32_t ce = static_cast<int32_t>(centre.easting), cn = static_cast<int32_t>(centre.northing);
    // Centre and tiles are turned about the same grid origin, which lines the tile edges up with
    // the axes and keeps their relative places.
    if (turned) rotatePoint(ce, cn, 0, 0, -orientation.baseAngle, ce, cn);
    std::vector<RasterPoint> positions;
    for (const auto& tile : tiles_.results) {
        int32_t ox = tile->rectangle[0], oy = tile->rectangle[1];
        if (turned) rotatePoint(ox, oy, 0, 0, -orientation.baseAngle, ox, oy);
        const int32_t dx = static_cast<int32_t>((ox - ce) / p), dy = static_cast<int32_t>((oy - cn) / p);
        const int cx = frame_.cx, cy = frame_.cy;
        switch (orientation.mode) {
            case 1:
                positions.push_back({cx - dy, cy - dx});
                break;
            case 2:
                positions.push_back({cx - dx, cy + dy});
                break;
            case 3:
                positions.push_back({cx + dy, cy + dx});
                break;
            default:
                positions.push_back({cx + dx, cy - dy});
                break;
        }
    }
    if (turned) snapToFirstTile(positions);
    return positions;
}

// Takes the first tile as the reference and corrects each axis by itself, closing gaps and
// overlaps of a few pixels between neighbours. Lists of fewer than two tiles stay as they are.
void RasterLayer::snapToFirstTile(std::vector<RasterPoint>& positions) {
    for (size_t i = 1; i < positions.size(); ++i) {
        positions[i].x = snapped(positions[i].x, positions[0].x);
        positions[i].y = snapped(positions[i].y, positions[0].y);
    }
}

// Call after update() has returned true: the loop below dereferences each tile, and coversView()
// is what checks that none is null.
bool RasterLayer::draw() {
    canvas_.setFillColor(0xFFC0C0C0);
    if (uint16_t* pixels = canvas_.pixels())
        std::fill(pixels, pixels + size_t(canvas_.width()) * size_t(canvas_.height()), kSilver565);
    for (size_t i = 0; i < tiles_.results.size(); ++i) {
        // Images carried over by queryTiles() are reused. One whose decoding left no pixels also
        // stays, and is skipped when painting.
        if (images_[i]) continue;
        images_[i] = std::make_unique<Image>();
        const TileResult& tile = *tiles_.results[i];
        decodeJpegTile(*images_[i], header_.data(), header_.size(), tile.data.data(), tile.data.size());
    }
    const std::vector<RasterPoint> positions = layoutTiles(projectPosition(last_.x, last_.y));
    if (automatic == 1) {
        if (!composition_ || !composition_->pixels) return true;
        // Cleared each time, or parts of the previous frame would show where no tile is drawn.
        std::fill(composition_->pixels.get(), composition_->pixels.get() + composition_->byteSize(), 0);
        // Centres the frame in the composition: 1864 square around 800 x 480 gives offsets 532 and
        // 692. Tiles and pivot are shifted by them, and drawing at the negative offsets brings the
        // frame back to 0, 0.
        const int ox = (composition_->width - frame_.width) / 2, oy = (composition_->height - frame_.height) / 2;
        for (size_t i = 0; i < positions.size(); ++i)
            if (images_[i] && images_[i]->pixels)
                composition_->blitRgb(images_[i].get(), positions[i].x + ox, positions[i].y + oy);
        composition_->rotate(orientation.baseAngle + convergence + heading, frame_.cx + ox, frame_.cy + oy, ox, oy,
                             frame_.width + ox, frame_.height + oy);
        canvas_.drawImage(*composition_, -ox, -oy);
        // When there is a second buffer the two trade places, so the next frame is composed in the
        // other one.
        if (composition_->backBuffer) std::swap(composition_->pixels, composition_->backBuffer);
        return true;
    }
    for (size_t i = 0; i < positions.size(); ++i)
        if (images_[i] && images_[i]->pixels) canvas_.drawImage(*images_[i], positions[i].x, positions[i].y);
    return true;
}

}  // namespace korvel

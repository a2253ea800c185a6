/*
 * Extrudes each landmark site's outline into a prism model and registers it with the map content,
 * then serialises the models as one section of bytes. For each site, buildLandmarks derives a box
 * and centre, re-expresses the outline in metres around that centre, and picks colours by kind.
 * The site's number in the list ties together its object record, its model and its landmark entry.
 * The windowed wall texture is shared, so it is added once after the loop, and only if a site used
 * it.
 */
#include "LandmarkModels.h"

#include "geometry/WorldUnits.h"
#include "graphics/model/Bounds.h"
#include "model/ModelArchiveWriter.h"

#include <algorithm>
#include <cmath>

namespace korvel::osm2map {
namespace {

using Kind = LandmarkSite::Kind;

constexpr uint16_t kAttractionCategory = 71;
constexpr uint16_t kCastleCategory = 73;
// The wall texture's entry id, far above the landmarks' ids.
constexpr uint32_t kWindowTextureId = 0x70000000;
constexpr uint32_t kTextureSize = 16;

// Material colours: the renderer's light adds as much ambient as the
// colour itself, so they are kept at about half their look.
struct Look {
    double wall[3];
    double roof[3];
    bool windows;
};

// Building leaves the switch for the shared return at the end, which is the only look with
// windows.
Look lookOf(Kind kind) {
    switch (kind) {
        case Kind::Church:
            return {{0.52, 0.50, 0.45}, {0.34, 0.16, 0.12}, false};
        case Kind::Castle:
            return {{0.46, 0.44, 0.40}, {0.36, 0.34, 0.31}, false};
        case Kind::Tower:
            return {{0.48, 0.48, 0.47}, {0.22, 0.26, 0.33}, false};
        case Kind::Building:
            break;
    }
    return {{0.60, 0.60, 0.60}, {0.28, 0.28, 0.30}, true};
}

void setColour(Fixed out[4], const double rgb[3]) {
    for (int i = 0; i < 3; ++i) out[i] = toFixed(rgb[i]);
    out[3] = kFixedOne;
}

// One bay of a facade: plaster with a window, repeated every 3 m.
std::string windowTexture() {
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < kTextureSize; ++y) {
        for (uint32_t x = 0; x < kTextureSize; ++x) {
            // The glass covers columns 4 to 11 and rows 4 to 10, and the sill is one texel wider
            // on either side in row 11. These numbers assume a 16-texel tile, so they must change
            // along with kTextureSize.
            const bool glass = x >= 4 && x < 12 && y >= 4 && y < 11;
            const bool sill = x >= 3 && x < 13 && y == 11;
            const uint8_t pixel[3] = {uint8_t(glass  ? 86
                                              : sill ? 170
                                                     : 232),
                                      uint8_t(glass  ? 104
                                              : sill ? 166
                                                     : 224),
                                      uint8_t(glass  ? 124
                                              : sill ? 158
                                                     : 208)};
            rgb.insert(rgb.end(), pixel, pixel + 3);
        }
    }
    return modelwriter::buildRawTexture(kTextureSize, kTextureSize, rgb);
}

// The outline must not be empty, since its first point seeds the box. Starting from zeros instead
// would stretch every box to the origin.
MapRect boxOf(const std::vector<MapPoint>& outline) {
    MapRect box{outline[0].x, outline[0].y, outline[0].x, outline[0].y};
    for (const MapPoint& p : outline) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

}  // namespace

std::vector<uint8_t> buildLandmarks(const std::vector<LandmarkSite>& sites, mapwriter::MapContentWriter& content,
                                    uint8_t nameKind) {
    // The empty result makes MapBuilder::write leave the 3D object section out altogether.
    if (sites.empty()) {
        return {};
    }
    const double m = kLandmarkModelScale;
    modelwriter::ObjectSection section;
    section.name = "Landmarks";
    section.label = "OpenStreetMap";
    section.modelScale = kLandmarkModelScale;
    bool windows = false;
    for (size_t i = 0; i < sites.size(); ++i) {
        const LandmarkSite& site = sites[i];
        const auto id = int32_t(i + 1);
        const MapRect box = boxOf(site.outline);
        // The sum is taken in 64 bits because two large 32-bit coordinates can overflow before the
        // halving.
        const MapPoint centre{int32_t((int64_t{box.minX} + box.maxX) / 2), int32_t((int64_t{box.minY} + box.maxY) / 2)};

        // Model units are metres: east-west by the cosine of the latitude,
        // as the map view draws them.
        modelwriter::ObjectRecord record;
        record.id = uint32_t(id);
        record.position[0] = int32_t(std::lround(centre.x / m));
        record.position[1] = int32_t(std::lround(centre.y / m));
        const double eastWest = latitudeCosFactor(centre.y) / 1024.0;
        modelwriter::Prism prism;
        for (const MapPoint& p : site.outline) {
            // Offsets are measured from the rounded record position, not from centre, so the
            // rounding does not shift the building. With centre.x = 1000, the position is 185
            // units, or about 998.92 in world units, and offsets count from there.
            prism.outline.push_back({toFixed((p.x - record.position[0] * m) * eastWest / m),
                                     toFixed((p.y - record.position[1] * m) / m), 0});
        }
        prism.wallHeight = toFixed(site.wallMetres);
        prism.roofHeight = toFixed(site.roofMetres);
        const Look look = lookOf(site.kind);
        setColour(prism.wallColour, look.wall);
        setColour(prism.roofColour, look.roof);
        prism.wallTexture = look.windows ? kWindowTextureId : 0;
        windows = windows || look.windows;

        Bounds bounds;
        bounds.min = bounds.max = prism.outline[0];
        for (const FixedVec3& p : prism.outline) bounds.include(p);
        // The outline is flat at height 0, so this corner raises only the top of the bounds to the
        // roof.
        bounds.include({bounds.min.x, bounds.min.y, prism.wallHeight + prism.roofHeight});
        bounds.updateSize();
        bounds.copyTo(record.bounds);

        // Levels 1 and 2 are the plain box, level 3 the building.
        const int32_t lo[3] = {bounds.min.x, bounds.min.y, bounds.min.z};
        const int32_t hi[3] = {bounds.max.x, bounds.max.y, bounds.max.z};
        const std::string plainBox = modelwriter::buildBoxModel(lo, hi, prism.wallColour);
        const std::string full = modelwriter::buildPrismModel(prism);
        // Each entry is the running end of a level within the joined model bytes. A box of 100
        // bytes and a prism of 250 give 100, 200 and 450, so the order of the concatenation below
        // must match.
        record.levelEnds[0] = uint32_t(plainBox.size());
        record.levelEnds[1] = uint32_t(2 * plainBox.size());
        record.levelEnds[2] = uint32_t(2 * plainBox.size() + full.size());
        section.models.push_back({uint32_t(id), plainBox + plainBox + full});
        section.objects.push_back(record);
        // Rounded up to whole metres, so a height of 12.5 counts as 13 and no site exceeds the
        // section's maximum.
        section.maxHeight = std::max(section.maxHeight, uint32_t(std::ceil(site.wallMetres + site.roofMetres)));

        int nameRecord = -1;
        if (!site.name.empty()) {
            nameRecord = int(content.addNameRecord(nameKind, centre, content.nameTokens(site.name)));
        }
        // The id passed here must equal record.id. An unnamed site passes -1 as its name record.
        content.addLandmark(site.kind == Kind::Castle ? kCastleCategory : kAttractionCategory, centre, id, box,
                            nameRecord);
    }
    if (windows) {
        section.models.push_back({kWindowTextureId, windowTexture()});
    }
    const std::string bytes = modelwriter::buildObjectSection(section);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace korvel::osm2map

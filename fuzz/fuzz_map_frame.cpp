// Draws map frames from a small map whose element data the input overwrites:
// cell records, road, area, line, place and POI blocks all see mutated bytes,
// at street, town and country scale, flat and in perspective. A damaged
// block must be cut or skipped, never read or written beyond its buffers.
#include "FuzzScratch.h"
#include "datafile/PageCache.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "mapdata/MapFile.h"
#include "render/MapPainter.h"
#include "render/MapRenderer.h"

#include <vector>

namespace {

using namespace korvel;

// A few roads, a river, water and wood areas, a place, POIs and a landmark
// around (0, 0).
const std::vector<uint8_t>& baseMap() {
    static const std::vector<uint8_t> bytes = [] {
        mapwriter::MapContentWriter content;
        const uint32_t a = content.addNode({0, 0}), b = content.addNode({3000, 1000}),
                       c = content.addNode({-2000, 4000});
        for (auto [from, to, cls] : {std::tuple{a, b, 2}, {b, c, 6}, {c, a, 7}}) {
            mapwriter::Road road;
            road.from = from;
            road.to = to;
            road.gridClass = static_cast<uint8_t>(cls);
            road.points = {{from == a   ? 0
                            : from == b ? 3000
                                        : -2000,
                            from == a   ? 0
                            : from == b ? 1000
                                        : 4000},
                           {500, 700},
                           {to == a   ? 0
                            : to == b ? 3000
                                      : -2000,
                            to == a   ? 0
                            : to == b ? 1000
                                      : 4000}};
            road.name = content.nameTokens("Main Street");
            content.addRoad(road);
        }
        content.addLine(13, {{-3000, -500}, {0, 200}, {3500, 900}});
        content.addPlace(3, {100, 100}, content.nameTokens("Town"));
        content.addPoi(5, {200, 300}, content.addNameRecord(6, {200, 300}, content.nameTokens("Inn")));
        content.addPoi(5, {-200, 300});
        content.addLandmark(5, {-100, 200}, 1, {-150, 150, -50, 250});
        content.addArea(15, {{-2500, -1500}, {2500, -1500}, {2500, 3500}, {-2500, 3500}});
        content.addArea(12, {{-1000, 0}, {0, -1000}, {1000, 0}, {0, 1000}});
        mapwriter::MapWriter writer;
        writer.header().countries = {423};
        mapwriter::GridLayout layout;
        layout.backgroundCode = 1;
        layout.detailCellSize = 2000;
        content.writeTo(writer, layout);
        return writer.buildUnchecked();
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    std::vector<uint8_t> bytes = baseMap();
    // The first two bytes place the input in the second half of the file,
    // where the element data lies; the header stays readable.
    const size_t half = bytes.size() / 2;
    const size_t at = half + (size_t(data[0]) << 8 | data[1]) % (bytes.size() - half);
    for (size_t i = 2; i < size && at + i - 2 < bytes.size(); ++i) bytes[at + i - 2] = data[i];
    const char* path = korvel::fuzz::scratchPath("fuzz_map_frame", ".map");
    if (!korvel::fuzz::writeScratch(path, bytes.data(), bytes.size())) return 0;

    // One page cache for the whole run: setting one up costs more than a frame.
    static ScopedPageCache pageCache;
    MapFile map;
    if (!map.open(path)) return 0;
    MapPainter painter("");
    std::vector<uint16_t> pixels(160 * 120);
    painter.setPixels(pixels.data());
    painter.resize(160, 120);
    MapRenderer renderer(&painter);
    painter.setRenderer(&renderer);
    renderer.setMaps({&map});
    renderer.collectPoiCategories();
    renderer.pois().assignPoiCategory(5, 0, 0);
    for (int g = 0; g < PoiVisibility::kGroups; ++g) renderer.pois().setPoiGroupVisible(g, true);
    for (int c = 0; c < PoiVisibility::kCategories; ++c) renderer.pois().setPoiCategoryVisible(c, true);
    renderer.setFrameSize(160, 120);
    renderer.setScreenAnchor(80, 60);
    renderer.setCenter(500, 700);
    renderer.quality = true;
    renderer.noBudget = true;
    for (float scale : {4.0f, 40.0f}) {
        for (uint32_t tilt : {0u, 40u}) {
            renderer.setScale(scale);
            renderer.setTilt(tilt);
            renderer.drawElements();
        }
    }
    MapPick pick;
    renderer.pickAtScreen(80, 60, pick);
    return 0;
}

// maprender MAP_OR_CARD --center LAT,LON [--scale N] [--size WxH]
//   [--heading DEG] [--perspective] [--night] [--route LAT,LON:LAT,LON]
//   [--raster] [-o OUT.png] [--pick X,Y]
// Draws one frame of the map through the map view (a map file, or a card
// folder whose maps and day/night templates are used) and writes it as PNG:
// the flat view, or the perspective view with the landmarks in 3D; or prints
// what element picking finds at a pixel of that frame. Exit 0 on
// success, 1 when the map cannot be drawn, 2 on a usage error.
#include "common/ToolFiles.h"
#include "common/ToolPosition.h"
#include "common/WholeNumber.h"
#include "fakes/FakeMapViewHost.h"
#include "routing/RouteLine.h"
#include "usage/ToolUsage.h"

#include "datafile/PageCache.h"
#include "datafile/PoiIconTable.h"
#include "datafile/ZbiArchive.h"
#include "geometry/WorldUnits.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/image/PngWriter.h"
#include "mapdata/MapFile.h"
#include "mapview/MapView.h"
#include "mapview/OverlayPainter.h"
#include "navigation/routing/RouteFinder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace korvel;

namespace {

constexpr float kStreetScale = 4.0f;
constexpr uint32_t kPerspectiveTilt = 40;
constexpr int kPickRadius = 12;
constexpr int kFrameWaitMs = 30000;

const char kUsage[] =
    "usage: maprender MAP_OR_CARD --center LAT,LON [--scale N] [--size WxH] [--heading DEG]\n"
    "                 [--perspective] [--night] [--route LAT,LON:LAT,LON] [--raster]\n"
    "                 [-o OUT.png] [--pick X,Y]\n"
    "  MAP_OR_CARD  a map file, or a card folder (its Korvel/maps/*.map and Korvel/data templates)\n"
    "  --scale N    world units per pixel (a world unit is 0.1852 m; 2 to 450000); default 4,\n"
    "               street level, where every road class is drawn\n"
    "  --size WxH   frame size in pixels, default 800x480\n"
    "  --heading D  compass direction shown upwards, 0-359\n"
    "  --perspective  tilted view with the landmarks in 3D; --night  the night template\n"
    "  --route A:B  the route the route finder finds from A to B (the quickest)\n"
    "  --raster     the card's world overview raster (zoomed out) and imagery (zoomed in)\n"
    "  -o OUT.png   the frame (RGB565 widened to RGB888)\n"
    "  --pick X,Y   print what picking finds at that pixel\n";

struct Options {
    std::string source;
    MapPoint centre;
    bool haveCentre = false;
    float scale = kStreetScale;
    int width = 800, height = 480;
    int heading = 0;
    bool perspective = false, night = false;
    std::vector<MapPoint> route;
    bool raster = false;
    std::string output;
    bool pick = false;
    int pickX = 0, pickY = 0;
};

int usage(const std::string& message) {
    return tools::usageError("maprender", message, kUsage);
}

// Reads LAT,LON; the usage error names the option and what is wrong.
bool parseOptionPosition(const std::string& option, const std::string& text, MapPoint& point, std::string& error) {
    tools::ToolPosition position;
    if (!tools::parseToolPosition(text, position, error)) {
        error = option + " " + error;
        return false;
    }
    point = position.point();
    return true;
}

// 0 on success, else the exit code of a usage error.
int parseArguments(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        std::string error;
        if (arg == "--center") {
            if (!value(v)) return usage("--center needs LAT,LON in degrees");
            if (!parseOptionPosition(arg, v, o.centre, error)) return usage(error);
            o.haveCentre = true;
        } else if (arg == "--scale") {
            char* end = nullptr;
            if (!value(v)) return usage("--scale needs a number");
            o.scale = std::strtof(v.c_str(), &end);
            if (*end || !(o.scale >= 2.0f && o.scale <= 450000.0f)) return usage("--scale must be 2 to 450000");
        } else if (arg == "--size") {
            if (!value(v) || !tools::parseWholeNumberPair(v, 'x', o.width, o.height) || o.width < 16 || o.height < 16 ||
                o.width > 4096 || o.height > 4096)
                return usage("--size needs WxH, 16 to 4096 each");
        } else if (arg == "--heading") {
            if (!value(v)) return usage("--heading needs degrees");
            if (!tools::parseWholeNumber(v, o.heading) || o.heading < 0 || o.heading > 359)
                return usage("--heading " + v + ": must be 0 to 359");
        } else if (arg == "--perspective") {
            o.perspective = true;
        } else if (arg == "--night") {
            o.night = true;
        } else if (arg == "--route") {
            MapPoint a, b;
            const size_t colon = value(v) ? v.find(':') : std::string::npos;
            if (colon == std::string::npos) return usage("--route needs LAT,LON:LAT,LON");
            if (!parseOptionPosition(arg, v.substr(0, colon), a, error) ||
                !parseOptionPosition(arg, v.substr(colon + 1), b, error))
                return usage(error);
            o.route = {a, b};
        } else if (arg == "--raster") {
            o.raster = true;
        } else if (arg == "-o") {
            if (!value(o.output)) return usage("-o needs a file name");
        } else if (arg == "--pick") {
            if (!value(v) || !tools::parseWholeNumberPair(v, ',', o.pickX, o.pickY))
                return usage("--pick needs X,Y, a pixel of the frame");
            o.pick = true;
        } else if (!arg.empty() && arg[0] != '-' && o.source.empty()) {
            o.source = arg;
        } else {
            return usage("unknown argument " + arg);
        }
    }
    if (o.source.empty()) return usage("no map or card given");
    if (!o.haveCentre) return usage("--center is required");
    if (o.output.empty() && !o.pick) return usage("give -o OUT.png or --pick X,Y");
    // Picking compares pixel distances: a pixel off the frame finds nothing
    // and only risks overflowing them.
    if (o.pick && (o.pickX < 0 || o.pickY < 0 || o.pickX >= o.width || o.pickY >= o.height))
        return usage("--pick " + std::to_string(o.pickX) + "," + std::to_string(o.pickY) + ": not a pixel of the " +
                     std::to_string(o.width) + "x" + std::to_string(o.height) + " frame");
    return 0;
}

struct Card {
    std::vector<std::string> maps;
    fs::path root;
    fs::path dataFolder;
};

// The card as the map view sees it; the rasters only with --raster.
class ToolHost : public test::FakeMapViewHost {
public:
    ToolHost(const Card& card, bool raster) : card_(card), raster_(raster) {}
    std::string dataFolder() const override { return raster_ ? card_.root.string() : std::string(); }
    std::string mapsFolder() const override { return raster_ ? (card_.root / "maps").string() : std::string(); }
    bool hasMapScreen() const override { return raster_; }
    // A still picture: the vector map is drawn over the world raster.
    uint32_t lastAnimationStepMs() const override { return UINT32_MAX; }

private:
    const Card& card_;
    bool raster_;
};

// The two ends of the drawn route, shown as the program shows its overlay
// items: a pin where the route starts and a flag at the destination. The
// tool reads no speed-camera list.
class RouteEnds : public OverlaySource {
public:
    RouteEnds(MapPoint origin, MapPoint destination) : origin_(origin), destination_(destination) {}
    std::vector<OverlayItem> favouritesInBox(const MapRect&, int32_t, const std::atomic<bool>&) override {
        return {{origin_, "itinerary_waypoint"}, {destination_, "next_destination2"}};
    }
    std::vector<MapPoint> speedCameras() override { return {}; }
    std::string dataFolder() const override { return {}; }

private:
    MapPoint origin_, destination_;
};

// Runs one quality frame on the drawing thread and waits for it.
// The settle timer's work without a timer: settling does nothing while the
// resize's frame pass is still ending, so it is asked again, as the timer
// would, until the quality frame has been drawn. The wait counts the time
// that passed, not the sum of the pauses.
bool drawQualityFrame(MapView& view) {
    const uint64_t before = view.framesDrawn();
    view.setSuspended(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (view.state() == MapView::Idle) {
            if (view.qualityFrame() && view.framesDrawn() > before) return true;
            view.settle();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A card folder holds Korvel/maps and Korvel/data (or is the Korvel folder).
Card findCard(const fs::path& source) {
    Card card;
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        card.maps.push_back(source.string());
        card.root = source.parent_path().parent_path();
        card.dataFolder = card.root / "data";
        return card;
    }
    const fs::path root = tools::cardFolder(source.string());
    card.root = root;
    card.dataFolder = root / "data";
    for (const auto& entry : fs::directory_iterator(root / "maps", ec))
        if (entry.path().extension() == ".map") card.maps.push_back(entry.path().string());
    std::sort(card.maps.begin(), card.maps.end());
    return card;
}

void printPick(MapRenderer& renderer, const Options& o) {
    if (const PoiMarker* m = renderer.findNearestMarker(o.pickX, o.pickY, kPickRadius)) {
        std::string name;
        uint32_t main = 0;
        if (m->nameRef) m->map->readNameRecord(m->nameRef, name, main);
        std::printf("picked poi \"%s\"\n", name.c_str());
        return;
    }
    if (const PlaceLabel* l = renderer.findNearestLabel(o.pickX, o.pickY, kPickRadius)) {
        std::string name;
        uint32_t main = 0;
        l->map->readNameRecord(l->elementOffset, name, main);
        std::printf("picked place \"%s\"\n", name.c_str());
        return;
    }
    MapPick pick;
    if (renderer.pickAtScreen(o.pickX, o.pickY, pick) == 0) {
        std::printf("picked nothing\n");
        return;
    }
    std::string name;
    pick.map->decodeName(pick.elementOffset, name, MapFile::NameMode::FirstPart, nullptr, nullptr, false);
    std::printf("picked \"%s\" element %u class %u\n", name.c_str(), pick.elementOffset, unsigned(pick.roadClass));
}

// The maps, their points of interest and the day or night template.
bool prepareRenderer(MapRenderer& renderer, const std::vector<const MapFile*>& maps, const Card& card,
                     const Options& o) {
    renderer.setMaps(maps);
    renderer.collectPoiCategories();
    for (int g = 0; g < PoiVisibility::kGroups; ++g) renderer.pois().setPoiGroupVisible(g, true);
    for (int c = 0; c < PoiVisibility::kCategories; ++c) renderer.pois().setPoiCategoryVisible(c, true);

    const fs::path scheme = card.dataFolder / (o.night ? "night.xml" : "day.xml");
    std::error_code ec;
    if (fs::exists(scheme, ec)) {
        if (!renderer.loadTemplate(scheme.string())) {
            std::fprintf(stderr, "maprender: template %s cannot be read\n", scheme.string().c_str());
            return false;
        }
        renderer.applyAppearanceOptions();
    } else if (o.night) {
        std::fprintf(stderr, "maprender: no night template at %s\n", scheme.string().c_str());
        return false;
    }

    renderer.noBudget = true;
    return true;
}

// Writes the frame and answers the pick.
int finish(MapRenderer& renderer, const std::vector<uint16_t>& frame, const Options& o) {
    if (!o.output.empty() && !writeRgb565Png(o.output, frame.data(), o.width, o.height)) {
        std::fprintf(stderr, "maprender: cannot write %s\n", o.output.c_str());
        return 1;
    }
    if (o.pick) printPick(renderer, o);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::asksForHelp(argc, argv)) return tools::printUsage(kUsage);
    Options o;
    if (const int code = parseArguments(argc, argv, o)) return code;

    ScopedPageCache pageCache;
    const Card card = findCard(o.source);
    std::vector<std::unique_ptr<MapFile>> files;
    std::vector<const MapFile*> maps;
    for (const std::string& path : card.maps) {
        auto map = std::make_unique<MapFile>();
        if (!map->open(path)) {
            std::fprintf(stderr, "maprender: cannot open map %s: %s\n", path.c_str(), map->lastError().c_str());
            continue;
        }
        maps.push_back(map.get());
        files.push_back(std::move(map));
    }
    if (maps.empty()) {
        std::fprintf(stderr, "maprender: no map to draw in %s\n", o.source.c_str());
        return 1;
    }

    // The route finder keeps the route the map view draws.
    tools::CardRoute route;
    if (o.route.size() == 2) {
        const std::string reason = route.compute(o.source, o.route[0], o.route[1]);
        if (!reason.empty()) {
            std::fprintf(stderr, "maprender: no route: %s\n", reason.c_str());
            return 1;
        }
    }

    // The landmark renderer outlives the view, whose 3D layer holds its models.
    struct Renderer3D {
        bool started = false;
        ~Renderer3D() {
            if (started) Map3DObjects::shutdown3DRenderer();
        }
    } renderer3D;
    if (o.perspective) {
        renderer3D.started = true;
        if (!Map3DObjects::init3DRenderer())
            std::fprintf(stderr, "maprender: no OpenGL ES 1.1 context (EGL, surfaceless Mesa): no 3D landmarks\n");
    }

    // The POI symbols of the card's images archive, as the program shows them.
    ImageCache images;
    ZbiArchive imagesArchive;
    PoiIconTable poiIcons;
    const bool haveIcons =
        !card.root.empty() && imagesArchive.open((card.root / "images.zbi").string()) && poiIcons.load(imagesArchive);
    struct ImageCacheInstall {
        explicit ImageCacheInstall(ImageCache* cache) { setGlobalImageCache(cache); }
        ~ImageCacheInstall() { setGlobalImageCache(nullptr); }
    };
    std::optional<ImageCacheInstall> installed;
    if (haveIcons) {
        images.setImagesArchive(&imagesArchive);
        installed.emplace(&images);
    }

    std::vector<uint16_t> frame;
    OverlayPainter painter("");
    if (haveIcons) painter.setPoiIcons(&poiIcons);
    ToolHost host(card, o.raster);
    MapView renderer(painter, host, nullptr);
    if (!prepareRenderer(renderer, maps, card, o)) return 1;
    if (o.perspective) {
        renderer.load3DObjects();
        renderer.setScreenAnchor(o.width / 2, o.height * 3 / 4);
    } else {
        renderer.setScreenAnchor(o.width / 2, o.height / 2);
    }
    renderer.setView(o.centre.x, o.centre.y, o.scale, static_cast<uint16_t>(o.heading),
                     o.perspective ? kPerspectiveTilt : 0, false);
    std::optional<RouteEnds> routeEnds;
    if (RouteFinder* finder = route.finder(); finder && finder->currentRoute()) {
        renderer.setRouteSource(finder);
        renderer.routeOrigin = finder->origin().roadPosition;
        renderer.routeDestination = finder->destination().roadPosition;
        routeEnds.emplace(renderer.routeOrigin, renderer.routeDestination);
        painter.setOverlaySource(&*routeEnds);
    }
    renderer.resize(o.width, o.height);
    if (!drawQualityFrame(renderer)) {
        std::fprintf(stderr, "maprender: the frame was not drawn in time\n");
        return 1;
    }
    renderer.withFrontFrame([&](const uint16_t* pixels, int width, int height) {
        frame.assign(pixels, pixels + size_t(width) * size_t(height));
    });
    return finish(renderer, frame, o);
}

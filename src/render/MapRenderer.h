// Turns the open maps into one map frame: holds the view state, the maps to
// draw, the colour scheme and the two level-of-detail tables, the POI
// visibility tables and the per-frame lists of screen primitives that the
// drawing pass fills and the canvas stages draw. Also answers picking
// queries between frames.
#pragma once

#include "geometry/MapPoint.h"
#include "graphics/3d/Map3DObjects.h"
#include "graphics/canvas/Canvas.h"
#include "mapdata/CellQuery.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/PoiVisibility.h"
#include "render/Clipper.h"
#include "render/FrameLists.h"
#include "render/LodTable.h"
#include "render/MapScheme.h"
#include "render/ViewProjection.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class ElementReader;
class MapFile;
class Route;
class RouteSource;
class TrafficView;
struct GridDescriptor;
struct RouteSegment;

// One nearest-road result of element picking.
struct MapPick {
    MapPoint firstPoint, lastPoint, nearest, query;
    uint64_t squaredDistance = 0xFFFFFFFFu;
    MapPoint segmentVector{0, 0};
    uint32_t secondNumber = 0;
    const MapFile* map = nullptr;
    uint32_t segmentIndex = 0;
    uint32_t zero = 0;
    uint8_t direction = 3;
    uint32_t elementOffset = 0;
    uint8_t roadClass = 0;
};

class MapRenderer : public MapContext, public MapSetListener {
public:
    // layerMask bits.
    static constexpr uint32_t kAreas = 0x1, kPois = 0x2, kRoads = 0x4, kRoute = 0x8, kLabels = 0x10, kBackground = 0x40,
                              kObjects3D = 0x80, kLineTag13 = 0x200, kLineTag12 = 0x400, kLineTag14 = 0x800;
    // What the map view draws for the vector map.
    static constexpr uint32_t kVectorMapMask = 1743;

    // The route lines fill the line list from the bottom up to kLineLimit,
    // the turn-arrow lines from its top (kLineStorage - 1) down.
    static constexpr int kLineLimit = 9998, kLineStorage = 10000, kBlockedLimit = 998, kSegmentLimit = 19998,
                         kLabelLimit = 199, kMarkerLimit = 200, kLandmarkLimit = 50;
    static constexpr int kBaseMapScale = 375;
    static constexpr int kLabelCountdownMs = 5000;
    static constexpr int kBudgetMs = 150, kQualityBudgetMs = 450;

    explicit MapRenderer(Canvas* canvas);
    ~MapRenderer() override;
    MapRenderer(const MapRenderer&) = delete;
    MapRenderer& operator=(const MapRenderer&) = delete;

    const MapScheme* currentScheme() const override { return scheme_.get(); }
    const LodTable* currentLodTable() const override { return &lod_[0]; }

    // The maps drawn, in drawing order; the base map, when there is one, is
    // drawn first and takes over the overview scales.
    void setMaps(std::vector<const MapFile*> maps, const MapFile* baseMap = nullptr);
    // Lets every map assign its POI categories to groups and levels.
    void collectPoiCategories();

    // Country selection and the map registry (MapRendererCountry.cpp).
    // Follows the registry: draws its maps and its base map, lets them
    // assign their POI categories and hears when the map set changes.
    void attachRegistry(MapRegistry* registry);
    // The registry's maps, in registry order, and its base map.
    void refreshMapList();
    void onMapsReloaded() override;
    // The search engine that follows the current country's map.
    void setSearchEngine(MapSearchAttachment* engine) { searchEngine_ = engine; }
    virtual uint16_t normaliseCountryCode(uint32_t code) const { return static_cast<uint16_t>(code); }
    // Makes the country (and state) current: true when the country's map
    // was handed to the search engine, or nothing changed.
    bool setActiveCountry(uint16_t country, uint16_t state, bool force);
    uint16_t chooseState(const MapEntry* entry, uint16_t country, uint16_t state) const;
    // The current country from the map under the view centre, or the first
    // map when the centre is unset.
    bool updateActiveCountry();

    // Setters: true when the value was accepted and changed.
    bool setCenter(int32_t x, int32_t y);
    bool setScale(float scale);
    bool setRotation(uint16_t degrees);
    bool setFrameSize(int width, int height);
    bool setScreenAnchor(int x, int y);
    bool setTilt(uint32_t tilt);
    bool setHeadingVector(int32_t vx, int32_t vy);
    void updateRotation();
    bool panByScreenOffset(int32_t x, int32_t y, int dx, int dy, bool clamp);
    bool setCenterClamped(int32_t x, int32_t y, float scale, bool clamp);

    // Template loading: on failure the built-in colours come back.
    bool loadTemplate(const std::string& path);
    void applyAppearanceOptions();

    // Builds the matrices for the requested view (when it changed).
    void setupView();
    void worldToScreen(int32_t x, int32_t y, int32_t& px, int32_t& py) const {
        projection_.worldToScreen(x, y, px, py);
    }
    MapPoint screenToWorld(int32_t px, int32_t py) const { return projection_.screenToWorld(px, py); }

    // Draws one frame through the canvas stages.
    void drawElements();

    // Where the route stage reads the route and itinerary it draws (none: no
    // route is drawn) and the traffic and blocked roads that mark it (none:
    // nothing marks it). Both must outlive the renderer or be detached first.
    void setRouteSource(const RouteSource* source, const TrafficView* traffic = nullptr) {
        routeSource_ = source;
        traffic_ = traffic;
    }
    // Turn-arrow sizes in metres (width, length); smaller over the imagery.
    static constexpr int kArrowWidth = 40, kArrowLength = 45, kImageryArrowWidth = 20, kImageryArrowLength = 25;
    // Turn arrows are left out from this scale on.
    static constexpr float kArrowMaxScale = 40.0f;

    // Picking.
    int findElementsNear(int32_t x, int32_t y, int32_t radius, MapPick* results, int capacity);
    int pickAtScreen(int32_t px, int32_t py, MapPick& result);
    const PoiMarker* findNearestMarker(int32_t px, int32_t py, int32_t radius) const;
    // The marker of [first, last) nearest to the pixel within radius, or null.
    static const PoiMarker* nearestMarkerIn(const PoiMarker* first, const PoiMarker* last, int32_t px, int32_t py,
                                            int32_t radius);
    // The place label of the last frame nearest to the pixel, or null.
    const PlaceLabel* findNearestLabel(int32_t px, int32_t py, int32_t radius) const;

    // The 3D layer (MapRendererCountry.cpp): a new set holding the section
    // 0x4000 of every open map. The landmark renderer must have been started
    // (Map3DObjects::init3DRenderer) for the models to be registered.
    void load3DObjects();
    // The set the 3D stage draws, null before load3DObjects.
    Map3DObjects* objects3D() const { return objects3D_.get(); }

    // Frame lists and what the painter reads.
    FrameList<ScreenSegment, kSegmentLimit> segments;
    FrameList<ScreenLine, kLineStorage> lines;
    FrameList<ScreenLine, kBlockedLimit> blocked;
    FrameList<PlaceLabel, kLabelLimit> labels;
    FrameList<PoiMarker, kMarkerLimit> markers;
    std::array<LandmarkRecord, kLandmarkLimit> landmarks;
    int landmarkCount = 0;  // accepted records
    int landmarksRead = 0;  // landmarks met in this frame
    std::array<int32_t, kLandmarkLimit> landmarkIds{};
    int classStart[11] = {};  // first segment of each road class; [10] the end
    uint16_t roadClassesDrawn = 0;

    MapScheme& scheme() { return *scheme_; }
    LodTable& lodTable(int i) { return lod_[i]; }
    PoiVisibility& pois() { return *pois_; }
    // Draws with the program's POI tables, which its visibility store loads
    // and the POI screens change, instead of the renderer's own.
    void usePoiTables(PoiVisibility& tables) { pois_ = &tables; }
    const ViewProjection& projection() const { return projection_; }
    Clipper& clipper() { return clipper_; }

    // The turn-arrow heads of the frame, six points each (the outer
    // triangle, then the inner one), and which of them belong to the next
    // maneuver rather than the active one (bit i for arrow i).
    std::vector<MapPoint> arrowHeads;
    uint32_t arrowBits = 0;

    uint32_t layerMask = kVectorMapMask;
    // The vehicle position shown on the map (unset when not known).
    MapPoint vehiclePosition;
    // The itinerary preview is shown instead of a route.
    bool itineraryOverview = false;
    bool quality = false;
    bool noBudget = false;
    bool labelsFrozen = false;
    uint8_t buildings = 1;
    std::atomic<bool> abort{false};
    uint8_t poiMaxLevel = 0;
    uint8_t labelMaxClass = 0;
    int32_t minStep = 1;
    float scale() const { return scale_; }
    MapPoint center() const { return centre_; }
    uint16_t rotation() const { return rotation_; }
    uint32_t tilt() const { return tilt_; }
    int frameWidth() const { return width_; }
    int frameHeight() const { return height_; }
    const MapFile* baseMap() const { return baseMap_; }
    const std::vector<const MapFile*>& maps() const { return maps_; }

protected:
    // The state code of the recent destinations of the country on the map;
    // 65535 when none is known. The search screens keep those.
    virtual uint16_t recentStateCode(uint16_t country, const MapFile& map) const;

private:
    static void onBaseMapChanged(void* context, MapEntry* baseMap);

    struct DrawMap {
        const MapFile* map;
        const GridDescriptor* grid;
        CellQuery* query;
    };

    // Drawing pass stages (MapRendererDraw.cpp).
    bool selectMaps(std::vector<DrawMap>& drawList);
    bool drawCellBackgrounds(const std::vector<DrawMap>& drawList, bool worldOnly);
    bool drawAreaLayers(const std::vector<DrawMap>& drawList, bool worldOnly);
    bool emitLineLayer(const std::vector<DrawMap>& drawList, uint32_t tag, int32_t step);
    bool emitRoads(const std::vector<DrawMap>& drawList);
    bool collectPois(const std::vector<DrawMap>& drawList);
    bool collectPlaceLabels(const std::vector<DrawMap>& drawList, bool worldOnly);
    // Route stage (MapRendererRoute.cpp); each builder takes the published
    // route and reads what changes with guidance under the route lock.
    bool drawRoute();
    bool buildRouteLines();
    bool buildItineraryLines();
    bool buildBlockedLines();
    void drawTurnArrows();
    void emitRoutePiece(const Route& route, const RouteSegment& piece, const RouteSegment* activePiece, uint8_t kind);
    void emitRouteArrow(const RouteSegment& piece, uint8_t kind);
    void fillArrowTriangles(int first, uint32_t colourA, uint32_t colourB);
    const RouteSegment* findArrowPiece(const Route& route, const RouteSegment* maneuver) const;
    void emitClippedLine(MapPoint a, MapPoint b, uint8_t kind, bool top);
    // Visits the cells of the map's query range (and its extra cells when
    // asked) with the reader placed on each; false when aborted.
    template <typename Visit>
    bool forEachCell(const DrawMap& m, bool withExtras, ElementReader& reader, Visit visit);
    void drawAreaBlock(ElementReader& reader, int layer, uint32_t colour);
    void fillClippedPolygon(int count, uint32_t colour);
    void emitRoadBlock(const MapFile& map, ElementReader& reader, int roadClass);
    void emitLineBlock(const MapFile& map, ElementReader& reader, uint32_t tag, int32_t step);
    void collectPoiBlock(const MapFile& map, ElementReader& reader);
    void collectPlaceBlock(const MapFile& map, ElementReader& reader);
    void acceptLandmark(const MapFile& map, uint32_t offset, int32_t id, const int32_t box[4], int32_t nameValue,
                        uint16_t category, uint8_t level);
    int labelElapsedMs();
    // Emits the polyline's segments (short steps merged) into the segment
    // list, or into the line list when `line` is set.
    void emitPolyline(const MapPoint* points, size_t count, int32_t step, uint32_t offset, const MapFile* map,
                      int kind);
    bool visibleInTable(const ScaleRange& range) const;
    const LodTable& drawTable() const { return lod_[quality ? 1 : 0]; }

    Canvas* canvas_;
    std::unique_ptr<MapScheme> scheme_;
    LodTable lod_[2];
    PoiVisibility ownPois_;
    PoiVisibility* pois_ = &ownPois_;
    ViewProjection projection_;
    Clipper clipper_;
    std::vector<MapPoint> polygon_;
    std::vector<MapPoint> points_;
    std::vector<PixelPoint> pixelBuffer_;
    std::chrono::steady_clock::time_point labelTime_ = std::chrono::steady_clock::now();
    std::vector<const MapFile*> maps_;
    std::vector<std::unique_ptr<CellQuery>> queries_;
    std::unique_ptr<CellQuery> baseQuery_ = std::make_unique<CellQuery>();
    MapRegistry* registry_ = nullptr;
    MapSearchAttachment* searchEngine_ = nullptr;
    const MapFile* baseMap_ = nullptr;
    const RouteSource* routeSource_ = nullptr;
    const TrafficView* traffic_ = nullptr;
    // The piece whose turn arrow stays shown until the vehicle has left it,
    // of the route it was found on (only compared, never read).
    const RouteSegment* arrowTarget_ = nullptr;
    const Route* arrowRoute_ = nullptr;
    std::vector<MapPoint> routePoints_;
    int labelCountdown_ = 0;
    // What the 3D layer reads of the last frame, refreshed under the 3D lock.
    Map3DView view3D_;
    std::unique_ptr<Map3DObjects> objects3D_;

    MapPoint centre_;
    float scale_ = 2.0f;
    uint16_t rotation_ = ViewProjection::kNoRotation;
    uint32_t tilt_ = 0;
    int width_ = 0, height_ = 0;
    int anchorX_ = 0, anchorY_ = 0;
    Fixed headingSin_ = 0, headingCos_ = kFixedOne;
    bool viewDirty_ = true;
    bool projectionDirty_ = true;
};

}  // namespace korvel

// The canvas through which the map view draws a frame: the map painter's
// areas and line layers, plus the roads, route, itinerary, blocked-road and
// turn-arrow lines with widths in metres, POI icon sizes, place and road
// names placed on a grid of label cells, speed cameras and favourites.
#pragma once

#include "geometry/MapPoint.h"
#include "render/MapPainter.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace korvel {

class Image;
class PoiIconTable;

// One favourite or overlay item to show: where it is and its icon, either a
// picture file name of the data folder ("name.png") or an icon name of the
// images archive.
struct OverlayItem {
    MapPoint position;
    std::string iconName;
    bool visible = true;  // its category is shown at this zoom level
};

// Where the painter finds what the user keeps: favourites (with the
// traffic events) inside a box of world units, each marked visible when its
// category is shown at the zoom level (the metres of the scale bar), the
// speed cameras of the shown area, and the data folder of picture files.
// The favourites come from a store that an import may hold for long: a raised
// abort flag (the frame's) ends the wait for it with none.
class OverlaySource {
public:
    virtual ~OverlaySource() = default;
    virtual std::vector<OverlayItem> favouritesInBox(const MapRect& box, int32_t zoomLevel,
                                                     const std::atomic<bool>& abort) = 0;
    virtual std::vector<MapPoint> speedCameras() = 0;
    virtual std::string dataFolder() const = 0;
};

// A placed name; the anchor is kept in world units so that the name follows
// panning until the next placement.
struct LabelSlot {
    std::string text;
    MapPoint anchor{0x7FFFFFFF, 0x7FFFFFFF};
    int32_t width = 0;
    int32_t fontSize = 0;
    int32_t labelClass = 0;
    bool boxed = false;
    int32_t dx = 0, dy = 0;
    // Place: 0 right of the point, 1 left. Road: 2 along the segment, 3 above the point.
    int32_t kind = 0;
};

class OverlayPainter : public MapPainter {
public:
    static constexpr int kLabelLimit = 100;
    static constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 96, 128};
    // The icon of the images archive that marks a speed camera.
    static constexpr const char* kSpeedCameraIcon = "radares";

    explicit OverlayPainter(std::string_view fontFolder);
    // Releases the POI icons it holds from the image cache.
    ~OverlayPainter() override;
    OverlayPainter(const OverlayPainter&) = delete;
    OverlayPainter& operator=(const OverlayPainter&) = delete;

    // The icon names of the POI categories ("pois/<size>/<name>" of the
    // image cache); without them POIs show as discs. The icons loaded by
    // the earlier names are given back to the cache.
    void setPoiIcons(const PoiIconTable* icons);

    void setOverlaySource(OverlaySource* source) { source_ = source; }

    // A favourite, traffic event or speed camera icon as the current frame
    // drew it: its name and the pixel its middle stands on.
    struct DrawnIcon {
        std::string name;
        int x = 0;
        int y = 0;
    };
    // The icons of the frame drawn last (only the speed cameras in a quick
    // frame, which draws no favourites); read from any thread.
    std::vector<DrawnIcon> drawnIcons() const;
    // The two street names the map screen shows; not repeated on the map.
    void setShownStreetNames(std::string first, std::string second);

    void beginMapFrame() override;
    void drawRoads() override;
    void drawPoiMarkers(bool highQuality) override;
    void drawRouteLines(uint32_t activeColour, uint32_t inactiveColour) override;
    void drawArrowLines(uint32_t colourA, uint32_t colourB, int inset) override;
    void drawItineraryLine(uint32_t colour) override;
    void drawBlockedRoads() override;
    void placePlaceLabels() override;
    void placeRoadLabels() override;
    void drawPlaceLabels() override;
    void drawRoadLabels() override;
    void drawSpeedCameras() override;
    void drawFavourites() override;
    // The boat is the landmark model "water_boat.lnd" of the application's
    // landmark index. No file format is defined for a landmark model file
    // and nothing enters a model into the index (it only lists the folder's
    // "*.lnd" files), so the index never holds the boat: the hook draws
    // nothing, and no model format is invented for it.
    void drawBoatModel() override {}

    // Pixels of a line d = widthBase - k metres wide (1 m when negative).
    int widthFor(int k) const;
    static int iconSizeNotAbove(int v);
    int iconSizeFor(int y) const;
    // A picture file named by an item: a bare file name inside the data
    // folder, else empty.
    static std::string pictureFilePath(const std::string& dataFolder, const std::string& name);

    // Label grid.
    bool labelSpanFree(int ax, int ay, int bx, int by) const;
    void markLabelSpan(int ax, int ay, int bx, int by);
    void setLabelGrid(const ClipRect& pane, int cellSize);

    const std::vector<LabelSlot>& labels() const { return labels_; }
    int labelCount() const { return labelCount_; }
    int firstRoadLabel() const { return firstRoadLabel_; }

    uint8_t imageryPass = 0;
    uint8_t noRoadLabels = 0;
    // Set while the imagery or the world raster lies under the map.
    uint8_t rasterBackdrop = 0;
    int labelLimit = kLabelLimit;
    // The program's own least width of the map's icons; an edition may ask
    // for another.
    static constexpr float kDefaultIconSizeMm = 5.0f;
    float iconSizeMm = kDefaultIconSizeMm;
    // Pixels of the map's icons, one of kIconSizes (the canvas keeps its own
    // icon size for the user interface).
    int overlayIconSize = 16;
    float tiltForIcons = 0;  // the renderer's tilt; icons shrink near the horizon
    int thirtyPercentHeight = 0;
    // Metres the scale bar shows; speed cameras only below 2001.
    int32_t zoomLevel = 0;

private:
    int cellIndex(int x, int y) const;
    template <typename Visit>
    void visitSpan(int ax, int ay, int bx, int by, Visit visit) const;
    bool storeLabel(LabelSlot slot);
    bool insidePane(int x, int y) const;
    bool anchorVisible(const LabelSlot& slot, int32_t& x, int32_t& y) const;
    Font* labelFont(int pixelSize);
    // Draws the icon when its image can be had and notes it in drawnIcons_.
    void drawIcon(const std::string& name, int x, int y, int size, bool picture);

    // The category's icon at size s, loaded anew when the size changed;
    // null when the category has no icon.
    const Image* categoryIcon(uint16_t category, int size);
    void releaseIcons();

    OverlaySource* source_ = nullptr;
    const PoiIconTable* poiIcons_ = nullptr;
    // The icon last loaded for each category (held in the image cache).
    std::vector<Image*> iconCache_;
    std::vector<bool> grid_;
    ClipRect pane_;
    int gridColumns_ = 0, gridRows_ = 0;
    int cellSize_ = 1;
    int labelHeight_ = 0;
    std::unordered_set<std::string> placedTexts_;
    std::vector<LabelSlot> labels_;
    int labelCount_ = 0;
    int firstRoadLabel_ = 0;
    std::string shownStreets_[2];
    mutable std::mutex drawnMutex_;
    std::vector<DrawnIcon> drawnIcons_;
};

}  // namespace korvel

// The raster canvas that paints a map frame: it fills the renderer's
// polygons, draws the roads of the segment list class by class (borders
// first, then fills), the line layers, the route, POI markers, and the place
// and road names with a halo, names placed so that they do not overlap;
// the renderer's 3D layer draws the landmarks over them.
#pragma once

#include "graphics/canvas/RasterCanvas.h"
#include "render/FrameLists.h"

#include <string>
#include <vector>

namespace korvel {

class MapRenderer;

class MapPainter : public RasterCanvas {
public:
    explicit MapPainter(std::string_view fontFolder) : RasterCanvas(fontFolder) {}

    // The renderer whose lists are painted (the one attached as context).
    void setRenderer(const MapRenderer* renderer) { renderer_ = renderer; }

    void beginMapFrame() override;
    void fillPolygon(const PixelPoint* points, int count, uint32_t colour) override;
    void fillBackground(uint32_t colour) override;
    void drawRoads() override;
    void drawRouteLines(uint32_t activeColour, uint32_t inactiveColour) override;
    // Line layers in the scheme's fixed colours: rivers and canals (13) in
    // the one a template may change, railways (12), the country border (8)
    // and the lines of the reduced world view (14).
    void drawLineTag8() override { drawLineLayer(2, 2); }
    void drawLineTag12() override { drawLineLayer(1, 2); }
    void drawLineTag13() override;
    void drawLineTag14() override { drawLineLayer(3, 2); }
    void drawPoiMarkers(bool highQuality) override;
    // The 3D stage: the renderer's 3D layer, when it has one, draws the
    // frame's landmarks over the map drawn so far.
    void drawObjects3D() override;
    void placePlaceLabels() override;
    void placeRoadLabels() override;
    void drawPlaceLabels() override;
    void drawRoadLabels() override;

    // Pen width in pixels of a road class at the current scale (0: a thin
    // line).
    int roadWidth(int roadClass) const;

    // A name placed at the last label rebuild, centred on (x, y).
    struct PlacedText {
        std::string text;
        int x, y;
        int size;
        uint32_t colour, halo;
        int dx = 1, dy = 0;  // reading direction on the screen
    };
    const std::vector<PlacedText>& roadNames() const { return roadTexts_; }

protected:
    // A POI as a small disc in the pick colours.
    void drawPoiDisc(const PoiMarker& marker);

private:
    // A straight stretch of one road element on the screen.
    struct RoadRun {
        const ScreenSegment* first;
        int x0, y0, x1, y1;
        int squaredLength() const { return (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0); }
    };
    struct Box {
        int x0, y0, x1, y1;
    };
    void drawLineLayer(int scalar, int width);
    // True when the box lies in the frame, clear of every name placed.
    bool fits(const Box& box) const;
    bool reserve(int x0, int y0, int x1, int y1);
    // Claims room for a name of w x h pixels centred on (x, y) along the
    // direction (dx, dy), as squares strung along the text.
    bool reserveAlong(int x, int y, int w, int h, int dx, int dy);
    // The longest straight run of each road element of the class.
    std::vector<RoadRun> longestRuns(int roadClass) const;
    void drawPlaced(const std::vector<PlacedText>& texts);

    const MapRenderer* renderer_ = nullptr;
    std::vector<FT_Vector> outlinePoints_;
    std::vector<char> outlineTags_;
    std::vector<PlacedText> placeTexts_, roadTexts_;
    std::vector<Box> taken_;
};

}  // namespace korvel

// The abstract drawing surface through which the map renderer drives a
// frame: the map context it draws for and the hooks the renderer calls at
// fixed points of its pass (the overlay painter fills them in).
#pragma once

#include "core/text/SafeFormat.h"

#include <cstdint>
#include <initializer_list>

namespace korvel {

class Font;
class MapScheme;
struct LodTable;

// What a canvas reads of the renderer that draws through it.
class MapContext {
public:
    virtual ~MapContext() = default;
    virtual const MapScheme* currentScheme() const = 0;
    virtual const LodTable* currentLodTable() const = 0;
};

// A point on the surface, in pixels.
struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // Stores the renderer and takes its current colour scheme and
    // level-of-detail table.
    virtual void attachMapContext(MapContext* context);
    virtual void beginMapFrame() {}
    virtual void setAntialias(bool on) = 0;

    // Map-drawing hooks, called by the renderer in this order of slots.
    virtual void fillPolygon(const PixelPoint* points, int count, uint32_t colour) = 0;
    virtual void drawRoads() = 0;
    virtual void drawRouteLines(uint32_t activeColour, uint32_t inactiveColour) = 0;
    virtual void drawArrowLines(uint32_t colourA, uint32_t colourB, int inset) = 0;
    virtual void drawItineraryLine(uint32_t colour) = 0;
    virtual void drawBlockedRoads() = 0;
    virtual void drawLineTag8() = 0;
    virtual void drawLineTag13() = 0;
    virtual void drawLineTag12() = 0;
    virtual void drawLineTag14() = 0;
    virtual void drawPoiMarkers(bool highQuality) = 0;
    virtual void drawObjects3D() = 0;
    virtual void drawBoatModel() = 0;
    virtual void fillBackground(uint32_t colour) = 0;
    virtual uint16_t* pixels() = 0;
    virtual void plotCross(int x, int y, uint32_t argb) = 0;
    // The format is the program's own; arguments go through the safe formatter.
    virtual void drawFormattedText(int x, int y, const char* format, std::initializer_list<FormatArg> args) = 0;
    virtual void finishFrame() = 0;
    virtual void placePlaceLabels() = 0;
    virtual void placeRoadLabels() = 0;
    virtual void drawPlaceLabels() = 0;
    virtual void drawRoadLabels() = 0;
    virtual void drawSpeedCameras() = 0;
    virtual void drawFavourites() = 0;
    virtual void setThinLineAntialias(bool on) = 0;
    virtual void setFont(Font* font) = 0;

    MapContext* mapContext() const { return mapContext_; }
    const MapScheme* colourScheme() const { return colourScheme_; }
    const LodTable* lodTable() const { return lodTable_; }

    // With the flag set, the half width of a wide line at row y is
    // (perspectiveOffset + perspectiveSlope x y) x pen >> 13.
    uint8_t perspectiveWidth = 0;
    int32_t perspectiveSlope = 0;
    int32_t perspectiveOffset = 0;

protected:
    MapContext* mapContext_ = nullptr;
    const MapScheme* colourScheme_ = nullptr;
    const LodTable* lodTable_ = nullptr;
};

}  // namespace korvel

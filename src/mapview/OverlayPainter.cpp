/*
 * Paints roads, route lines, POI markers, labels, speed cameras and favourites from the screen
 * geometry that the MapRenderer behind the canvas holds. beginMapFrame settles the icon sizes for
 * the frame, and the drawing methods rely on them. Labels take two steps: the placing methods
 * choose texts and reserve cells of one shared grid, place names before road names, and the
 * drawing methods later project the stored world anchors back to pixels. The road and line passes
 * watch the renderer's abort flag and return early, leaving the frame unfinished. Icons that were
 * really drawn go into a list guarded by drawnMutex_.
 */
#include "mapview/OverlayPainter.h"

#include "datafile/PoiIconTable.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/image/Image.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontSet.h"
#include "mapdata/MapFile.h"
#include "render/LodTable.h"
#include "render/MapRenderer.h"
#include "render/MapScheme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace korvel {
namespace {

// Each byte has five bits set and three clear, so the pattern repeats four times in the 32 bits.
constexpr uint32_t kFerryDash = 0xF8F8F8F8;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr int kFerryClass = 9;

// Null when the canvas has no map context or one of another type; the painting methods then draw
// nothing or fall back to the base class.
const MapRenderer* rendererOf(const Canvas& canvas) {
    return dynamic_cast<const MapRenderer*>(canvas.mapContext());
}

// Width 4 becomes 5, width 5 stays 5, and zero or less becomes 1. An odd pen has a middle pixel,
// so a wide border and a narrower fill drawn along the same line share one centre.
int oddWidth(int width) {
    width = std::max(width, 1);
    return (width % 2 == 0) ? width + 1 : width;
}

}  // namespace

// The label array gets its full length here because storeLabel fills it by index and never grows
// it. The tiny first grid gives the cell arithmetic a valid size before any frame has placed
// labels.
OverlayPainter::OverlayPainter(std::string_view fontFolder) : MapPainter(fontFolder), labels_(kLabelLimit) {
    setLabelGrid({0, 0, 1, 1}, 1);
}

OverlayPainter::~OverlayPainter() {
    releaseIcons();
}

// The cached pictures are indexed by category and named by the old table, so they go first;
// otherwise categoryIcon would return an old picture of the right size for a category of the new
// table.
void OverlayPainter::setPoiIcons(const PoiIconTable* icons) {
    releaseIcons();
    poiIcons_ = icons;
}

// Each slot is cleared as its image is given back, so no later lookup returns a released picture.
// The vector keeps its length.
void OverlayPainter::releaseIcons() {
    for (Image*& icon : iconCache_) {
        releaseCachedImage(icon);
        icon = nullptr;
    }
}

// Holds one picture per category, the one of the size last asked for. Asking for another size
// releases it, so a returned pointer is good only until the next call for that category. A failed
// load leaves the slot null and is tried again at the next call. The icon table must be set.
const Image* OverlayPainter::categoryIcon(uint16_t category, int size) {
    if (iconCache_.size() <= category) iconCache_.resize(size_t(category) + 1, nullptr);
    Image*& icon = iconCache_[category];
    if (icon && icon->width == size) return icon;
    releaseCachedImage(icon);
    icon = nullptr;
    char entry[160];
    std::snprintf(entry, sizeof entry, "pois/%d/%s", size, poiIcons_->categoryIconName(category));
    icon = loadCachedImage(entry, true);
    return icon;
}

void OverlayPainter::drawPoiMarkers(bool highQuality) {
    const MapRenderer* r = rendererOf(*this);
    if (!r) return;
    // Without an icon table or an image cache there are no pictures to look up, so the base class
    // draws the markers its own way.
    if (!poiIcons_ || !globalImageCache()) {
        MapPainter::drawPoiMarkers(highQuality);
        return;
    }
    if (highQuality) {
        // Shadows first, under every icon; the pass ends at the first size
        // the archive has no shadow for.
        for (const PoiMarker& m : r->markers) {
            // Slots are filled by categoryIcon in the loop below, so a marker whose category has
            // no picture loaded yet casts no shadow. The size test comes after this, since the
            // shadow depends on the marker's height in the frame.
            if (m.category >= iconCache_.size() || !iconCache_[m.category]) continue;
            const int s = iconSizeFor(m.y);
            char entry[32];
            std::snprintf(entry, sizeof entry, "pois/%d/sombra", s);
            Image* shadow = loadCachedImage(entry, true);
            if (!shadow) break;
            drawImage(*shadow, m.x - s / 2, m.y - s / 2);
            releaseCachedImage(shadow);
        }
    }
    for (const PoiMarker& m : r->markers) {
        const int s = iconSizeFor(m.y);
        // A category without a picture of that size still shows where it is.
        if (const Image* icon = categoryIcon(m.category, s)) {
            drawImage(*icon, m.x - s / 2, m.y - s / 2);
        } else {
            drawPoiDisc(m);
        }
    }
}

// placeRoadLabels skips roads with exactly these texts. An empty name hides nothing, because roads
// without a text are dropped before the comparison.
void OverlayPainter::setShownStreetNames(std::string first, std::string second) {
    shownStreets_[0] = std::move(first);
    shownStreets_[1] = std::move(second);
}

// Takes the last size in the list that is not above v, which is the largest one only while
// kIconSizes is in ascending order. A v below all sizes gives the first size, so the result is
// always one of the list.
int OverlayPainter::iconSizeNotAbove(int v) {
    int size = kIconSizes.front();
    for (int s : kIconSizes)
        if (s <= v) size = s;
    return size;
}

// On a tilted map the top 30 percent of the frame is the far part, where icons drop to the next
// smaller size: asking for at most overlayIconSize - 1 finds it. At the smallest size nothing
// changes.
int OverlayPainter::iconSizeFor(int y) const {
    if (tiltForIcons >= 1 && y <= thirtyPercentHeight) return iconSizeNotAbove(overlayIconSize - 1);
    return overlayIconSize;
}

void OverlayPainter::beginMapFrame() {
    MapPainter::beginMapFrame();
    const MapRenderer* r = rendererOf(*this);
    if (r) {
        tiltForIcons = static_cast<float>(r->tilt());
        // A frame 480 pixels high gives 144, so icons at y 0 to 144 count as far away when the map
        // is tilted.
        thirtyPercentHeight = r->frameHeight() * 30 / 100;
    }
    // The wanted size in pixels is rounded to the nearest whole number, then lowered to a size of
    // the list, because the picture paths are built from it.
    overlayIconSize = iconSizeNotAbove(static_cast<int>(std::floor(iconSizeMm * pixelsPerMm + 0.5f)));
    computeIconSize();
    // The list is emptied at the start of a frame, so drawnIcons() called during drawing returns
    // only the icons drawn so far.
    std::lock_guard<std::mutex> lock(drawnMutex_);
    drawnIcons_.clear();
}

// Returns a copy made under the lock, so the caller can walk it while drawIcon appends to the
// original.
std::vector<OverlayPainter::DrawnIcon> OverlayPainter::drawnIcons() const {
    std::lock_guard<std::mutex> lock(drawnMutex_);
    return drawnIcons_;
}

// Width in pixels for step k: a larger k gives a thinner line, and a larger table->current shrinks
// all of them. With base 15 and k 5, 10 * 10000 / 1852 is 53, which at a current of 20 gives 2.
// The result can be 0, so callers set their own minimum.
int OverlayPainter::widthFor(int k) const {
    const LodTable* table = lodTable();
    const int a = table ? static_cast<int>(table->widthBase) : 15;
    // The lower bound of 1 keeps the division below valid when the table's current value is 0.
    const int q = table ? std::max<int>(static_cast<int>(table->current), 1) : 1;
    const int d = a - k < 0 ? 1 : a - k;
    return (d * 10000 / 1852) / q;
}

// Draws all borders in the first pass and all fills in the second, so that where roads meet no
// border cuts across a fill. Within a pass the classes run from 9 down to 0, which puts the
// lower-numbered classes on top.
void OverlayPainter::drawRoads() {
    const MapRenderer* r = rendererOf(*this);
    const LodTable* table = lodTable();
    if (!r || !table || !colourScheme()) return;
    const int q = std::max<int>(static_cast<int>(table->current), 1);
    strokeMode = kSolid;
    for (int pass = 0; pass < 2; ++pass) {
        for (int roadClass = 9; roadClass >= 0; --roadClass) {
            // A class whose table value lies below the current one is reduced to a one-pixel line
            // in the border colour and gets no fill in the second pass.
            const bool thin = static_cast<int>(table->roadValues[roadClass]) < q;
            if (pass == 1 && thin) continue;
            const ColourPair& colours = colourScheme()->roadClasses[roadClass];
            const int w = std::max(widthFor(roadClass), 1);
            setStrokeColor(pass == 0 ? colours.border : colours.fill);
            // Adding 4 keeps the parity, so after rounding to odd the border is always 4 wider
            // than the fill and shows 2 pixels on each side: w 6 gives 11 and 7.
            penWidth = pass == 0 ? (thin ? 1 : oddWidth(w + 4)) : oddWidth(w);
            dashPattern = kFerryDash;
            // Segments of one element follow each other, and the last argument of drawLine is true
            // only for the first of them. The memory starts afresh for each class and pass.
            uint32_t previousElement = 0xFFFFFFFF;
            for (int i = r->classStart[roadClass]; i < r->classStart[roadClass + 1]; ++i) {
                if (r->abort.load()) return;
                const ScreenSegment& s = r->segments[i];
                if (roadClass == kFerryClass) {
                    drawPatternLine(s.x0, s.y0, s.x1, s.y1);
                } else {
                    drawLine(s.x0, s.y0, s.x1, s.y1, s.elementOffset != previousElement);
                }
                previousElement = s.elementOffset;
            }
        }
    }
}

// The kind of a line packs several facts: the low three bits choose the width, 8 marks the active
// part and 32 traffic on it. Kind 42 is 32 + 8 + 2: active, red, as wide as widthFor(5). Bit 32
// has no effect without bit 8.
void OverlayPainter::drawRouteLines(uint32_t activeColour, uint32_t inactiveColour) {
    const MapRenderer* r = rendererOf(*this);
    if (!r) return;
    for (const ScreenLine& l : r->lines) {
        if (l.kind & 8) {
            setStrokeColor(activeColour);
            // Traffic on the active segment shows red.
            if (l.kind & 32) setStrokeColor(kRed);
        } else {
            setStrokeColor(inactiveColour);
        }
        // At least 3 pixels, so the route stays visible at scales where widthFor falls to 0.
        penWidth = std::max(widthFor((l.kind & 7) + 3), 3);
        drawLine(l.x0, l.y0, l.x1, l.y1, true);
        if (r->abort.load()) return;
    }
}

// Walks only the top range of the renderer's lines and draws each from its second end to its
// first, the reverse of the other route passes.
void OverlayPainter::drawArrowLines(uint32_t colourA, uint32_t colourB, int inset) {
    const MapRenderer* r = rendererOf(*this);
    const LodTable* table = lodTable();
    if (!r || !table) return;
    const int q = std::max<int>(static_cast<int>(table->current), 1);
    // A negative inset narrows the line. With inset -1 and a current of 2, -10000 / 1852 is -5 and
    // the extra is -2; from a table base of 15, widthFor(5) gives 26 and the pen 24. The lower
    // bound of 1 below covers an inset that eats up the whole width.
    const int extra = static_cast<int>(static_cast<float>(inset * 10000 / 1852) / static_cast<float>(q));
    for (const ScreenLine* line = r->lines.topBegin(); line != r->lines.topEnd(); ++line) {
        const ScreenLine& l = *line;
        setStrokeColor((l.kind & 16) ? colourB : colourA);
        penWidth = std::max(std::max(widthFor(5), 3) + extra, 1);
        drawLine(l.x1, l.y1, l.x0, l.y0, true);
        if (r->abort.load()) return;
    }
}

// Lines of kind 0 are solid and all others patterned; the low three bits still choose the width.
// One colour serves the whole line, so it is set once before the loop.
void OverlayPainter::drawItineraryLine(uint32_t colour) {
    const MapRenderer* r = rendererOf(*this);
    if (!r) return;
    setStrokeColor(colour);
    for (const ScreenLine& l : r->lines) {
        penWidth = std::max(widthFor((l.kind & 7) + 3), 3);
        if (l.kind != 0) {
            drawPatternLine(l.x0, l.y0, l.x1, l.y1);
        } else {
            drawLine(l.x0, l.y0, l.x1, l.y1, true);
        }
        if (r->abort.load()) return;
    }
}

void OverlayPainter::drawBlockedRoads() {
    const MapRenderer* r = rendererOf(*this);
    if (!r || !colourScheme()) return;
    strokeMode = kSolid;
    setStrokeColor(colourScheme()->scalars[0].fill);
    for (const ScreenLine& l : r->blocked) {
        // The kind is a plain width step here, without the flag bits that route lines carry, so it
        // is not masked.
        penWidth = std::max(widthFor(l.kind + 3), 3);
        drawLine(l.x0, l.y0, l.x1, l.y1, true);
        if (r->abort.load()) return;
    }
}

// Label grid ---------------------------------------------------------------

void OverlayPainter::setLabelGrid(const ClipRect& pane, int cellSize) {
    pane_ = pane;
    cellSize_ = std::max(cellSize, 1);
    // The pane's edges are inclusive, hence the + 1 inside; the one outside adds a column for the
    // remainder. A pane from 0 to 799 with cells of 24 has 800 / 24 + 1 = 34 columns.
    gridColumns_ = (pane.x1 - pane.x0 + 1) / cellSize_ + 1;
    gridRows_ = (pane.y1 - pane.y0 + 1) / cellSize_ + 1;
    grid_.assign(static_cast<size_t>(gridColumns_) * static_cast<size_t>(gridRows_), false);
}

// Cells are numbered row by row: with cells of 24, 34 columns and a pane starting at 0, the point
// (50, 30) is row 1, column 2, cell 36. Points left of or above the pane count as its first column
// or row. The far edges are not clamped, so callers check the index against the grid size.
int OverlayPainter::cellIndex(int x, int y) const {
    x = std::max(x, pane_.x0);
    y = std::max(y, pane_.y0);
    return (y - pane_.y0) / cellSize_ * gridColumns_ + (x - pane_.x0) / cellSize_;
}

// Calls visit for the cells under the line from a to b until it returns false. Testing and marking
// both go through here, so they cover the same cells. A sloped line may visit a cell twice, which
// visitors must tolerate.
template <typename Visit>
void OverlayPainter::visitSpan(int ax, int ay, int bx, int by, Visit visit) const {
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    // A cell outside the grid is passed over as if free, and the walk goes on.
    auto cell = [&](int x, int y) {
        const int index = cellIndex(x, y);
        return index >= 0 && index < static_cast<int>(grid_.size()) ? visit(index) : true;
    };
    // A level span takes every cell between its ends; the swap above put the left end first, so
    // the indices rise.
    if (ay == by) {
        for (int index = cellIndex(ax, ay); index <= cellIndex(bx, by); ++index)
            if (index >= 0 && index < static_cast<int>(grid_.size()) && !visit(index)) return;
        return;
    }
    const int dx = bx - ax, dy = by - ay;
    // At least 1 here, because level spans have already returned, so the division below is valid.
    const int length = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy));
    // One sample per cell size: from (0, 0) to (60, 80) with cells of 24, t is 0, 24, 48, 72 and
    // 96, and t 24 gives the point (14, 19). The end is visited separately after the loop, since
    // the last sample may stop short of it.
    for (int t = 0; t <= length; t += cellSize_) {
        const float f = static_cast<float>(t) / static_cast<float>(length);
        if (!cell(ax + static_cast<int>(dx * f), ay + static_cast<int>(dy * f))) return;
    }
    cell(bx, by);
}

bool OverlayPainter::labelSpanFree(int ax, int ay, int bx, int by) const {
    bool free = true;
    visitSpan(ax, ay, bx, by, [&](int index) {
        if (grid_[index]) free = false;
        return free;
    });
    return free;
}

// A level label also takes the cells in the rows above and below, so that no other text is placed
// tightly against it. The bounds checks matter in the first and last row. Sloped labels mark only
// the cells they cross.
void OverlayPainter::markLabelSpan(int ax, int ay, int bx, int by) {
    const int size = static_cast<int>(grid_.size());
    const bool horizontal = ay == by;
    visitSpan(ax, ay, bx, by, [&](int index) {
        grid_[index] = true;
        if (horizontal) {
            if (index - gridColumns_ >= 0) grid_[index - gridColumns_] = true;
            if (index + gridColumns_ < size) grid_[index + gridColumns_] = true;
        }
        return true;
    });
}

bool OverlayPainter::insidePane(int x, int y) const {
    return x >= pane_.x0 && x <= pane_.x1 && y >= pane_.y0 && y <= pane_.y1;
}

// False when the run-time limit or the allocated array is full; the text is then not remembered
// either. The text is recorded before the slot is moved, since the move takes it away.
bool OverlayPainter::storeLabel(LabelSlot slot) {
    if (labelCount_ >= labelLimit || labelCount_ >= static_cast<int>(labels_.size())) return false;
    placedTexts_.insert(slot.text);
    labels_[labelCount_++] = std::move(slot);
    return true;
}

// Makes the font current as well as returning it, falling back to the set's default. The size is
// set on the shared font object, so text must be measured or drawn before the next caller changes
// it. Null means there is no font, and callers stop.
Font* OverlayPainter::labelFont(int pixelSize) {
    Font* font = currentFont();
    if (!font && fontSet()) font = fontSet()->defaultFont();
    if (!font) return nullptr;
    setFont(font);
    font->setPixelSize(std::max(pixelSize, 1));
    return font;
}

void OverlayPainter::placePlaceLabels() {
    const MapRenderer* r = rendererOf(*this);
    const LodTable* table = lodTable();
    // Reset before any early return, so that a frame without a table or font does not show the
    // labels of an earlier one.
    labelCount_ = firstRoadLabel_ = 0;
    placedTexts_.clear();
    if (!r || !table) return;
    Font* font = labelFont(pointsToPixels(static_cast<int>(table->placeLabelSizes[0])));
    if (!font) return;
    labelHeight_ = std::max(font->textWidth("A", true, false), font->textHeight("\xC3\x89\xC3\xA7"));
    // Starts with an empty grid. placeRoadLabels goes on using it without clearing it, so this
    // method must run first, and place names win over road names.
    setLabelGrid({0, 0, width() - 1, height() - 1}, 2 * std::max(labelHeight_, 1));

    const int m = static_cast<int>(std::floor(pixelsPerMm + 0.5f));
    std::vector<const PlaceLabel*> order;
    for (const PlaceLabel& l : r->labels) order.push_back(&l);
    // Lower classes choose their space first, and equal classes keep the renderer's order. Only
    // pointers are sorted, so the renderer's list stays as it is.
    std::stable_sort(order.begin(), order.end(),
                     [](const PlaceLabel* a, const PlaceLabel* b) { return a->placeClass < b->placeClass; });
    for (const PlaceLabel* l : order) {
        LabelSlot slot;
        uint32_t main = 0;
        // A name already placed is not repeated. Names are remembered only when stored, so one
        // that found no room can still be placed at a later label with the same text.
        if (l->map->readNameRecord(l->elementOffset, slot.text, main) < 0 || slot.text.empty() ||
            placedTexts_.count(slot.text))
            continue;
        // Classes from 14 up have no entry in the size table and use 10. With a known density the
        // size is turned from points, 72 to the inch, into pixels: 10 at 144 dpi becomes 20.
        int size = l->placeClass < 14 ? static_cast<int>(table->placeLabelSizes[l->placeClass]) : 10;
        if (dpi > 0) size = static_cast<int>(std::floor(size * (1.0f / 72.0f) * dpi + 0.5f));
        font->setPixelSize(std::max(size, 1));
        const int w = font->textWidth(slot.text.c_str(), true, false);
        if (w == 0 || !insidePane(l->x, l->y)) continue;
        // The text goes to the right of the point if that is free, otherwise to the left, where it
        // must also fit in the pane. With x 100, m 4 and w 50 the right span is 106 to 160 and the
        // left one 44 to 94.
        const int rightStart = l->x + m + m / 2;
        int kind = 0, start = rightStart, end = rightStart + w + m;
        if (!labelSpanFree(start, l->y, end, l->y)) {
            kind = 1;
            end = l->x - m - m / 2;
            start = end - w;
            if (!insidePane(start, l->y) || !insidePane(end, l->y) || !labelSpanFree(start, l->y, end, l->y)) continue;
        }
        markLabelSpan(start, l->y, end, l->y);
        slot.fontSize = size;
        slot.width = w;
        slot.labelClass = l->placeClass;
        slot.kind = kind;
        // Kept as a world position, so drawing projects it with the projection in force at that
        // moment.
        slot.anchor = r->screenToWorld(l->x, l->y);
        storeLabel(std::move(slot));
    }
    // Slots below this index are place names and those from it on are road names; the two drawing
    // methods split the array here.
    firstRoadLabel_ = labelCount_;
}

void OverlayPainter::placeRoadLabels() {
    const MapRenderer* r = rendererOf(*this);
    const LodTable* table = lodTable();
    // Only the texts are forgotten, so a road may bear the name of a place already shown, while
    // the cells taken by place names stay taken.
    placedTexts_.clear();
    if (noRoadLabels || !r || !table) return;
    struct Piece {
        int x0, y0, dx, dy, length;
    };
    std::vector<Piece> pieces;
    for (int roadClass = 0; roadClass < 10; ++roadClass) {
        const int begin = r->classStart[roadClass], end = r->classStart[roadClass + 1];
        if (begin >= end) continue;
        const int f = pointsToPixels(static_cast<int>(table->roadLabelSizes[roadClass]));
        Font* font = labelFont(f);
        if (!font) return;
        const int roadWidth = 2 * std::max(widthFor(roadClass), 1);
        // The inner loop moves i over all consecutive segments of one element of one map, so each
        // such run gets at most one label. It takes at least the first segment, so pieces is never
        // empty afterwards.
        for (int i = begin; i < end;) {
            pieces.clear();
            const ScreenSegment& first = r->segments[i];
            int total = 0;
            for (; i < end && r->segments[i].elementOffset == first.elementOffset && r->segments[i].map == first.map;
                 ++i) {
                if (r->abort.load()) return;
                const ScreenSegment& s = r->segments[i];
                const int dx = s.x1 - s.x0, dy = s.y1 - s.y0;
                const int length = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy));
                pieces.push_back({s.x0, s.y0, dx, dy, length});
                total += length;
            }
            LabelSlot slot;
            const int decoded = first.map->decodeName(first.elementOffset, slot.text, MapFile::NameMode::FirstPart,
                                                      nullptr, nullptr, false);
            // A negative result or an empty text means there is nothing to show. Zero is a valid
            // result that leads to a boxed label.
            if (decoded < 0 || slot.text.empty()) continue;
            const int w = font->textWidth(slot.text.c_str(), true, false);
            if (w == 0 || placedTexts_.count(slot.text) || slot.text == shownStreets_[0] ||
                slot.text == shownStreets_[1])
                continue;
            int ax = 0, ay = 0, sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
            // Text follows the road only if the table allows it, the road measure is not below the
            // font size, the class is above 1 and the label is not a boxed one.
            bool along = !((table->flags & 1) || roadWidth < f || roadClass <= 1 || decoded == 0);
            if (along) {
                const Piece* longest = &pieces[0];
                for (const Piece& p : pieces)
                    if (p.length > longest->length) longest = &p;
                // The text must fit on the longest single piece, as it is drawn straight and
                // cannot bend; otherwise it is tried level at the road's middle.
                if (longest->length < w ||
                    !labelSpanFree(longest->x0, longest->y0, longest->x0 + longest->dx, longest->y0 + longest->dy)) {
                    along = false;
                } else {
                    sx0 = longest->x0;
                    sy0 = longest->y0;
                    sx1 = longest->x0 + longest->dx;
                    sy1 = longest->y0 + longest->dy;
                    ax = longest->x0 + (longest->dx >> 1);
                    ay = longest->y0 + (longest->dy >> 1);
                }
            }
            if (!along) {
                // Walks to the piece holding the middle of the road. For lengths 30 and 70, half
                // is 50, so the second piece is entered by 20 and percent is 2000 / 71 = 28. The +
                // 1 avoids dividing by zero on a piece of no length and keeps percent below 100.
                const int half = total / 2;
                int sofar = 0;
                for (const Piece& p : pieces) {
                    if (sofar + p.length >= half) {
                        const int percent = (half - sofar) * 100 / (p.length + 1);
                        ax = p.x0 + percent * p.dx / 100;
                        ay = p.y0 + percent * p.dy / 100;
                        break;
                    }
                    sofar += p.length;
                }
                sx0 = ax - w / 2;
                sx1 = ax + w / 2;
                sy0 = sy1 = ay;
            }
            if (!insidePane(sx0, sy0) || !labelSpanFree(sx0, sy0, sx1, sy1)) continue;
            markLabelSpan(sx0, sy0, sx1, sy1);
            slot.width = w;
            slot.fontSize = f;
            slot.labelClass = roadClass;
            slot.boxed = decoded == 0;
            // Kind 3 is level text drawn with a pin, kind 2 is text along the road. A label along
            // an exactly level piece also becomes kind 3.
            slot.kind = (sy0 == ay && sy1 == ay) ? 3 : 2;
            slot.dx = sx1 - sx0;
            slot.dy = sy1 - sy0;
            slot.anchor = r->screenToWorld(ax, ay);
            storeLabel(std::move(slot));
        }
    }
}

// x and y are written only when the result is true. The anchor must lie strictly inside the
// projection's clip rectangle; one on the edge is left out.
bool OverlayPainter::anchorVisible(const LabelSlot& slot, int32_t& x, int32_t& y) const {
    const MapRenderer* r = rendererOf(*this);
    if (!r) return false;
    const MapRect& clip = r->projection().clip;
    if (!(slot.anchor.x > clip.minX && slot.anchor.x < clip.maxX && slot.anchor.y > clip.minY &&
          slot.anchor.y < clip.maxY))
        return false;
    r->worldToScreen(slot.anchor.x, slot.anchor.y, x, y);
    return true;
}

void OverlayPainter::drawPlaceLabels() {
    const MapScheme* scheme = colourScheme();
    if (!scheme) return;
    const int m = static_cast<int>(std::floor(pixelsPerMm + 0.5f));
    // The text offsets below, h + m on either side, repeat those of placePlaceLabels; the two must
    // change together, or names would cover cells they have not reserved.
    const int h = m / 2;
    for (int i = 0; i < firstRoadLabel_; ++i) {
        const LabelSlot& slot = labels_[i];
        int32_t x = 0, y = 0;
        if (!anchorVisible(slot, x, y)) continue;
        Font* font = labelFont(slot.fontSize);
        if (!font) return;
        font->verticalCentring = 1;
        font->horizontalCentring = 0;
        const uint32_t fill = slot.labelClass < 14 ? scheme->placeClasses[slot.labelClass].fill : kRed;
        const uint32_t border = slot.labelClass < 14 ? scheme->placeClasses[slot.labelClass].border : kRed;
        setStrokeColor(fill);
        setFillColor(fill);
        haloPacked = packColor(border);
        halo = 1;
        drawText(slot.text.c_str(), slot.kind == 0 ? x + h + m : x - h - slot.width - m, y, false);
        // The halo is canvas state, so it is switched off before other text is drawn.
        halo = 0;
        const int32_t keepStroke = strokeMode;
        // Without a stroke the small square at the place has no outline; the earlier mode is put
        // back for the drawing that follows.
        strokeMode = kNone;
        setFillColor(scheme->pick[0].fill);
        drawRect(x - (h - 1), y - (h - 1), x + (h - 1), y + (h - 1));
        strokeMode = keepStroke;
        // Place names start at their left edge, so centring was off; it is turned on again because
        // the font object is shared.
        font->horizontalCentring = 1;
    }
}

void OverlayPainter::drawRoadLabels() {
    const MapScheme* scheme = colourScheme();
    if (!scheme) return;
    for (int i = firstRoadLabel_; i < labelCount_; ++i) {
        const LabelSlot& slot = labels_[i];
        int32_t x = 0, y = 0;
        if (!anchorVisible(slot, x, y)) continue;
        Font* font = labelFont(slot.fontSize);
        if (!font) return;
        font->verticalCentring = font->horizontalCentring = 1;
        const bool known = slot.labelClass < 10;
        const uint32_t fill = known ? scheme->roadLabels[slot.labelClass].fill : kRed;
        const uint32_t border = known ? scheme->roadLabels[slot.labelClass].border : kRed;
        // Classes 0 and 1 and boxed names stand on a filled plate, whatever their kind, and leave
        // the loop before the halo is set.
        if (slot.labelClass <= 1 || slot.boxed) {
            const int32_t keepStroke = strokeMode;
            strokeMode = kNone;
            setFillColor(border);
            const int half = slot.width / 2;
            // Width 21 gives a plate from x - 15 to x + 15, width 20 one from x - 16 to x + 14:
            // with an even width the plate lies one pixel to the left.
            if (slot.width % 2) {
                fillRect(x - half - 5, y - labelHeight_ / 2, x + half + 5, y + labelHeight_ / 2);
            } else {
                fillRect(x - half - 6, y - labelHeight_ / 2, x + half + 4, y + labelHeight_ / 2);
            }
            strokeMode = keepStroke;
            setStrokeColor(fill);
            drawText(slot.text.c_str(), x, y, false);
            continue;
        }
        haloPacked = packColor(border);
        halo = 1;
        setStrokeColor(fill);
        setFillColor(fill);
        if (slot.kind == 3) {
            const int tipX = x + 10, tipY = y - labelHeight_ / 2;
            // Over imagery a wider line and a larger dot in the border colour go underneath first,
            // so that the thin pin stands out from the picture.
            if (imageryPass) {
                setStrokeColor(border);
                penWidth = 3;
                drawLine(x, y, tipX, tipY, true);
                setFillColor(border);
                drawEllipse(x, y, 6, 6, false);
            }
            setStrokeColor(fill);
            penWidth = 1;
            drawLine(x, y, tipX, tipY, true);
            setFillColor(scheme->pick[1].fill);
            drawEllipse(x, y, 4, 4, true);
            setStrokeColor(fill);
            drawText(slot.text.c_str(), x, y - labelHeight_, false);
        } else {
            int dx = slot.dx, dy = slot.dy;
            // Text must run from left to right, so a leftward direction is reversed: (-30, 10)
            // becomes (30, -10), the same line read the other way.
            if (dx < 0) {
                dx = -dx;
                dy = -dy;
            }
            font->setDirection(dx, dy, std::sqrt(double(dx) * dx + double(dy) * dy));
            halo = imageryPass;
            drawText(slot.text.c_str(), x, y, false);
            // The direction stays on the shared font, so it is reset before the next label, which
            // may be level.
            font->setAngle(0);
        }
        halo = 0;
    }
}

// Icons ----------------------------------------------------------------------

std::string OverlayPainter::pictureFilePath(const std::string& dataFolder, const std::string& name) {
    // Names come from imports, feeds and other users: only a plain file name
    // of the data folder is opened, never a path.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return {};
    // Adds a slash only where one is missing; an empty folder leaves the bare name.
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

// Draws an icon centred on x, y, either a picture file scaled to size or an archive entry of that
// size. An icon whose name is refused or whose image does not load is not recorded, so
// drawnIcons() lists only what the frame shows.
void OverlayPainter::drawIcon(const std::string& name, int x, int y, int size, bool picture) {
    Image* image = nullptr;
    std::string key;
    if (picture) {
        key = pictureFilePath(source_ ? source_->dataFolder() : std::string(), name);
        if (key.empty()) return;
        image = loadCachedImageScaled(key, static_cast<uint16_t>(size), static_cast<uint16_t>(size), nullptr, false);
    } else {
        char entry[160];
        std::snprintf(entry, sizeof entry, "favorites/%d/%s", size, name.c_str());
        key = entry;
        image = loadCachedImage(key, true);
    }
    if (!image) return;
    drawImage(*image, x - size / 2, y - size / 2);
    releaseCachedImage(image);
    // The lock covers only the append, so readers do not wait while images load and draw.
    std::lock_guard<std::mutex> lock(drawnMutex_);
    drawnIcons_.push_back({name, x, y});
}

// Cameras are left out from zoom level 2001 up; the others are drawn when strictly inside the clip
// rectangle, always from the archive.
void OverlayPainter::drawSpeedCameras() {
    const MapRenderer* r = rendererOf(*this);
    if (!r || !source_ || zoomLevel >= 2001) return;
    const MapRect& clip = r->projection().clip;
    for (const MapPoint& p : source_->speedCameras()) {
        if (!(p.x > clip.minX && p.x < clip.maxX && p.y > clip.minY && p.y < clip.maxY)) continue;
        int32_t x = 0, y = 0;
        r->worldToScreen(p.x, p.y, x, y);
        drawIcon(kSpeedCameraIcon, x, y, iconSizeFor(y), false);
    }
}

void OverlayPainter::drawFavourites() {
    const MapRenderer* r = rendererOf(*this);
    if (!r || !source_) return;
    const MapRect& clip = r->projection().clip;
    // The query gets the abort flag as well, and the loop checks it again before each icon.
    for (const OverlayItem& item : source_->favouritesInBox(clip, zoomLevel, r->abort)) {
        if (r->abort.load()) return;
        const MapPoint& p = item.position;
        if (!item.visible || !(p.x > clip.minX && p.x < clip.maxX && p.y > clip.minY && p.y < clip.maxY)) continue;
        int32_t x = 0, y = 0;
        r->worldToScreen(p.x, p.y, x, y);
        // A dot in the name marks a picture file of the data folder, such as "a.png"; a name
        // without one is looked up in the archive under the icon size.
        drawIcon(item.iconName, x, y, iconSizeFor(y), item.iconName.find('.') != std::string::npos);
    }
}

}  // namespace korvel

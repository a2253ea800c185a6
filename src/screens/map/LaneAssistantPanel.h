// The lane and signpost display before a junction: one column per lane set
// (detailed form) or one column for the lane set the route uses
// (simplified form), each with its road numbers, exit numbers, destinations
// and lane arrows. While it lays out it keeps the signpost texts it shows.
#pragma once

#include "mapdata/LaneInfoList.h"
#include "navigation/guidance/JunctionLanes.h"
#include "screens/map/LanePane.h"
#include "ui/Rect.h"
#include "ui/UIElement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

class Font;
class ShieldLibrary;

class LaneAssistantPanel : public UIElement {
public:
    enum Mode { kSimplified = 0, kDetailed = 1 };
    static constexpr int32_t kFixedBottomNone = 0x7FFFFFFF;

    struct Element {
        Rect box;
        std::string text;
        int width = 0;
        const LaneSignRecord* record = nullptr;
        uint8_t type = kSignTypeOther;  // shield or text
        bool fromRoadNumbers = false;   // built from list 1 or 2
        int pixelSize = 0;
        uint32_t fill = 0, border = 0, textColour = 0;
        int cornerRadius = 3;
        int32_t fixedBottom = kFixedBottomNone;
        int textOffset = 0;
        int imageSize = 0;
        int angle = 0;  // rotation of the exit mark
        bool marked = false;
        bool dim = false;
        // Drawn as the shield library's shape of the record's shield, in
        // shieldBox, its text at shieldTextPixel (0: not fitted yet).
        bool libraryShield = false;
        Rect shieldBox;
        int shieldTextPixel = 0;
    };

    struct Column {
        std::vector<Element> elements;
        Rect box;
        int width = 0;
        int lines = 0;
        const LaneSetRecord* set = nullptr;
        uint32_t fill = 0, outline = 0;
        // The lane arrows under the signs (detailed form) and the lanes
        // they show.
        LaneGuidance laneGuidance;
        std::unique_ptr<LanePane> lanes;
    };

    LaneAssistantPanel();
    ~LaneAssistantPanel() override;

    const char* getClassName() const override { return "LaneAssistantPanel"; }

    // Stores the lanes and lays them out; true when a column is shown.
    bool setLaneInfo(const LaneInfo* info);
    using UIElement::update;
    void update(bool forceSimplified);
    // The user chose the simplified form.
    bool simplifiedChosen = false;
    // Frees the columns; the signpost texts become null.
    void clear();
    // A box with left 0 and top -1 is unset.
    void setLayoutBoxes(const Rect& detailed, const Rect& simplified);
    // The simplified form is drawn only over a gradient.
    void setBackgroundGradient(uint32_t from, uint32_t to);
    void paint(RasterCanvas& canvas) override;

    // The road shields drawn for known shield ids; not owned, may be null.
    ShieldLibrary* shieldLibrary = nullptr;

    int mode() const { return mode_; }
    const std::vector<Column>& columns() const { return columns_; }
    const std::optional<std::string>& signText() const { return signText_; }
    const std::optional<std::string>& shieldText() const { return shieldText_; }
    const std::optional<std::string>& roadText() const { return roadText_; }
    const std::optional<std::string>& compassText() const { return compassText_; }

    // The opaque grey a colour is dimmed to for lane sets off the route.
    static uint32_t dimColour(uint32_t argb);

private:
    struct Layout;

    bool layoutDetailed(RasterCanvas& canvas);
    bool layoutSimplified(RasterCanvas& canvas);
    // The elements of a set's records, fitted into the column; false when
    // the column shows nothing.
    bool buildColumn(Column& column, Layout& layout, RasterCanvas& canvas);
    // The element's text for the voice instructions' signpost texts.
    void offerText(const Element& element);
    void colourElement(Element& element, const LaneSetRecord& set) const;
    void colourColumn(Column& column) const;
    void placeExitElements();
    std::string joinNames(const std::vector<uint32_t>& ids, const char* separator) const;
    void drawElement(RasterCanvas& canvas, Element& element) const;
    static void drawExitImage(RasterCanvas& canvas, const Rect& square, int angle, uint32_t colour);
    // Whether the shield library holds a drawn shield of this id.
    bool knowsShield(uint32_t shieldId) const;
    // The library shield's shape and its text; false when it cannot be drawn.
    bool drawLibraryShield(RasterCanvas& canvas, Element& element) const;
    // The column's lane pane over its arrow row.
    void buildLanes(Column& column, const Layout& layout) const;

    const LaneInfo* info_ = nullptr;
    std::vector<Column> columns_;
    int mode_ = kSimplified;
    int lineWidth_ = 1;
    std::optional<std::string> signText_, shieldText_, roadText_, compassText_;
    Rect detailedBox_{0, -1, 0, -1};
    Rect simplifiedBox_{0, -1, 0, -1};
    bool forcedSimplified_ = false;
    int shieldFontPercent_ = 90;
    std::optional<std::pair<uint32_t, uint32_t>> gradient_;
    int bottomLineWidth_ = 1;
};

}  // namespace korvel

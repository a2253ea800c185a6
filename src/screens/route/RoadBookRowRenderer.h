// The row of a road book entry: the maneuver picture (with the exit number
// beside it) above the distance to it in a left column, the road taken
// after it in the upper part and the stretch's length and time in the lower
// part of the rest. A passed entry is drawn grey.
#pragma once

#include "screens/route/RoadBookEntry.h"
#include "ui/Rect.h"
#include "ui/lists/UIRow.h"
#include "ui/text/TextLabel.h"

namespace korvel {

struct Shape;

class RoadBookRowRenderer : public UIRow {
public:
    explicit RoadBookRowRenderer(RoadBookEntry* entry);
    ~RoadBookRowRenderer() override;

    const char* getClassName() const override { return "RoadBookRowRenderer"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    // A tap on the row shows its maneuver.
    int hitTest(int kind, const PointerEvent& event) override;
    using UIRow::hitTest;

    const Rect& pictureRect() const { return picture_; }
    const TextLabel& distanceLabel() const { return distance_; }
    const TextLabel& exitLabel() const { return exit_; }

private:
    RoadBookEntry* entry_;
    const Shape* shape_ = nullptr;
    TextLabel distance_, stretch_, road_, exit_;
    Rect picture_;
    int pictureSize_ = 16;
    int columnWidth_ = 0;
    // The exit number's width in its font.
    int exitWidth_ = 0;
};

}  // namespace korvel

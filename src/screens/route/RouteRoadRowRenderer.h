// The row of a road in the roads list: the traffic picture in a column at
// one end (kept free on every row when any road has traffic, so the texts
// line up), the road's name above its length, and the radio box at the
// other end. A driven road is grey and takes no tick; a ticked one is
// drawn in the list's delete colour.
#pragma once

#include "ui/Rect.h"
#include "ui/lists/RowImage.h"
#include "ui/rows/GenericSelectionRowRenderer.h"
#include "ui/text/TextLabel.h"

namespace korvel {

class RouteRoadItem;

class RouteRoadRowRenderer : public GenericSelectionRowRenderer {
public:
    explicit RouteRoadRowRenderer(RouteRoadItem* item);
    ~RouteRoadRowRenderer() override;

    const char* getClassName() const override { return "RouteRoadRowRenderer"; }
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;
    void loadImages() override;
    void releaseImages() override;

    const TextLabel& nameLabel() const { return name_; }
    const Rect& pictureRect() const { return pictureRect_; }

private:
    RouteRoadItem* road_;
    TextLabel name_, length_;
    RowImage picture_;
    Rect pictureRect_{0, 0, -1, -1};
    int pictureSize_ = 16;
    Font* font_ = nullptr;
};

}  // namespace korvel

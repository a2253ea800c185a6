// The body of an item of the map screen's action bar: a picture beside two
// caption lines. The inner parts take no pen input: the button does.
#pragma once

#include "ui/UIComponent.h"
#include "ui/elements/ShapeIconElement.h"
#include "ui/lists/TwoLineCaption.h"

#include <cstdint>
#include <functional>

namespace korvel {

struct Shape;

// The action-bar item record the button shows: two caption lines, a
// picture index and a highlight flag.
struct ImageTextRecord : UIOwner {
    TwoLineCaption caption;
    int32_t pictureIndex = -1;
    uint8_t highlight = 0;
};

class ImageTextButton : public UIComponent {
public:
    ImageTextButton();
    ~ImageTextButton() override;

    // Takes the record's captions, picture and highlight.
    void setOwner(UIOwner* owner) override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;

    // The picture of an index; the map screen supplies its pictures.
    std::function<const Shape*(int index)> pictureOf;

    ImageWidget captions;
    ShapeIconElement picture;
    int32_t pictureSide = 0;
    int32_t pictureIndex = -1;
    bool pictureChanged = false;
    uint8_t highlight = 0;
};

}  // namespace korvel

// The row of a RowItem: an optional number, an icon at the left, one or
// two lines of text, an image at the right and a small overlay image at
// the top-left corner; mirrored for right-to-left languages.
#pragma once

#include "ui/lists/RowImage.h"
#include "ui/lists/UIRow.h"

#include <string>

namespace korvel {

class RowItem;

class GenericRowRenderer : public UIRow {
public:
    // The margin kept at each side, before the paddings.
    static constexpr int kMargin = 5;

    explicit GenericRowRenderer(RowItem* item);

    const char* getClassName() const override { return "GenericRowRenderer"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    int hitTest(int kind, const PointerEvent& event) override;
    int bindItem(RasterCanvas& canvas, int width, int standardHeight) override;
    void loadImages() override;
    void releaseImages() override;

    // One line of text placed by the layout.
    struct TextLine {
        std::string text;
        Rect rect;
        int pixelSize = 0;
        bool visible = false;
    };

    RowItem* item() const { return item_; }
    const Rect& iconRect() const { return iconRect_; }
    const Rect& secondaryIconRect() const { return secondaryIconRect_; }
    UIPoint overlayPos() const { return overlayPos_; }
    const TextLine& title() const { return title_; }
    const TextLine& extra() const { return extra_; }
    const TextLine& numberLine() const { return number_; }
    bool ownIconLoaded() const { return ownIconLoaded_; }
    const RowImage& icon() const { return icon_; }
    const RowImage& secondaryIcon() const { return secondaryIcon_; }

    int32_t leftPadding = 0;
    int32_t rightPadding = 0;

protected:
    RowItem* item_;
    RowImage icon_, secondaryIcon_, overlayIcon_;
    uint16_t iconSize_ = 0;

private:
    Font* font_ = nullptr;
    TextLine title_, extra_, number_;
    Rect iconRect_, secondaryIconRect_;
    UIPoint overlayPos_;
    bool ownIconLoaded_ = false;
};

}  // namespace korvel

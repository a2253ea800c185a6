// The thin position indicator of a list pane: a rounded thumb whose
// length shows the visible share of the content and whose place follows
// the scroll position. Shown while the content is longer than the track.
#pragma once

#include "ui/UIElement.h"

#include <cstdint>

namespace korvel {

class ScrollSource;

class ListPaneScrollBar : public UIElement {
public:
    static constexpr int kMinimumThumb = 25;

    ListPaneScrollBar();

    const char* getClassName() const override { return "ListPaneScrollBar"; }
    void paint(RasterCanvas& canvas) override;
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    // Follows the source's position; show keeps the bar up while moving.
    void setPosition(bool show);

    ScrollSource* source = nullptr;
    int32_t style = 1;
    int32_t itemCount = 0;
    const Rect& thumb() const { return thumb_; }

private:
    void placeThumb(int offset);

    int32_t contentLength_ = 0;
    Rect thumb_;
    int32_t offset_ = 0;
    int32_t trackTop_ = 0;
    int32_t trackLength_ = 0;
};

}  // namespace korvel

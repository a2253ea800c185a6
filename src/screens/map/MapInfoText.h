// The map screen's information bubble: a rounded box with a tail pointing
// at a place on the map, a coloured title line and a body text, hidden
// again five seconds after the last show.
#pragma once

#include "core/threading/TimerSlot.h"
#include "ui/elements/BufferedElement.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <string>

namespace korvel {

class Image;

class MapInfoText : public BufferedElement {
public:
    enum Kind { kInformation = 0, kWarning = 1, kError = 2 };
    static constexpr uint32_t kShowMs = 5000;
    static constexpr size_t kMaxTextCharacters = 256;

    MapInfoText();
    // Hands the icon back to the image cache; a pending hide is cancelled.
    ~MapInfoText() override;

    // Draws the bubble; it neither saves nor restores the background
    // (hiding repaints the dialog instead).
    void paint(RasterCanvas& canvas) override;

    // Points the tail at point (relative to the parent's top-left corner).
    void moveTo(UIPoint point);
    // Composes the text, lays the bubble out and (re)starts the hide timer.
    void show();
    // Hides the bubble and repaints the top dialog.
    void hide();

    // The markup shown: a coloured title line over the body, data texts
    // escaped; a line break of the body starts a new line.
    std::string composeText() const;
    const std::string& iconName() const { return iconName_; }
    UIPoint anchor() const { return anchor_; }
    bool hidePending() const { return hideTimer_.id() != 0; }

    int tailLength = 20;
    int tailWidth = 10;
    int cornerRadius = 5;
    int margin = 2;
    std::string title;
    std::string body;
    int kind = kInformation;
    MarkupTextPane textPane;

private:
    static void onHideTimer(uint32_t id, void* bubble);
    void place(const Rect& area);

    UIPoint anchor_{-1, -1};
    TimerSlot hideTimer_;
    int textInsetX_ = 0;
    int textInsetY_ = 0;
    std::string iconName_;
    int iconReserve_ = 0;
    Rect textRect_;
    Image* icon_ = nullptr;
};

}  // namespace korvel

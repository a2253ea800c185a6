// The progress of a route computation: a text over a bar that fills with
// the search's percentage, or a sliding block while the time is unknown.
// The routing confirmation pane shows one and forwards its ticks to it.
#pragma once

#include "ui/Rect.h"
#include "ui/UIElement.h"
#include "ui/text/MarkupTextPane.h"

#include <cstdint>
#include <string>

namespace korvel {

class RouteProgressPanel : public UIElement {
public:
    enum State : int32_t { kNoText = 0, kSearching = 1, kWaiting = 2, kLeg = 4 };
    static constexpr int kSlideMs = 100;
    static constexpr int kRepaintMs = 500;

    RouteProgressPanel();
    ~RouteProgressPanel() override;

    // Stores the percentage; the three values are the search's report in
    // kSearching and the leg number, leg count and waypoint in kLeg.
    void setState(int32_t state, uint32_t percentDone, uint32_t first, uint32_t second, uint32_t third,
                  const std::string& waypoint = {});
    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    using UIElement::setBounds;
    void paint(RasterCanvas& canvas) override;
    // One timer tick of its owner, `elapsedMs` long: the block slides, the
    // bar repaints.
    void advance(uint32_t elapsedMs);

    // The text for the current state (language texts of table 6).
    std::string progressText() const;

    uint32_t percent = 0;
    int32_t state = kNoText;
    bool textDirty = true;
    bool indeterminate = false;
    uint32_t a = 0, b = 0, c = 0;
    uint32_t legNumber = 0, legCount = 0;
    std::string waypointName;
    uint32_t textColour = 0xFF000000;
    Rect track;
    Rect block;
    int32_t blockOffset = 0;
    int32_t blockStep = 0;

private:
    MarkupTextPane text_;
    uint32_t elapsed_ = 0;
};

}  // namespace korvel

/*
 * Shows how far a route computation has come, as text above a bar or a sliding block. setState
 * stores the figures and marks the text as out of date; paint rebuilds it later, because the font
 * size depends on the canvas. setBounds lays out the text, the track and the block, and has to run
 * before advance can slide the block. advance keeps the time and requests repaints at a different
 * pace for the bar and for the block.
 */
#include "screens/map/RouteProgressPanel.h"

#include "core/text/DistanceText.h"
#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr int kTextCalculating = 174, kTextWaiting = 175, kTextDistanceUnknown = 179, kTextBusy = 193, kTextNodes = 194,
              kTextRemaining = 195;

std::string uiText(int id) {
    return presentString(id, 6);
}

}  // namespace

RouteProgressPanel::RouteProgressPanel() = default;

RouteProgressPanel::~RouteProgressPanel() = default;

void RouteProgressPanel::setState(int32_t newState, uint32_t percentDone, uint32_t first, uint32_t second,
                                  uint32_t third, const std::string& waypoint) {
    // Capped because paint scales the bar's width by this value.
    percent = std::min<uint32_t>(percentDone, 100);
    // Searching and leg texts contain figures that may change while the state stays the same, so
    // they are rebuilt on each call; the other texts change only with the state.
    if (newState != state || newState == kSearching || newState == kLeg) {
        textDirty = true;
    }
    state = newState;
    if (newState == kSearching) {
        a = first;
        b = second;
        c = third;
    } else if (newState == kLeg) {
        legNumber = first;
        legCount = second;
        waypointName = waypoint;
    }
    invalidate();
}

std::string RouteProgressPanel::progressText() const {
    switch (state) {
        case kSearching:
            // The values are unsigned, so the remaining distance c - b is formed only when c is
            // larger: 12000 and 4500 leave 7500. Otherwise the text says that the distance is
            // unknown.
            if (c > b) {
                const std::string left =
                    formatDistanceByUnits(float(c - b), 1, 0, toolkitEnvironment().distanceUnits());
                return uiText(kTextCalculating) + "...<br>" + std::to_string(a) + " " + uiText(kTextNodes) + "<br>( " +
                       uiText(kTextRemaining) + " " + left + " )";
            }
            return uiText(kTextCalculating) + "...<br>" + std::to_string(a) + " " + uiText(kTextNodes) + "<br>( " +
                   uiText(kTextDistanceUnknown) + " )";
        case kWaiting:
            return uiText(kTextWaiting) + "...";
        case kLeg:
            return uiText(kTextCalculating) + " " + std::to_string(legNumber) + "/" + std::to_string(legCount) +
                   "<br><b>></b> " + waypointName;
        default:
            return uiText(kTextBusy) + "...";
    }
}

// The text takes the upper half, the track lies under it.
void RouteProgressPanel::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    const int w = right - left + 1, h = bottom - top + 1;
    // For a panel of 200 by 100 at the origin the margin is 7, the text covers (20, 7) to (179,
    // 57) and the track (20, 64) to (179, 84). The block then covers (22, 68) to (70, 80) and
    // moves in steps of 8.
    const int m = std::max(h * 7 / 100, 5);
    const int textWidth = w * 80 / 100;
    const int textLeft = left + (w - textWidth) / 2;
    text_.setBounds(textLeft, top + m, textLeft + textWidth - 1, top + m + h * 50 / 100);
    track = {textLeft, text_.bounds().bottom + m, textLeft + textWidth - 1, text_.bounds().bottom + m + h * 20 / 100};
    const int tw = track.right - track.left + 1, th = track.bottom - track.top + 1;
    block = {track.left + 2, track.top + th * 20 / 100, track.left + 2 + tw * 30 / 100, track.bottom - th * 20 / 100};
    blockOffset = 0;
    // At least one pixel, or the block would stand still on a very narrow track.
    blockStep = std::max(tw * 5 / 100, 1);
    // The text has to be set again for the new width.
    textDirty = true;
}

void RouteProgressPanel::advance(uint32_t elapsedMs) {
    // Time spent hidden is not counted.
    if (!isVisible()) {
        return;
    }
    elapsed_ += elapsedMs;
    if (indeterminate && elapsed_ >= uint32_t(kSlideMs)) {
        // The direction is tested before the move, so the block turns instead of crossing the
        // track's end. With the 200 by 100 panel it turns at offset 104 and again at 0.
        if (block.right + blockOffset + blockStep >= track.right - 2 || blockOffset + blockStep < 0) {
            blockStep = -blockStep;
        }
        blockOffset += blockStep;
        elapsed_ = 0;
        invalidate();
    } else if (!indeterminate && elapsed_ >= uint32_t(kRepaintMs)) {
        // The bar itself moves only through setState; this just repaints it at a steady, slower
        // pace.
        elapsed_ = 0;
        invalidate();
    }
}

void RouteProgressPanel::paint(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    canvas.penWidth = 2;
    canvas.fillMode = RasterCanvas::kNone;
    canvas.setStrokeColor(scheme.ProgressBarBorderColor);
    canvas.drawRect(track.left, track.top, track.right, track.bottom);
    canvas.setFillColor(scheme.ProgressBarProgressColor);
    if (indeterminate) {
        canvas.fillRect(block.left + blockOffset, block.top, block.right + blockOffset, block.bottom);
    } else if (percent > 0) {
        const int width = (track.right - track.left + 1 - 3) * int(percent) / 100;
        canvas.fillRect(track.left + 2, track.top + 2, track.left + 2 + width, track.bottom - 2);
    }
    // Clearing the flag lets later repaints, such as those of the sliding block, reuse the text as
    // it was set.
    if (textDirty && state != kNoText) {
        textDirty = false;
        text_.attachCanvas(&canvas, nullptr, uiPointsToPixels(&canvas, 6) * 90 / 100);
        text_.colour = textColour;
        text_.align = kAlignCentre | kAlignMiddle;
        text_.setText(progressText().c_str());
    }
    text_.paint(canvas);
}

}  // namespace korvel

/*
 * Lays out and paints a download display over a dimmed snapshot of the screen and reports its
 * cancel key to a callback. The constructor sets colours and child order; layout() then derives
 * the rectangles from the screen size and the pixel density, including the track that the panel
 * paints and the end points of the line. Key and pointer input share the pressed flag of the
 * cancel key, and a release that completes a press ends in answer().
 */
#include "ui/panes/DownloadProgressView.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/UIDialog.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <cmath>
#include <cstdlib>

namespace korvel {

DownloadProgressView::Panel::Panel() {
    addChild(&frame);
    addChild(&leftIcon);
    addChild(&rightIcon);
}

// The children are members of the panel, so they are taken off its list while they still exist.
DownloadProgressView::Panel::~Panel() {
    removeAllChildren();
}

void DownloadProgressView::Panel::paint(RasterCanvas& canvas) {
    const UIScheme& scheme = UIScheme::current();
    canvas.setFillColor(scheme.UpdateManagerBackgroundColor);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    frame.paint(canvas);
    if (!track.isEmpty()) {
        // A radius of half the track's height makes both ends of the track round.
        const int r = (track.bottom - track.top + 1) / 2;
        canvas.setAntialias(true);
        canvas.fillMode = RasterCanvas::kNone;
        canvas.penWidth = std::max(trackPen, 1);
        canvas.setStrokeColor(scheme.UpdateManagerTextColor);
        canvas.drawRoundRect(track.left, track.top, track.right, track.bottom, r, r, r, r, true);
        // The fill mode stays on the canvas, so it is put back before the icons are painted.
        canvas.fillMode = RasterCanvas::kSolid;
    }
    // The icons are painted after the track because the track reaches one pen width into each of
    // them; this order lets the icons cover its ends.
    leftIcon.paint(canvas);
    rightIcon.paint(canvas);
}

void DownloadProgressView::ProgressLine::paint(RasterCanvas& canvas) {
    if (from.x == to.x) return;
    canvas.penWidth = std::max(pen, 1);
    canvas.setStrokeColor(UIScheme::current().DownloadProgressPaneProgressColor);
    canvas.drawLine(from.x, from.y, to.x, to.y, true);
}

DownloadProgressView::DownloadProgressView(DialogStack& stack) : stack_(stack) {
    const UIScheme& s = UIScheme::current();
    SoftKeyBar::ColourSet& c = cancelKey.colours[0];
    c.set = true;
    c.topMiddleFrom = s.OptionPaneCriticalButtonTopMiddleFromColor;
    c.topMiddleTo = s.OptionPaneCriticalButtonTopMiddleToColor;
    c.middleBottomFrom = s.OptionPaneCriticalButtonMiddleBottomFromColor;
    c.middleBottomTo = s.OptionPaneCriticalButtonMiddleBottomToColor;
    for (MarkupTextPane* text : {&topText, &iconText, &secondText}) {
        text->colour = s.DownloadProgressPaneTextColor;
        text->align = kAlignCentre | kAlignMiddle;
    }
    // The panel is painted right over the dimmed screen beneath.
    for (UIElement* child : std::initializer_list<UIElement*>{&snapshot, &panel, &line, &topText, &iconText,
                                                              &secondText, &bar, &cancelKey}) {
        addChild(child);
    }
}

DownloadProgressView::~DownloadProgressView() {
    removeAllChildren();
}

void DownloadProgressView::layout(const Rect& rect, RasterCanvas& canvas) {
    UIComponent::layout(rect, canvas);
    snapshot.layout(stack_.screenRect(), canvas);
    const int w = stack_.screenWidth();
    const int h = stack_.screenHeight();
    // The full form needs a clearly oblong screen of enough height: 800 by 480 just qualifies, as
    // 480 is exactly 60 percent of 800, while 480 by 272 is compact because it is lower than 300.
    compact_ = !(std::abs(w - h) >= 81 && h >= 300 && h >= w * 60 / 100);
    const int W = rect.right - rect.left + 1;
    const int H = rect.bottom - rect.top + 1;
    const double ppm = canvas.pixelsPerMm;
    const int m = int(std::lround((compact_ ? 2 : 3) * ppm));
    int target;
    if (canvas.width() <= 320) {
        target = std::max(W, H) * 15 / 100;
    } else if (canvas.width() <= 480) {
        target = H * 20 / 100;
    } else {
        target = W * 25 / 100;
    }
    // The smallest listed size that reaches the target wins, so a target of 80 gives 96. A target
    // above 128 finds none and keeps 128.
    int icon = 128;
    for (int size : {16, 24, 32, 48, 64, 96, 128}) {
        if (size >= target) {
            icon = size;
            break;
        }
    }
    const int kh = std::max(int(std::lround(5 * ppm)), 40);
    const int bh = compact_ ? kh * 60 / 100 : kh;
    const int cw = W - 2 * m;
    // The three text lines share what remains after seven margins, the icon row, the bar and the
    // key. With a height of 480, margins of 15, an icon of 128 and 40 each for bar and key, each
    // line gets 55. The minimum of 1 keeps the rectangles from turning inside out on a very low
    // panel.
    const int lh = std::max((H - 7 * m - icon - kh - bh) / 3, 1);
    // The pen is about half a millimetre wide but at most a third of the track's half height
    // before rounding down, so that the outline leaves room inside. At 5 pixels per millimetre and
    // an icon of 128 it is 3, well under the cap of 8.
    const int b = std::max(std::min(int(std::lround(0.5 * ppm)), (icon * 20 / 100) / 3), 1);
    const int cx = (rect.left + rect.right) / 2;
    // Right and bottom edges are inclusive, hence the subtraction of 1. An element 100 wide around
    // x 200 runs from 150 to 249.
    auto centred = [&](int top, int width, int height) {
        return Rect{cx - width / 2, top, cx - width / 2 + width - 1, top + height - 1};
    };

    panel.layout(rect, canvas);
    panel.frame.setBounds(rect);
    const int points = uiPointsToPixels(&canvas, 6);
    for (MarkupTextPane* text : {&topText, &iconText, &secondText}) {
        text->attachCanvas(&canvas, boldFace(&canvas, points), points);
    }
    int y = rect.top + m;
    topText.setBounds(centred(y, cw, lh));
    y += lh + m;
    secondText.setBounds(centred(y, cw, lh));
    y += lh + m;
    panel.leftIcon.setBounds(rect.left + m, y, rect.left + m + icon - 1, y + icon - 1);
    const int rightWidth = icon * 75 / 100;
    panel.rightIcon.setBounds(rect.right - m - rightWidth + 1, y, rect.right - m, y + icon - 1);
    const int middle = y + icon / 2;
    const int trackHalf = icon * 20 / 100 / 2;
    panel.track = {panel.leftIcon.bounds().right + 1 - b, middle - trackHalf - b, panel.rightIcon.bounds().left - 1 + b,
                   middle + trackHalf + b};
    panel.trackPen = b;
    const int lineX = (panel.leftIcon.bounds().left + panel.leftIcon.bounds().right) / 2 + 2 * b;
    // Both end points get the same x, so after each layout the line stays unpainted until one of
    // them is moved sideways.
    line.from = {lineX, panel.track.top + 2 * b};
    line.to = {lineX, panel.track.bottom - 2 * b};
    line.pen = b;
    line.setBounds(panel.track);
    y += icon + m;
    iconText.setBounds(centred(y, cw, lh));
    y += lh + m;
    bar.setBounds(centred(y, cw, bh));
    y += bh + m;
    cancelKey.setBounds(centred(y, cw * 45 / 100, kh));
    invalidate();
}

// The top dialog is looked up at the moment of the answer, and without a callback the cancel key
// has no effect beyond its look.
void DownloadProgressView::answer() {
    if (callback) callback(stack_.top(), 1, stack_);
}

void DownloadProgressView::handleEvent(int kind, intptr_t code) {
    // Enter is the only key handled. Its release answers only if the pressed flag is still set, so
    // a release without a preceding press is ignored.
    if (code != ENKey_Enter) return;
    if (kind == kEventKindKeyDown) {
        cancelKey.setPressed(true);
        cancelKey.invalidate();
    } else if (kind == kEventKindKeyUp && cancelKey.hasFlag(kFlagEnabled) && cancelKey.hasFlag(kFlagPressed)) {
        cancelKey.setPressed(false);
        invalidate();
        answer();
    }
}

void DownloadProgressView::handlePointer(int kind, PointerEvent& event) {
    const bool inside = cancelKey.bounds().contains({event.x, event.y});
    const bool pressed = cancelKey.hasFlag(kFlagPressed);
    if (kind == kPointerPress && inside) {
        cancelKey.setPressed(true);
        cancelKey.invalidate();
    } else if (kind == kPointerMove && pressed && !inside) {
        // Sliding off the key clears the flag for good: coming back and releasing over the key
        // does not answer without a new press.
        cancelKey.setPressed(false);
        cancelKey.invalidate();
    } else if (kind == kPointerRelease && pressed && inside) {
        cancelKey.setPressed(false);
        invalidate();
        // The answer comes last because the callback receives the stack and may change what is on
        // it; the key's look is already settled by then.
        answer();
    }
}

}  // namespace korvel

/*
 * Lays out, places and paints a text bubble that points at a spot on the map, and takes it down
 * again by timer. The caller sets the texts, the bounds and, through moveTo(), the anchor before
 * calling show(), which composes the markup, fits the box to the text's height and has place() put
 * it beside the anchor. paint() then works from the bounds and anchor left there. Setting the
 * visible flag is the caller's part; hide() clears it.
 */
#include "screens/map/MapInfoText.h"

#include "core/text/SafeFormat.h"
#include "graphics/cache/ImageCache.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "ui/DialogStack.h"
#include "ui/UIComponent.h"
#include "ui/UIDialog.h"
#include "ui/text/MarkupTokenizer.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cstdio>

namespace korvel {
namespace {

// The first `count` characters of a UTF-8 text.
std::string firstCharacters(const std::string& text, size_t count) {
    size_t bytes = 0;
    size_t seen = 0;
    while (bytes < text.size()) {
        // Continuation bytes are not counted and the loop stops only at a lead byte, so a
        // multi-byte character stays whole: with a count of 1, a two-byte letter returns both its
        // bytes.
        if ((uint8_t(text[bytes]) & 0xC0) != 0x80) {
            if (seen == count) break;
            ++seen;
        }
        ++bytes;
    }
    return text.substr(0, bytes);
}

const char* kindIconName(int kind) {
    switch (kind) {
        case MapInfoText::kWarning:
            return "warning";
        case MapInfoText::kError:
            return "error";
        default:
            return "info";
    }
}

}  // namespace

MapInfoText::MapInfoText() {
    setFlag(kFlagOpaque, false);
    textPane.colour = UIScheme::current().TooltipTextColor;
    textPane.align = kAlignCentre;
}

MapInfoText::~MapInfoText() {
    releaseCachedImage(icon_);
}

std::string MapInfoText::composeText() const {
    std::string out;
    if (!title.empty()) {
        char colour[8];
        // The mask drops the top byte, so six hex digits and the terminator fit the eight bytes.
        std::snprintf(colour, sizeof colour, "%06X", UIScheme::current().TooltipTitleColor & 0xFFFFFF);
        out = std::string("<font color=\"#") + colour + "\">" + escapeMarkup(title) + "</font><br>";
    }
    // Each line of the body is escaped on its own; the line breaks stay.
    size_t start = 0;
    for (size_t end = body.find('\n'); end != std::string::npos; start = end + 1, end = body.find('\n', start)) {
        out += escapeMarkup(std::string_view(body).substr(start, end - start)) + "<br>";
    }
    // The rest after the last line break gets no break of its own; a body without one arrives here
    // whole.
    out += escapeMarkup(std::string_view(body).substr(start));
    return firstCharacters(out, kMaxTextCharacters);
}

void MapInfoText::moveTo(UIPoint point) {
    if (point == anchor_) return;
    const UIPoint origin = parent_ != nullptr ? UIPoint{parent_->bounds().left, parent_->bounds().top} : UIPoint{};
    anchor_ = {point.x + origin.x, point.y + origin.y};
    invalidate();
}

void MapInfoText::show() {
    const int m = margin;
    textInsetX_ = 2 * m;
    textInsetY_ = m + 3;
    iconReserve_ = 0;
    iconName_ = safeFormat("%d/%s", {0, kindIconName(kind)});
    // The old icon goes back before the pointer is overwritten, or it could no longer be released.
    releaseCachedImage(icon_);
    icon_ = loadCachedImage(iconName_, true);
    RasterCanvas* canvas = stackCanvas();
    const int pixels = uiPointsToPixels(canvas, 6);
    textPane.attachCanvas(canvas, regularFace(canvas, pixels), pixels);
    textPane.setText(composeText().c_str());
    Rect box = bounds_;
    textRect_ = {0, box.top + textInsetY_ + m, (box.right - box.left + 1) - 2 * textInsetX_,
                 box.bottom - textInsetY_ - m};
    // Provisional bounds, set before the height is measured; the final ones follow once the box is
    // placed.
    textPane.setBounds(textRect_);
    const int th = std::max(textPane.contentHeight(), iconReserve_);
    // The spare height, taken half from each edge: with margin 2 the insets are 4 and 5, so a
    // 200-pixel box around 60 pixels of text has 200 - 18 - 60 = 122 to spare and shrinks to 78. A
    // negative value makes the box grow.
    const int d = (box.bottom - box.top + 1) - 2 * (textInsetY_ + textInsetX_) - th;
    box.top += d / 2;
    box.bottom -= d / 2;
    bounds_ = box;
    const UIElement* outer = parent_ != nullptr ? parent_->root() : nullptr;
    place(outer != nullptr && anchor_.x >= 0 && anchor_.y >= 0 ? outer->bounds() : Rect{});
    textPane.setBounds(bounds_.left + textInsetX_, bounds_.top + textInsetY_ + m,
                       bounds_.right - textInsetX_ - iconReserve_, bounds_.bottom - textInsetY_ - m);
    setBounds(bounds_);
    hideTimer_.restartOnce(kShowMs, &MapInfoText::onHideTimer, this);
}

void MapInfoText::place(const Rect& area) {
    Rect& b = bounds_;
    const int w = b.right - b.left + 1;
    const int h = b.bottom - b.top + 1;
    auto moveTo = [&](int left, int top) { b = {left, top, left + w - 1, top + h - 1}; };
    if (!area.isEmpty()) {
        const int W = area.right - area.left + 1;
        const int H = area.bottom - area.top + 1;
        const int T = tailLength;
        // The tail's reach along each axis when it runs diagonally: 14 for a length of 20.
        const int D = int(T * 0.708);
        const int ax = anchor_.x;
        const int ay = anchor_.y;
        if (W / 3 <= ax && ax <= 2 * W / 3) {
            // In the middle third the box is centred over or under the anchor: with ay 200, H 300,
            // h 78 and T 20 it spans 103 to 180.
            moveTo(ax - w / 2, ay > H / 2 ? ay - T - h + 1 : ay + T);
        } else {
            const int left = ax > W / 2 ? ax - D - w + 1 : ax + D;
            moveTo(left, ay > H / 2 ? ay - D - h + 1 : ay + D);
        }
    }
    if (b.left < area.left + margin) moveTo(area.left + margin, b.top);
    if (b.right > area.right - margin) moveTo(area.right - margin - w + 1, b.top);
    if (b.top < area.top) moveTo(b.left, area.top);
    // The last check wins: a box taller than the area ends flush with its bottom and sticks out at
    // the top.
    if (b.bottom > area.bottom) moveTo(b.left, area.bottom - h + 1);
}

void MapInfoText::onHideTimer(uint32_t /*id*/, void* bubble) {
    static_cast<MapInfoText*>(bubble)->hide();
}

void MapInfoText::hide() {
    // Also called before the time is up, so the pending timer must not fire later.
    hideTimer_.cancel();
    setFlag(kFlagVisible, false);
    invalidate();
    if (DialogStack* stack = dialogStack(); stack != nullptr && stack->top() != nullptr) {
        stack->top()->invalidate();
    }
}

void MapInfoText::paint(RasterCanvas& canvas) {
    const UIScheme& s = UIScheme::current();
    const Rect& b = bounds_;
    canvas.setAntialias(true);
    canvas.penWidth = std::max(1, margin);
    canvas.setStrokeColor(s.TooltipBorderColor);
    canvas.setFillColor(s.TooltipBackgroundColor);
    canvas.drawCallout(b.left, b.top, b.right, b.bottom, cornerRadius, anchor_.x, anchor_.y, tailWidth);
    textPane.paint(canvas);
    if (icon_ != nullptr) canvas.drawImage(*icon_, b.right - margin - iconReserve_, b.top + margin);
}

}  // namespace korvel

/*
 * Places and draws one cell: a background, an icon and a caption below it. Layout has to run
 * first, since it finds the font, loads the icon through the image cache and works out the margin
 * and positions that painting reads. The cell holds one reference to its cached icon and gives it
 * back in dropIcon. For an external picture, layout shows a placeholder and starts a timer; the
 * timer asks the cache for the scaled picture, and the cache's event swaps it in. The gradient and
 * the halo switched on in the canvas are switched off again after use.
 */
#include "ui/grid/IconGridButton.h"

#include "graphics/canvas/PixelRules.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/image/Image.h"
#include "graphics/text/Font.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <new>

namespace korvel {
namespace {

// Capital E-acute and small c-cedilla: the tallest and deepest letters a
// caption may hold, so every caption measures the same height.
constexpr const char* kSampleText = "\xC3\x89\xC3\xA7";

}  // namespace

IconGridButton::IconGridButton(const char* name)
    : style(UIScheme::current().MenuButtonStyle), baseName_(name != nullptr ? name : "") {
    caption.colour = UIScheme::current().ButtonTextColor;
    setFlag(kFlagOpaque, true);
}

// The timer holds a bare pointer to this cell, so it is cancelled before anything else goes.
IconGridButton::~IconGridButton() {
    timer_.cancel();
    dropIcon();
}

// The nothrow form turns a failed allocation of the cell object into null instead of an exception.
IconGridButton* IconGridButton::create(const char* baseName) {
    return new (std::nothrow) IconGridButton(baseName);
}

// Clearing the pointer keeps a second call, such as the destructor's, from releasing the same
// reference twice.
void IconGridButton::dropIcon() {
    if (icon_ != nullptr) releaseCachedImage(icon_);
    icon_ = nullptr;
}

void IconGridButton::layout(const Rect& rect, RasterCanvas& canvas) {
    captionSize = canvas.defaultFontSize;
    // The face is looked up once and kept, while captionSize follows the canvas at each layout;
    // the size check below brings the two together again.
    if (captionFont == nullptr) captionFont = boldFace(&canvas, uiPointsToPixels(&canvas, kCaptionPoints));
    if (icon_ == nullptr) {
        const std::string& name = externalImage ? placeholderIcon : iconName;
        if (!name.empty()) icon_ = loadCachedImage(name, pinned);
    }
    // Five percent of the cell's height in whole pixels: rows 0 to 99 give 5, and a cell under 20
    // rows high gives 0.
    margin_ = (rect.bottom - rect.top + 1) * 5 / 100;
    int textHeight = 0;
    if (captionFont != nullptr) {
        if (captionFont->pixelSize() != captionSize) captionFont->setPixelSize(captionSize);
        textHeight = captionFont->textHeight(kSampleText);
    }
    // The icon goes first because the caption starts at its lower edge.
    placeIcon(rect, textHeight);
    placeCaption(rect, canvas, textHeight);
    if (externalImage) timer_.restartOnce(kExternalDelayMs, &IconGridButton::onExternalTimer, this);
}

// Centres the icon and one caption line as a single block. With top 0, bottom 100, an icon 48 high
// and text 12 high, the icon starts at 50 - 30 = 20 and the caption at 68.
void IconGridButton::placeIcon(const Rect& rect, int textHeight) {
    if (icon_ == nullptr) return;
    const int w = rect.right - rect.left;
    const int iw = icon_->width;
    const int ih = icon_->height;
    int dx = w / 2 - iw / 2;
    // The first two cases put the icon's left or right edge on the cell's middle. The near cases
    // leave a tenth of the free width at their side: a width of 100 and an icon of 60 give 4 for
    // the left and 36 for the right.
    switch (alignment) {
        case kAlignLeftOfCentre:
            dx = w / 2;
            break;
        case kAlignRightOfCentre:
            dx = w / 2 - iw;
            break;
        case kAlignNearLeft:
            dx = (w - iw) * 10 / 100;
            break;
        case kAlignNearRight:
            dx = w - iw - (w - iw) * 10 / 100;
            break;
        default:
            break;
    }
    iconPosition_ = {rect.left + dx, (rect.top + rect.bottom) / 2 - (ih + textHeight) / 2};
}

void IconGridButton::placeCaption(const Rect& rect, RasterCanvas& canvas, int textHeight) {
    const int top = icon_ != nullptr ? iconPosition_.y + icon_->height : (rect.top + rect.bottom) / 2 - textHeight / 2;
    const int bottom = rect.bottom - 2 * margin_;
    caption.attachCanvas(&canvas, captionFont, captionSize);
    caption.setBounds(rect.left + 2 * margin_, top, rect.right - 2 * margin_, bottom);
    // A caption of more lines than fit grows upwards and ends at the bottom.
    const int overflow = caption.contentHeight() - (bottom - top + 1);
    // With room for 30 rows and a text of 42, the top moves up by 12, over the lower part of the
    // icon if there is one.
    if (overflow > 0) caption.setBounds(rect.left + 2 * margin_, top - overflow, rect.right - 2 * margin_, bottom);
    if (style == kStylePopup) caption.align |= kAlignBottom;
}

void IconGridButton::onExternalTimer(uint32_t /*id*/, void* button) {
    static_cast<IconGridButton*>(button)->requestExternalImage();
}

void IconGridButton::requestExternalImage() {
    timer_.cancel();
    // The listener takes its own reference when the picture arrives.
    if (Image* picture = loadCachedImageScaled(baseName_, kExternalSide, kExternalSide, this, true)) {
        releaseCachedImage(picture);
    }
}

// Swaps the placeholder for the picture at most once: externalShown_ blocks later events, and the
// name test lets the swap happen only while the placeholder is the icon in place. The icon
// position is not worked out again here, so it stays as it was until the next layout.
void IconGridButton::onImageCacheEvent(int code) {
    lastImageEvent_ = code;
    if (code != ImageCache::kAvailable || icon_ == nullptr || externalShown_ || placeholderIcon.empty() ||
        std::string_view(icon_->name.c_str()).find(placeholderIcon) == std::string_view::npos) {
        return;
    }
    dropIcon();
    icon_ = loadCachedImage(baseName_, true);
    externalShown_ = true;
    invalidate();
}

void IconGridButton::fillRounded(RasterCanvas& canvas, uint32_t fill, uint32_t outline) {
    const Rect& b = bounds_;
    canvas.setFillColor(fill);
    canvas.setStrokeColor(outline);
    const int r = kCornerRadius;
    canvas.drawRoundRect(b.left + kInset, b.top + kInset, b.right - kInset, b.bottom - kInset, r, r, r, r, true);
}

// Draws two halves that meet at mid, each rounded only at its outer corners so that the joint
// stays straight; rows 0 to 99 give mid 50. The radius is the margin from layout. The canvas is
// handed pointers to this cell's own gradients, so the pointer and fill mode are reset before
// returning.
void IconGridButton::fillHalves(RasterCanvas& canvas, bool pressed) {
    const Rect& b = bounds_;
    const UIScheme& s = UIScheme::current();
    const int mid = b.top + (b.bottom - b.top + 1) * 50 / 100;
    const int cx = (b.left + b.right) / 2;
    const int r = margin_;
    if (pressed) {
        canvas.setFillColor(s.ButtonSelectedBackGroundColor);
        canvas.drawRoundRect(b.left + 5, b.top + 5, b.right - 5, mid, r, r, 0, 0, false);
        canvas.drawRoundRect(b.left + 5, mid, b.right - 5, b.bottom - 5, 0, 0, r, r, false);
        return;
    }
    topGradient_.set(cx, b.top, s.ButtonTopMiddleFromColor, cx, mid, s.ButtonTopMiddleToColor, true);
    bottomGradient_.set(cx, mid, s.ButtonMiddleBottomFromColor, cx, b.bottom + 1, s.ButtonMiddleBottomToColor, true);
    canvas.fillMode = RasterCanvas::kFillGradient;
    canvas.gradient = &topGradient_;
    canvas.drawRoundRect(b.left + 5, b.top + 5, b.right - 5, mid, r, r, 0, 0, false);
    canvas.gradient = &bottomGradient_;
    canvas.drawRoundRect(b.left + 5, mid, b.right - 5, b.bottom - 5, 0, 0, r, r, false);
    canvas.gradient = nullptr;
    canvas.fillMode = RasterCanvas::kSolid;
}

// Every cell draws its right and bottom edges, and only the first row and column add the top and
// left ones, so neighbours do not draw a shared line twice.
void IconGridButton::drawGridLines(RasterCanvas& canvas) {
    const Rect& b = bounds_;
    canvas.fillMode = RasterCanvas::kNone;
    canvas.setStrokeColor(UIScheme::current().PopupMenuButtonBorderColor);
    canvas.drawLine(b.right, b.top, b.right, b.bottom, false);
    canvas.drawLine(b.left, b.bottom, b.right, b.bottom, false);
    if (firstRow) canvas.drawLine(b.left, b.top, b.right, b.top, false);
    if (firstColumn) canvas.drawLine(b.left, b.top, b.left, b.bottom, false);
    canvas.fillMode = RasterCanvas::kSolid;
}

void IconGridButton::paintBackground(RasterCanvas& canvas) {
    const UIScheme& s = UIScheme::current();
    const Rect& b = bounds_;
    canvas.penWidth = 1;
    canvas.setAntialias(true);
    // The halves are inset by five pixels, so this flat fill covers the rim and corners they leave
    // free.
    if (style == kStyleGradient) {
        canvas.setFillColor(s.ButtonBackgroundcolor);
        canvas.fillRect(b.left, b.top, b.right, b.bottom);
    }
    const bool pressed = hasFlag(kFlagPressed);
    const bool focused = hasFlag(kFlagActive) && !pressed;
    if (style == kStylePopup) {
        canvas.setFillColor(pressed || focused ? s.PopupMenuButtonPressedBackgroundColor
                                               : s.PopupMenuButtonBackgroundColor);
        canvas.fillRect(b.left, b.top, b.right, b.bottom);
        drawGridLines(canvas);
        return;
    }
    if (pressed) {
        if (style == kStyleGradient) {
            fillHalves(canvas, true);
        } else {
            fillRounded(canvas, s.ButtonSelectedBackGroundColor, s.ButtonPressedBorderColor);
        }
        return;
    }
    // The gradient style shows the focus only while the soft keyboard is disabled; otherwise a
    // focused cell looks like an idle one. The plain style shows it in both cases.
    if (focused && (style == kStylePlain || toolkitEnvironment().softKeyboardDisabled())) {
        fillRounded(canvas, s.ButtonSelectedBackGroundColor, s.MenuButtonSeparatorColor);
    } else if (style == kStyleGradient) {
        fillHalves(canvas, false);
    } else {
        fillRounded(canvas, s.ButtonBackgroundcolor, s.MenuButtonSeparatorColor);
    }
}

void IconGridButton::paint(RasterCanvas& canvas) {
    const UIScheme& s = UIScheme::current();
    const bool enabled = hasFlag(kFlagEnabled);
    uint32_t halo = s.ButtonTextGlowColor;
    if (style == kStylePopup) {
        // The halo takes the cell's own colour: the pane's dark one would
        // smear the dark caption on the light cell.
        halo = hasFlag(kFlagPressed) || hasFlag(kFlagActive) ? s.PopupMenuButtonPressedBackgroundColor
                                                             : s.PopupMenuButtonBackgroundColor;
    } else if (style == kStylePlain && hasFlag(kFlagActive)) {
        halo = s.ButtonSelectedBackGroundColor;
    }
    canvas.haloPacked = packColor(halo);
    if (icon_ != nullptr && icon_->width > 0 && icon_->height > 0) {
        // The cached picture is shared: grey it for this one draw only.
        const uint8_t grey = icon_->grey;
        icon_->grey = enabled ? grey : 1;
        canvas.drawImage(*icon_, int16_t(iconPosition_.x), int16_t(iconPosition_.y));
        icon_->grey = grey;
    }
    // A disabled popup cell keeps its normal caption colour, so only its icon turns grey.
    if (style == kStylePopup) {
        caption.colour = s.PopupMenuButtonTextColor;
    } else {
        caption.colour = enabled ? s.ButtonTextColor : s.ButtonDisabledTextColor;
    }
    // The halo is meant for the caption alone, so it is switched on after the icon is drawn and
    // off again for whatever is painted next.
    canvas.halo = 1;
    caption.paint(canvas);
    canvas.halo = 0;
}

}  // namespace korvel

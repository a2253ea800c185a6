/*
 * Shows one borrowed item as a list row. bindItem takes the height, icon size and font, loadImages
 * fetches up to three images, and setBounds places number, images and texts around the sizes those
 * images turned out to have; paint and hitTest reuse the stored rectangles. A picture that arrives
 * after setBounds therefore needs another setBounds before icon and text fit. For an item with its
 * own picture file, the row also marks the item for loading again when the cache has dropped the
 * picture.
 */
#include "ui/lists/GenericRowRenderer.h"

#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "ui/lists/ListItem.h"
#include "ui/theme/UIScheme.h"

namespace korvel {

GenericRowRenderer::GenericRowRenderer(RowItem* item) : item_(item) {
    setFlag(kFlagOpaque, true);
    backgroundColour = UIScheme::current().ListRowBackgroundOddColor;
    addChild(&titleLabel_);
    addChild(&extraLabel_);
}

// The labels go while still attached, so that they leave the dialog's tick
// list through the row.
GenericRowRenderer::~GenericRowRenderer() = default;

// Has to run before setBounds, which works out its sizes from rowHeight, iconSize_ and font_. The
// standard height is taken as it is; the width plays no part in it.
int GenericRowRenderer::bindItem(RasterCanvas& canvas, int /*width*/, int standardHeight) {
    rowHeight = standardHeight;
    iconSize_ = canvas.iconStep;
    font_ = rowFont(canvas);
    titleLabel_.font = font_;
    extraLabel_.font = font_;
    return rowHeight;
}

void GenericRowRenderer::loadImages() {
    ownIconLoaded_ = false;
    if (item_->tag == 3 && !item_->imagePath.empty()) {
        ownIconLoaded_ = icon_.loadNamed(item_->imagePath);
        // The cache let the picture go meanwhile: ask the container to load
        // it again rather than losing it for good.
        if (!ownIconLoaded_ && imageRetries < kMaxImageRetries) {
            // The count keeps a picture that can never be loaded from being requested without end;
            // once it reaches kMaxImageRetries, the row stays without its icon.
            ++imageRetries;
            imagesLoaded = 0;
            item_->imageState = ImageState::ToLoad;
        }
    } else {
        loadRowIcon(icon_, item_->iconName, item_->iconFolder, item_->iconArchive, iconSize_);
    }
    loadRowIcon(secondaryIcon_, item_->secondaryIconName, item_->secondaryIconFolder, item_->secondaryIconArchive,
                iconSize_);
    loadRowIcon(overlayIcon_, item_->overlayIconName, item_->overlayIconFolder, item_->overlayIconArchive, iconSize_);
}

void GenericRowRenderer::releaseImages() {
    // When the cache dropped the item's own picture with this release, the
    // item asks the container to load it again; its tag stays, so the row
    // shows the picture once it is back.
    if (icon_.release() && ownIconLoaded_) item_->imageState = ImageState::ToLoad;
    // Cleared so that a second release without a load in between cannot mark the item again.
    ownIconLoaded_ = false;
    secondaryIcon_.release();
    overlayIcon_.release();
}

// 0 means the row is not selected, 11 the secondary image and 1 any other point. Points outside
// the row also give 1, so the caller has to pick the row first.
int GenericRowRenderer::hitTest(int /*kind*/, const PointerEvent& event) {
    if (!hasFlag(kFlagSelected)) return 0;
    return secondaryIcon_ && secondaryIconRect_.contains({event.x, event.y}) ? 11 : 1;
}

void GenericRowRenderer::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);  // takes the right-to-left mode
    const bool rtl = hasFlag(kFlagRightToLeft);
    const int h = bottom - top + 1;
    // The insets keep the content clear of the list's scroll bar.
    const int L = leftPadding + leftInset + kMargin;
    const int R = rightPadding + rightInset + kMargin;

    // Number before the icon.
    int iconStart = left + L;
    // Without a loaded icon the number is left out too.
    numberShown_ = icon_ && item_->showNumber == 1;
    if (numberShown_) {
        const std::string number = std::to_string(item_->number);
        const int size = std::max(rowHeight * 50 / 100, 1);
        int w = 0;
        if (font_ != nullptr && font_->setPixelSize(size)) w = font_->textWidth(number.c_str(), false, false);
        const int y = top + h / 2 - size / 2;
        numberLabel_.font = font_;
        numberLabel_.fontSize = size;
        numberLabel_.setBounds(left + L, y, left + L + w, y + size);
        numberLabel_.setText(number.c_str());
        iconStart = left + L + w;
    }

    iconRect_ = {};
    secondaryIconRect_ = {};
    // Centres an image in the row's height, with inclusive edges: top 100, h 60 and image height
    // 32 give y = 100 + 30 - 16 = 114 and a bottom of 145.
    auto centred = [&](int x, const RowImage& image) {
        const int y = top + h / 2 - image.height() / 2;
        return Rect{x, y, x + image.width() - 1, y + image.height() - 1};
    };
    if (!rtl) {
        if (icon_) iconRect_ = centred(iconStart, icon_);
        if (secondaryIcon_) secondaryIconRect_ = centred(right - R - secondaryIcon_.width() + 1, secondaryIcon_);
    } else {
        if (icon_) iconRect_ = centred(right - R - icon_.width() + 1, icon_);
        if (secondaryIcon_) secondaryIconRect_ = centred(left + L, secondaryIcon_);
    }
    overlayPos_ = item_->showOverlay == 1 ? UIPoint{left + 2, top + 2} : UIPoint{};

    const Rect& leftImage = rtl ? secondaryIconRect_ : iconRect_;
    const Rect& rightImage = rtl ? iconRect_ : secondaryIconRect_;
    // Edges are inclusive: an icon ending at column 44 puts the text at 50, which leaves five
    // columns free.
    const int textLeft = leftImage.isEmpty() ? left + L + 4 : leftImage.right + 1 + 5;
    const int textRight = rightImage.isEmpty() ? right - R - 4 : rightImage.left - 5;

    if (!item_->extraText.empty()) {
        const int split = top + (bottom - top) * 65 / 100;
        titleLabel_.fontSize = iconSize_ * 45 / 100;
        titleLabel_.setBounds(textLeft, top + 2, textRight, split - 2);
        extraLabel_.fontSize = iconSize_ * 35 / 100;
        extraLabel_.setBounds(textLeft, split, textRight, bottom);
        extraLabel_.setText(item_->extraText.c_str());
        extraLabel_.setFlag(kFlagVisible, true);
    } else {
        titleLabel_.fontSize = iconSize_ * 50 / 100;
        titleLabel_.setBounds(textLeft, top, textRight, bottom);
        extraLabel_.setFlag(kFlagVisible, false);
        extraLabel_.setBounds(Rect{});
    }
    titleLabel_.setText(item_->text.c_str());
}

void GenericRowRenderer::paint(RasterCanvas& canvas) {
    UIRow::paint(canvas);
    const UIScheme& scheme = UIScheme::current();
    // Colours are set at each paint, so a changed enabled switch shows at the next repaint without
    // a new layout.
    const bool enabled = item_->enabled == 1;
    const uint32_t colour = enabled ? scheme.ListRowTextColor : scheme.ListRowGrayedTextColor;
    canvas.setAntialias(true);
    if (item_->showNumber == 1 && numberShown_) {
        numberLabel_.colour = colour;
        numberLabel_.fontSize = canvas.pointsToPixels(6);
        numberLabel_.paint(canvas);
    }
    drawRowImage(canvas, icon_, iconRect_.left, iconRect_.top, !enabled);
    drawRowImage(canvas, secondaryIcon_, secondaryIconRect_.left, secondaryIconRect_.top, !enabled);
    titleLabel_.colour = colour;
    titleLabel_.paint(canvas);
    if (extraLabel_.isVisible()) {
        extraLabel_.colour = colour;
        extraLabel_.paint(canvas);
    }
    // Drawn last so that it lies over the icon.
    if (item_->showOverlay == 1 && overlayIcon_) {
        drawRowImage(canvas, overlayIcon_, overlayPos_.x, overlayPos_.y, !enabled);
    }
}

UIRow* RowItem::createRow() {
    return new GenericRowRenderer(this);
}

}  // namespace korvel

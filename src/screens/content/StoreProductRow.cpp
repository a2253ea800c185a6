/*
 * Lays out a product's picture, title and subtitle above a description that spans the full width.
 * bindItem() measures the three text panes and stores margins, columns and widths; setBounds()
 * then stacks the panes from those values, so it needs a bindItem() first. The picture is placed
 * last, because its position follows from the title and subtitle bounds.
 */
#include "screens/content/StoreProductRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cmath>

namespace korvel {
namespace {

// A bottom edge far beyond real text, so that height does not limit the measurement.
constexpr int kMeasureBottom = 0x3FFFFFFF;

// Gives the pane its font, text and final width before relayout(), so that contentHeight() can be
// read afterwards. The bounds set here serve measuring only; setBounds() replaces them.
void setUpPane(MarkupTextPane& pane, RasterCanvas& canvas, Font* font, int size, const std::optional<std::string>& text,
               int left, int width) {
    pane.attachCanvas(&canvas, font, size);
    pane.colour = UIScheme::current().PoiDetailRowTextColor;
    pane.align |= kAlignMiddle;
    pane.setText(text ? text->c_str() : nullptr);
    pane.setBounds(left, 0, left + width - 1, kMeasureBottom);
    pane.relayout();
}

}  // namespace

StoreProductRow::StoreProductRow(StoreProductItem* item) : item_(item) {
    addChild(&titlePane_);
    addChild(&subtitlePane_);
    addChild(&descriptionPane_);
}

StoreProductRow::~StoreProductRow() {
    picture_.releaseImage();
    // The panes are members added by address, so they are detached while they still exist.
    removeAllChildren();
}

// No pane is lower than the icon. Title and subtitle together are thus at least two icons high,
// which keeps the picture beside them from reaching down into the description.
int StoreProductRow::paneHeight(const MarkupTextPane& pane) const {
    return std::max(pane.contentHeight(), iconSize_);
}

// With 8 pixels per mm, an icon step of 48, a width of 480 and no insets, the margin is 10, the
// text column starts at 78 and is 392 wide, and the description starts at 10 and is 460 wide.
int StoreProductRow::bindItem(RasterCanvas& canvas, int width, int standardHeight) {
    margin_ = int(std::lround(canvas.pixelsPerMm * 1.25f));
    const int s = canvas.iconStep;
    rowHeight = 2 * margin_;
    iconSize_ = s;
    leftColumn_ = leftInset + margin_;
    textColumn_ = leftColumn_ + 2 * margin_ + s;
    textWidth_ = width - margin_ - rightInset - textColumn_;
    fullWidth_ = width - margin_ - rightInset - leftColumn_;
    const int titleSize = canvas.pointsToPixels(8);
    const int textSize = canvas.pointsToPixels(6);
    setUpPane(titlePane_, canvas, boldFace(&canvas, titleSize), titleSize, item_->title, textColumn_, textWidth_);
    setUpPane(subtitlePane_, canvas, regularFace(&canvas, textSize), textSize, item_->subtitle, textColumn_,
              textWidth_);
    setUpPane(descriptionPane_, canvas, regularFace(&canvas, textSize), textSize, item_->description, leftColumn_,
              fullWidth_);
    // Pane heights of 30, 20 and 90 with an icon of 48 count as 48, 48 and 90, giving 206 with the
    // two margins of 10.
    for (const MarkupTextPane* pane : {&titlePane_, &subtitlePane_, &descriptionPane_}) rowHeight += paneHeight(*pane);
    item_->iconSize = uint8_t(s);
    return std::max(rowHeight, standardHeight);
}

void StoreProductRow::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    int y = top + margin_;
    // Each call moves y down by the pane's height, so the order of the three calls is the order on
    // screen.
    auto stack = [&](MarkupTextPane& pane, int start, int width) {
        const int h = paneHeight(pane);
        pane.setBounds(left + start, y, left + start + width - 1, y + h - 1);
        y += h;
    };
    stack(titlePane_, textColumn_, textWidth_);
    stack(subtitlePane_, textColumn_, textWidth_);
    stack(descriptionPane_, leftColumn_, fullWidth_);
    const int s = iconSize_;
    const int x = left + margin_ / 2 + (textColumn_ - leftColumn_ + 1) / 2 - s / 2;
    const int textTop = titlePane_.bounds().top;
    // Centres the picture on title and subtitle together, then lifts it by half a margin. With a
    // margin of 10, an icon of 48, a row top of 0 and both panes 48 high, py is 10 + 48 - 5 - 24 =
    // 29.
    const int py = textTop + (subtitlePane_.bounds().bottom - textTop + 1) / 2 - margin_ / 2 - s / 2;
    picture_.setBounds(x, py, x + s, py + s);
}

void StoreProductRow::loadImages() {
    picture_.setImagePath(item_->imagePath.c_str());
    // A picture that is not there yet clears imagesLoaded, so the row does not count as loaded.
    // The limit keeps a picture that never arrives from being retried without end.
    if (!picture_.hasImage() && imageRetries < kMaxImageRetries) {
        ++imageRetries;
        imagesLoaded = 0;
    }
}

// The count of tries stays with the row (see StoreRowBase::releaseImages).
void StoreProductRow::releaseImages() {
    picture_.releaseImage();
}

void StoreProductRow::paintBackground(RasterCanvas& canvas) {
    UIRow::paintBackground(canvas);
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(UIScheme::current().PoiDetailRowBackgroundColor);
    // Covers the whole row, so it has to come after the base background or it would be painted
    // over.
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
}

// A product description is read, not chosen: no selection fill.
void StoreProductRow::paint(RasterCanvas& canvas) {
    canvas.setAntialias(true);
    picture_.paint(canvas);
    titlePane_.paint(canvas);
    subtitlePane_.paint(canvas);
    descriptionPane_.paint(canvas);
}

UIRow* StoreProductItem::createRow() {
    return new StoreProductRow(this);
}

}  // namespace korvel

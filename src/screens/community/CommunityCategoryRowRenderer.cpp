/*
 * Lays out and draws one category row: an icon column at the left and three lines of text beside
 * it. bindItem takes the icon size and the font from the canvas, and setBounds derives the
 * rectangles from them, so a row has to be bound before it is given bounds. The texts are set
 * during layout, while the rating and the vote flags are read from the item at paint time. The
 * item is only pointed to, and it must outlive the row because releaseImages may still write its
 * tag.
 */
#include "screens/community/CommunityCategoryRowRenderer.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "graphics/canvas/RasterCanvas.h"
#include "screens/community/CommunityRowItem.h"
#include "ui/rows/RowGeometry.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korvel {

namespace {
constexpr int kLanguageTable = 6;
// 16 pixels of star and a gap of 2: star i starts at (i - 1) * 18, and five stars take 90 pixels.
constexpr int kStarStep = CommunityCategoryRowRenderer::kStarSize + 2;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlack = 0xFF000000;
}  // namespace

UIRow* CommunityRowItem::createRow() {
    return new CommunityCategoryRowRenderer(this);
}

CommunityCategoryRowRenderer::CommunityCategoryRowRenderer(CommunityRowItem* item) : item_(item) {
    setFlag(kFlagOpaque, true);
    votesText_.align = kAlignRight | kAlignMiddle;
    votesText_.fixedAlign = true;
    // A virtual call in a constructor reaches this class's version only, so an override in a
    // derived class does not run here.
    refreshCounters();
    addChild(&titleLabel_);
}

CommunityCategoryRowRenderer::~CommunityCategoryRowRenderer() {
    releaseImages();
    // The scrolling labels leave the dialog's tick list while they can still
    // reach it: detached, they would stay in it after the row is gone.
    for (TextLabel* label : {&titleLabel_, &sizeLabel_, &downloadsLabel_, &descriptionLabel_}) {
        unregisterEvent(label);
    }
    removeAllChildren();
}

// Division drops the remainder: 1536 bytes give "1KB" and 1572864 bytes give "1MB". The empty text
// for 0 leaves the line under the icon blank.
std::string CommunityCategoryRowRenderer::sizeText(uint32_t bytes) {
    constexpr uint32_t kMebi = 1048576;
    if (bytes >= kMebi) return std::to_string(bytes / kMebi) + "MB";
    if (bytes > 512) return std::to_string(bytes / 1024) + "KB";
    if (bytes > 0) return std::to_string(bytes) + "B";
    return {};
}

// Stars up to the whole part are full, and the next one is half from a remainder of 0.5. A rating
// of 3.5 gives three full stars, a half one and an empty one; 3.4 leaves the fourth empty.
CommunityCategoryRowRenderer::Star CommunityCategoryRowRenderer::starFor(float rating, int i) {
    const float whole = std::floor(rating);
    const int k = int(whole);
    if (i <= k) return Star::On;
    if (i == k + 1 && rating - whole >= 0.5f) return Star::Half;
    return Star::Off;
}

void CommunityCategoryRowRenderer::refreshCounters() {
    const std::string size = sizeText(item_->size);
    // Comparing first leaves a label alone when its text has not changed, which matters because
    // setBounds calls this at every layout.
    if (sizeLabel_.text() != size) sizeLabel_.setText(size.c_str());
    // The language text is a format from outside: only the count goes in.
    const char* format = getString(kDownloadsText, kLanguageTable);
    // Without a translation the bare number is shown instead of the placeholder text.
    if (std::strcmp(format, LanguageTable::kMissingText) == 0) format = "%d";
    const std::string downloads = safeFormat(format, {item_->downloads});
    if (downloadsLabel_.text() != downloads) downloadsLabel_.setText(downloads.c_str());
}

// The height follows from the icon size alone: a step of 32 gives (32 + 2) * 2 = 68 pixels. The
// width and the minimum height passed in are ignored.
int CommunityCategoryRowRenderer::bindItem(RasterCanvas& canvas, int /*width*/, int /*minimumHeight*/) {
    iconSize_ = canvas.iconStep;
    font_ = rowFont(canvas);
    votesText_.attachCanvas(&canvas, font_, iconSize_ * 50 / 100);
    rowHeight = (iconSize_ + 2) * 2;
    return rowHeight;
}

void CommunityCategoryRowRenderer::loadImages() {
    // The flag becomes true only if the tag matches, a path is set and the picture really loads.
    // In each other case the named icon below takes its place.
    ownImage_ = item_->tag == kOwnImageTag && !item_->imagePath.empty() && icon_.loadNamed(item_->imagePath);
    if (!ownImage_ && !item_->iconName.empty()) {
        icon_.loadNamed(sizedIconName(item_->iconFolder, iconSize_, item_->iconName));
    }
    starOn_.loadNamed(sizedIconName({}, kStarSize, "rate_star_on"));
    starOff_.loadNamed(sizedIconName({}, kStarSize, "rate_star_off"));
    starHalf_.loadNamed(sizedIconName({}, kStarSize, "rate_star_half"));
}

void CommunityCategoryRowRenderer::releaseImages() {
    // The result is kept because the tag may change only when the picture was really deleted;
    // ownImage_ is still needed for that test and is cleared after it.
    const bool deleted = icon_.release();
    // The category's own picture left the cache: it must be loaded again.
    if (ownImage_ && deleted) item_->setTag(1);
    ownImage_ = false;
    starOn_.release();
    starOff_.release();
    starHalf_.release();
}

void CommunityCategoryRowRenderer::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Sets the right-to-left flag of the current language, which the layout below reads.
    UIElement::setBounds(left, top, right, bottom);
    const int s = iconSize_;
    const int d = bottom - top;
    // Each line gets about a third of the height: 68 pixels give (68 - 5) * 33 / 100 = 20, which
    // leaves 8 spare.
    const int line = (d - 5) * 33 / 100;
    const int spare = std::max(0, d - 3 * line);
    const uint32_t colour = UIScheme::current().ListRowTextColor;

    // The box is a third larger than the icon and is moved up by half a line to leave room for the
    // size text. With s = 32 and d = 68 it is 42 pixels high and starts 34 - 21 - 10 = 3 below the
    // top.
    const int box = s + s / 3;
    const int y0 = top + std::max(0, d / 2 - box / 2 - line / 2);
    iconBox_ = {left + 5, y0, left + 5 + box, y0 + box};
    // The size and downloads labels are laid out below with their own current text, so the texts
    // must be up to date first.
    refreshCounters();
    showRowText(sizeLabel_, sizeLabel_.text(), font_, s * 35 / 100, colour,
                {iconBox_.left, iconBox_.bottom + 1, iconBox_.right, iconBox_.bottom + line});

    const int columnLeft = iconBox_.right + leftInset + 5;
    const int columnRight = right - rightInset - 5;
    showRowText(titleLabel_, item_->title, font_, s * 45 / 100, colour,
                {columnLeft, top + spare / 2 + 2, columnRight, top + line});

    const int line2Top = top + line + 2;
    const int line2Bottom = top + 2 * line + 2;
    stars_ = {columnLeft, line2Top, columnLeft + kStarCount * kStarStep - rightInset, line2Bottom};
    // The count ends one line height and 9 pixels before the inset, which keeps the room that
    // voteMark_ takes right after it.
    const Rect votes{stars_.right + 2, line2Top, right - rightInset - 5 - line - 4, line2Bottom};
    votesText_.colour = colour;
    votesText_.setText(std::to_string(item_->votes).c_str());
    votesText_.setBounds(votes);
    voteMark_ = {votes.right + 5, votes.top + 1, votes.right + 5 + line + 1, votes.top + 1 + line - 2};

    const int line3Top = top + 2 * line + 4;
    const int line3Bottom = top + 3 * line + 4;
    // The third line is shared equally by the download count and the description.
    const int half = (columnRight - columnLeft) / 2;
    const Rect downloads{iconBox_.right + 5, line3Top, iconBox_.right + 5 + half, line3Bottom};
    showRowText(downloadsLabel_, downloadsLabel_.text(), font_, s * 35 / 100, colour, downloads);
    showRowText(descriptionLabel_, item_->description, font_, s * 35 / 100, colour,
                {downloads.right + 2, line3Top, downloads.right + 2 + half, line3Bottom});
}

int CommunityCategoryRowRenderer::hitTest(int /*kind*/, const PointerEvent& event) {
    return iconBox_.contains({event.x, event.y}) ? 0 : 1;
}

// A vote already given colours an upward triangle, voteMarkDown alone gives a coloured one
// pointing down, and with neither it is black and points up.
void CommunityCategoryRowRenderer::paintVoteMark(RasterCanvas& canvas) const {
    uint32_t colour = kBlack;
    bool down = false;
    if (item_->voted != 0) {
        colour = item_->votePositive != 0 ? kGreen : kRed;
    } else if (item_->voteMarkDown != 0) {
        colour = item_->votePositive != 0 ? kGreen : kRed;
        down = true;
    }
    const Rect& b = voteMark_;
    const int mid = (b.left + b.right) / 2;
    // Pixel rows grow downwards, so the upward triangle has its apex at the top edge of the box.
    const int apex = down ? b.bottom : b.top;
    const int base = down ? b.top : b.bottom;
    const PixelPoint triangle[3] = {{mid, apex}, {b.right, base}, {b.left, base}};
    // Filled only: the mark has no outline.
    const int32_t strokeMode = canvas.strokeMode;
    canvas.strokeMode = RasterCanvas::kNone;
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(colour);
    canvas.drawPolygon(triangle, 3);
    // The canvas is shared with whatever is painted next, so the stroke mode found on entry is put
    // back.
    canvas.strokeMode = strokeMode;
}

void CommunityCategoryRowRenderer::paintStars(RasterCanvas& canvas) const {
    // The full and the empty picture are both required; a missing half star is replaced by the
    // empty one below.
    if (!starOn_ || !starOff_) return;
    const int y = (stars_.top + stars_.bottom) / 2 - kStarSize / 2;
    for (int i = 1; i <= kStarCount; ++i) {
        const Star look = starFor(item_->rating, i);
        const RowImage& image = look == Star::On ? starOn_ : look == Star::Half && starHalf_ ? starHalf_ : starOff_;
        drawRowImage(canvas, image, stars_.left + (i - 1) * kStarStep, y, false);
    }
}

void CommunityCategoryRowRenderer::paint(RasterCanvas& canvas) {
    // The base class paints first, so the row's content lies on top of what it draws.
    UIRow::paint(canvas);
    const int cx = (iconBox_.left + iconBox_.right) / 2;
    const int cy = (iconBox_.top + iconBox_.bottom) / 2;
    // The picture is centred by its real size, which may differ from the box.
    drawRowImage(canvas, icon_, cx - icon_.width() / 2, cy - icon_.height() / 2, false);
    paintVoteMark(canvas);
    for (UIElement* text : std::initializer_list<UIElement*>{&titleLabel_, &votesText_, &downloadsLabel_,
                                                             &descriptionLabel_, &sizeLabel_}) {
        text->paint(canvas);
    }
    paintStars(canvas);
}

}  // namespace korvel

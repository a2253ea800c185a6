/*
 * Measures, places and paints a row whose height depends on its texts. bindItem fills the panes
 * and adds up the row height against an open-ended bottom; setBounds then gives the same panes
 * their final places, and paint draws them there. loadImages needs the icon size that bindItem
 * stores. The heights and gaps are written out separately in bindItem and setBounds, so a change
 * to one must be matched in the other.
 */
#include "screens/maps/UIMapListRow.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "screens/maps/MapFlag.h"
#include "ui/PointerEvent.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cstring>

namespace korvel {
namespace {

constexpr int kMeasureBottom = 0x3FFFFFFF;
constexpr const char* kMissingText = "?????";

void place(MarkupTextPane& pane, int left, int top, int right, int bottom) {
    pane.setBounds(left, top, right, bottom);
    pane.relayout();
}

}  // namespace

// Characters are taken only once four hyphens have gone by, and later hyphens are dropped too:
// "a-b-c-d-e-f" gives "ef", while "a-b-c-d" gives an empty tag.
std::string releaseTag(const std::string& packageName) {
    std::string tag;
    int hyphens = 0;
    for (char c : packageName) {
        if (c == '-') {
            ++hyphens;
        } else if (hyphens >= 4) {
            tag += c;
        }
    }
    return tag;
}

UIMapListRow::UIMapListRow(MapListItem* item) : item_(item) {
    const UIScheme& scheme = UIScheme::current();
    countryTextColour_ = scheme.MapListRowTextColor;
    textColour_ = scheme.MapListRowTextColor;
    headerTextColour_ = scheme.MapListRowHeaderTextColor;
    headerBackgroundColour_ = scheme.MapListRowHeaderBgColor;
    addChild(&titlePane_);
    addChild(&buildPane_);
    addChild(&descriptionPane_);
    for (MarkupTextPane& pane : countryPanes_) addChild(&pane);
}

UIMapListRow::~UIMapListRow() {
    releaseImages();
    removeAllChildren();
}

// Codes {49, 43, 0, 7} give 2; a list without a 0 counts whole, cut to five so that the fixed
// arrays are not overrun. Without a map the result is 0.
int UIMapListRow::countryCount() const {
    if (item_->map == nullptr) return 0;
    // The list ends at its first 0 (a base map lists only that).
    const std::vector<uint16_t>& codes = item_->map->countries();
    const size_t listed = size_t(std::find(codes.begin(), codes.end(), 0) - codes.begin());
    return int(std::min<size_t>(listed, kMaxCountries));
}

bool UIMapListRow::showsCheck() const {
    const uint32_t flags = item_->map->registryFlags;
    return (flags & MapFlags::Chosen) != 0 && !releaseMismatch(flags);
}

int UIMapListRow::bindItem(RasterCanvas& canvas, int width, int /*standardHeight*/) {
    const int s = canvas.iconStep;
    const int L = leftInset + 4;
    const int W = width - rightInset - 4;
    const bool mirrored = toolkitEnvironment().rightToLeft();
    rowFont_ = rowFont(canvas);
    fontSize_ = rowFont_ != nullptr ? rowFont_->pixelSize() : 0;
    // Three quarters of the title size, rounded down: 18 gives 13.
    smallFontSize_ = fontSize_ * 75 / 100;
    iconSize_ = uint8_t(s);
    rowHeight = 0;

    auto setUp = [&](MarkupTextPane& pane, uint32_t colour, int size, bool middle) {
        pane.attachCanvas(&canvas, rowFont_, size);
        pane.colour = colour;
        pane.align = middle ? (pane.align | kAlignMiddle) : (pane.align & ~uint32_t(kAlignMiddle));
    };
    setUp(titlePane_, headerTextColour_, fontSize_, false);
    setUp(buildPane_, textColour_, smallFontSize_, true);
    setUp(descriptionPane_, textColour_, smallFontSize_, true);
    for (MarkupTextPane& pane : countryPanes_) setUp(pane, countryTextColour_, fontSize_, true);

    const std::string header = item_->displayName + " v" + item_->versionText + " - " + releaseTag(item_->packageName);
    titlePane_.setText(header.c_str());
    // The title gives up an icon and four pixels to the check mark, on the left when mirrored.
    // setBounds must leave the same width, or the text could wrap differently from what was
    // measured here.
    place(titlePane_, mirrored ? L + s + 4 : L, 0, mirrored ? W : W - s - 4, kMeasureBottom);
    rowHeight += std::max(titlePane_.contentHeight(), s) + 4;

    buildPane_.setText(item_->buildDateText.c_str());
    place(buildPane_, L, 0, W, kMeasureBottom);
    rowHeight += buildPane_.contentHeight() + 2;

    descriptionPane_.setText(item_->description ? item_->description->c_str() : nullptr);
    place(descriptionPane_, L, 0, W, kMeasureBottom);
    rowHeight += descriptionPane_.contentHeight() + 4;

    const int countries = countryCount();
    for (int i = 0; i < kMaxCountries; ++i) {
        MarkupTextPane& pane = countryPanes_[i];
        // All five panes are visited, so that those beyond the count are hidden even if an earlier
        // binding left them visible.
        pane.setFlag(kFlagVisible, i < countries);
        if (i >= countries) continue;
        const char* name = getString(item_->map->countries()[size_t(i)], 1);
        // A country without a text keeps its line with an empty name, so its flag still has a
        // place.
        pane.setText(std::strcmp(name, kMissingText) == 0 ? "" : name);
        place(pane, L + s + 2, 0, W, kMeasureBottom);
        // Room for the flag is reserved whether or not it is loaded; setBounds counts the flag's
        // height only when the image is there.
        rowHeight += std::max(pane.contentHeight(), s) + 4;
    }
    rowHeight += 2;
    return rowHeight;
}

void UIMapListRow::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    const bool mirrored = hasFlag(kFlagRightToLeft);
    const int s = iconSize_;
    const int L = left + leftInset + 4;
    // In a row from 0 to width - 1 this equals W in bindItem: with width 240 and no right inset,
    // both are 236.
    const int X = right - rightInset - 3;
    const int th = std::max(titlePane_.contentHeight(), s);

    place(titlePane_, mirrored ? L + s + 4 : L, top + 2, mirrored ? X : X - s - 4, top + th);
    const Rect& header = titlePane_.bounds();
    checkPosition_ = {mirrored ? L : right - s - rightInset - 2,
                      header.top + (header.bottom - header.top + 1) / 2 - s / 2};

    // With top 100 and a header 32 high, the title spans 102 to 132, the band behind it ends at
    // 134 and the build line starts at 136.
    int y = top + th + 4;
    for (MarkupTextPane* pane : {&buildPane_, &descriptionPane_}) {
        const int h = pane->contentHeight();
        pane->setBounds(L, y, X, y + h + 2);
        y += h + 5;
    }
    const int countries = countryCount();
    for (int i = 0; i < countries; ++i) {
        MarkupTextPane& pane = countryPanes_[i];
        int h = pane.contentHeight();
        if (flagImages_[i]) h = std::max(h, s);
        place(pane, L + s + 2, y, X - s - 2, y + h);
        // When mirrored, the pane ends at X - s - 2, so the flag starts at X - s, in the column
        // kept free on the right.
        flagPositions_[i] = {mirrored ? pane.bounds().right + 2 : L, y};
        y += h + 4;
    }
}

int UIMapListRow::hitTest(int /*kind*/, const PointerEvent& /*event*/) {
    return hasFlag(kFlagSelected) ? 1 : 0;
}

void UIMapListRow::loadImages() {
    const int countries = countryCount();
    const bool hidden = (item_->map->registryFlags & MapFlags::Hidden) != 0;
    for (int i = 0; i < countries; ++i) {
        // A hidden map is not shown to the user as a country source.
        if (!hidden) loadMapFlag(flagImages_[i], item_->map, item_->map->countries()[size_t(i)], iconSize_);
    }
    // Counts country lines, not loaded images: a hidden map with three countries loads no flags
    // and still gives 3.
    flagCount_ = uint8_t(countries);
    // Loaded even if the mark is not due now, since paint asks showsCheck each time and the map's
    // flags may change in between.
    checkImage_.loadNamed(sizedIconName("", iconSize_, "checked"));
}

void UIMapListRow::releaseImages() {
    for (RowImage& flag : flagImages_) flag.release();
    checkImage_.release();
}

void UIMapListRow::paint(RasterCanvas& canvas) {
    UIRow::paint(canvas);
    canvas.setAntialias(true);
    // The header band runs across the whole screen, under any scroll bar.
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(headerBackgroundColour_);
    // The band has to come before the title, which it would otherwise cover.
    canvas.fillRect(0, bounds_.top, canvas.width() - 1, titlePane_.bounds().bottom + 2);
    titlePane_.paint(canvas);
    buildPane_.paint(canvas);
    descriptionPane_.paint(canvas);
    const int countries = countryCount();
    for (int i = 0; i < countries; ++i) {
        countryPanes_[i].paint(canvas);
        drawRowImage(canvas, flagImages_[i], flagPositions_[i].x, flagPositions_[i].y, false);
    }
    if (showsCheck()) drawRowImage(canvas, checkImage_, checkPosition_.x, checkPosition_.y, false);
}

UIRow* MapListItem::createRow() {
    return new UIMapListRow(this);
}

}  // namespace korvel

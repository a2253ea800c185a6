/*
 * Lays out and paints a place as a column of text lines with icons, an optional picture and the
 * map's notice box. bindItem() sets the texts and measures the height, setBounds() repeats the
 * same walk to give each part its position, and paint() uses the stored positions. Both walks
 * share lineHeight() and fitPicture()'s result, so any spacing added to one has to be added to the
 * other. loadImages() depends on the visibility and icon size that bindItem() leaves behind.
 */
#include "screens/poi/PoiDetailRowRenderer.h"

#include "core/io/File.h"
#include "favourites/FavouriteRecord.h"
#include "geometry/GeoAngle.h"
#include "graphics/canvas/RasterCanvas.h"
#include "mapdata/MapFile.h"
#include "screens/favourites/FavouritesHost.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"
#include "ui/elements/UiPaint.h"
#include "ui/text/UiFonts.h"
#include "ui/theme/UIScheme.h"

namespace korvel {
namespace {

// Tall enough for any paragraph while it is measured.
constexpr int kMeasureBottom = 0x3FFFFFFF;
constexpr int kDetailPoints = 10;
constexpr int kHeaderPoints = 6;
// Counted once in bindItem() and spent once in setBounds(), just before the address line.
constexpr int kSeparatorGap = 3;
// The small icons of the detail lines (none for the others).
constexpr const char* kLineIcons[PoiDetailRowRenderer::kLineCount] = {
    nullptr, nullptr, "car_compact_orange", "mobilephone1", "fax", "earth2", "mail", nullptr, nullptr};
// The map section that holds the provider's logo image.
constexpr uint32_t kLogoSection = 0x5009;
constexpr int kNoticeRadius = 6;
// The picture keeps this much room above and below it.
constexpr int kPictureGap = 4;

// The item stores colours without alpha, so it is added here: 0x336699 becomes 0xFF336699.
uint32_t opaque(uint32_t rgb) {
    return 0xFF000000u | (rgb & 0xFFFFFFu);
}

bool isHeader(int line) {
    return line == PoiDetailRowRenderer::kCategory || line == PoiDetailRowRenderer::kName;
}

// Relies on the address to e-mail lines being consecutive in the enum; loadImages() loops over the
// same range.
bool isDetail(int line) {
    return line >= PoiDetailRowRenderer::kAddress && line <= PoiDetailRowRenderer::kEmail;
}

}  // namespace

PoiDetailRowRenderer::PoiDetailRowRenderer(PoiDetailRowItem* item) : item_(item) {
    for (MarkupTextPane& pane : lines_) addChild(&pane);
}

PoiDetailRowRenderer::~PoiDetailRowRenderer() {
    releaseImages();
    // The panes are members and are destroyed before the base class, which must not be left
    // holding pointers to them.
    removeAllChildren();
}

// An empty text means that the line is not shown. A place without an address shows its coordinates
// there, so the line that starts navigation remains available.
std::array<std::string, PoiDetailRowRenderer::kLineCount> PoiDetailRowRenderer::lineTexts() const {
    std::array<std::string, kLineCount> texts;
    const FavouriteRecord* place = item_->place;
    if (place == nullptr) return texts;
    texts[kCategory] = item_->buildText();
    texts[kName] = place->name;
    texts[kAddress] = !place->address.empty()
                          ? place->address
                          : formatCoordinates(place->x, place->y, item_->favourites->coordinateFormat(), "(", ")");
    texts[kPhone] = place->phone;
    texts[kFax] = place->fax;
    texts[kWeb] = place->webpage;
    texts[kEmail] = place->email;
    texts[kDescription] = place->description;
    texts[kNotice] = item_->notice;
    return texts;
}

// Valid only after the pane has been laid out and headerIconSize_ set. The icon sets a minimum:
// with a header icon of 20 and text 15 high, the category line gets max(17, 22) = 22.
int PoiDetailRowRenderer::lineHeight(int line) const {
    const int text = lines_[size_t(line)].contentHeight() + 2;
    if (line == kNotice) return std::max(text, kNoticeTextHeight) + kNoticePadding;
    if (isDetail(line)) return std::max(text, kSmallIcon + 2);
    if (line == kCategory) return std::max(text, headerIconSize_ + 2);
    return text;
}

// Leaves picture_ pointing at the item's own thumbnail when that fits, or at a reduced copy owned
// by the row. A smaller picture is not enlarged, and picture_ stays null when there is no picture,
// no room or scaling fails.
void PoiDetailRowRenderer::fitPicture(int width) {
    picture_ = nullptr;
    fittedPicture_.reset();
    if (!item_->thumbnailLoaded || item_->thumbnail.pixels == nullptr) return;
    const Image& picture = item_->thumbnail;
    const int room = width - 2 * kMargin - leftInset - rightInset;
    if (room <= 0) return;
    if (picture.width <= room) {
        picture_ = &picture;
        return;
    }
    // Keeps the proportions: 400 by 300 in a room of 200 gives a height of 150. The 64-bit product
    // cannot overflow, and the minimum of 1 saves very flat pictures, such as 2000 by 5, whose
    // height would round down to 0.
    const int height = std::max(1, int(int64_t(picture.height) * room / picture.width));
    fittedPicture_.reset(picture.scaled(room, height, nullptr));
    if (fittedPicture_ != nullptr && fittedPicture_->pixels != nullptr) picture_ = fittedPicture_.get();
}

std::string PoiDetailRowRenderer::lineText(Line line) const {
    return lines_[size_t(line)].isVisible() ? lines_[size_t(line)].text() : std::string();
}

int PoiDetailRowRenderer::bindItem(RasterCanvas& canvas, int width, int /*standardHeight*/) {
    const std::array<std::string, kLineCount> texts = lineTexts();
    // Half the icon step, but at least 16: a step of 48 gives 24, a step of 20 gives 16. Set
    // before the loop, because the indents and lineHeight() use it.
    headerIconSize_ = std::max(16, int(canvas.iconStep) / 2);
    const int detailSize = canvas.pointsToPixels(kDetailPoints);
    const int headerSize = canvas.pointsToPixels(kHeaderPoints);
    // The top and bottom margins and the separator gap; each visible line and the picture are
    // added below.
    rowHeight = 2 * kMargin + kSeparatorGap;
    for (int i = 0; i < kLineCount; ++i) {
        MarkupTextPane& pane = lines_[size_t(i)];
        if (texts[size_t(i)].empty()) {
            // A row can be bound again, so the flag is set both ways: hidden here, shown again at
            // the end of the loop.
            pane.setFlag(kFlagVisible, false);
            continue;
        }
        const int size = isDetail(i) || i == kNotice ? detailSize : headerSize;
        pane.attachCanvas(&canvas, i == kName ? boldFace(&canvas, size) : regularFace(&canvas, size), size);
        pane.colour = 0xFF000000;
        pane.setText(texts[size_t(i)].c_str());
        int left = leftInset + kMargin + (isHeader(i) ? headerIconSize_ + kMargin : kDetailIndent);
        // Right edges are inclusive, hence the 1. The width has to match the one setBounds() uses,
        // or the text would wrap differently from the way it was measured.
        int right = width - 1 - kMargin - rightInset;
        if (i == kNotice) {
            left = leftInset + kMargin + kNoticeInset;
            right -= kNoticeInset + kLogoRoom;
        }
        // The very low bottom edge lets the text take all the height it needs; setBounds()
        // replaces these provisional bounds.
        pane.setBounds(left, 0, right, kMeasureBottom);
        pane.relayout();
        pane.setFlag(kFlagVisible, true);
        rowHeight += lineHeight(i);
    }
    fitPicture(width);
    if (picture_ != nullptr) rowHeight += picture_->height + 2 * kPictureGap;
    return rowHeight;
}

void PoiDetailRowRenderer::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    UIElement::setBounds(left, top, right, bottom);
    int y = top + kMargin;
    for (int i = 0; i < kLineCount; ++i) {
        MarkupTextPane& pane = lines_[size_t(i)];
        // Tested before visibility, so the separator gets its place even if the address line is
        // hidden.
        if (i == kAddress) {
            // The detail lines start a little below the separator.
            separatorY_ = y;
            y += kSeparatorGap;
        }
        // The picture goes ahead of the notice. This too runs before the visibility test, so a
        // picture is placed on maps that have no notice.
        if (i == kNotice) y = placePicture(left + leftInset, right - rightInset, y);
        if (!pane.isVisible()) continue;
        const int height = lineHeight(i);
        if (i == kNotice) {
            noticeBox_ = Rect{left + leftInset + kMargin, y, right - kMargin - rightInset, y + height - 1};
            // The text is centred in the box, clear of the logo's room.
            const int textTop = y + (height - pane.contentHeight()) / 2;
            pane.setBounds(noticeBox_.left + kNoticeInset, textTop, noticeBox_.right - kNoticeInset - kLogoRoom,
                           textTop + pane.contentHeight());
        } else {
            const int x0 = left + leftInset + kMargin + (isHeader(i) ? headerIconSize_ + kMargin : kDetailIndent);
            pane.setBounds(x0, y, right - kMargin - rightInset, y + height - 1);
        }
        y += height;
    }
    if (!lines_[kNotice].isVisible()) noticeBox_ = Rect{};
}

// Centres the picture and returns where the next line starts. Between 0 and 319 a picture 100 wide
// covers 109 to 208. The height added must equal what bindItem() counted, gaps included; without a
// picture y is unchanged.
int PoiDetailRowRenderer::placePicture(int left, int right, int y) {
    if (picture_ == nullptr) {
        pictureBox_ = Rect{};
        return y;
    }
    const int x = (left + right) / 2 - picture_->width / 2;
    pictureBox_ = Rect{x, y + kPictureGap, x + picture_->width - 1, y + kPictureGap + picture_->height - 1};
    return y + picture_->height + 2 * kPictureGap;
}

// The height of a line comes from its text, but the width from the whole row, so a tap on the icon
// or beside the text counts too. Zero means that no line was hit; the fax line has no command.
int PoiDetailRowRenderer::commandAt(UIPoint point) const {
    constexpr std::pair<Line, int> kTouchLines[] = {
        {kAddress, kNavigateCommand}, {kPhone, kCallCommand}, {kWeb, kWebCommand}, {kEmail, kEmailCommand}};
    for (const auto& [line, command] : kTouchLines) {
        const MarkupTextPane& pane = lines_[size_t(line)];
        if (!pane.isVisible()) continue;
        const Rect& box = pane.bounds();
        if (point.y >= box.top && point.y <= box.bottom && point.x >= bounds_.left && point.x <= bounds_.right) {
            return command;
        }
    }
    return 0;
}

int PoiDetailRowRenderer::hitTest(int kind, const PointerEvent& event) {
    constexpr int kShortTap = 6;
    if (kind != kPointerRelease && kind != kShortTap) return 0;
    // Elsewhere on the row a tap opens the options, as the OK key does, so
    // that a touch screen reaches the photos, the message and the editing.
    int command = commandAt(UIPoint{event.x, event.y});
    // A line's own command comes first; the general one applies only inside the row.
    if (command == 0 && bounds_.contains(UIPoint{event.x, event.y})) command = ENKey_Ok;
    // A short tap is not handed on by the list: the row tells the screen.
    if (kind == kShortTap && command != 0) {
        if (auto* screen = dynamic_cast<UIComponent*>(root()); screen != nullptr) screen->handleCommand(command);
    }
    return command;
}

// Must follow bindItem(), since hidden lines load no icon and the header icon takes the size
// computed there. Feed items take their icon from another folder than the other places.
void PoiDetailRowRenderer::loadImages() {
    const FavouriteRecord* place = item_->place;
    if (place == nullptr) return;
    const char* folder = place->type == kFavouriteFeedItem ? "favorites" : "pois";
    loadRowIcon(icons_[kCategory], place->iconName, folder, nullptr, headerIconSize_);
    for (int i = kAddress; i <= kEmail; ++i) {
        if (lines_[size_t(i)].isVisible()) loadRowIcon(icons_[size_t(i)], kLineIcons[i], "", nullptr, kSmallIcon);
    }
    // The provider's logo is the image of the map's logo section, cached
    // under the name the map gives it.
    File stream;
    // The section is opened last, only when a notice is shown and the map names a logo.
    if (lines_[kNotice].isVisible() && !item_->logoName.empty() && item_->mapFile != nullptr &&
        item_->mapFile->openSectionStream(kLogoSection, stream)) {
        logo_.loadFromStream(item_->logoName, stream);
    }
}

// Also called by the destructor, so images still loaded at that point are let go.
void PoiDetailRowRenderer::releaseImages() {
    for (RowImage& icon : icons_) icon.release();
    logo_.release();
}

void PoiDetailRowRenderer::paintNotice(RasterCanvas& canvas) {
    const std::array<uint32_t, 3>& colours = item_->noticeColours;
    fillVerticalGradient(canvas, noticeGradient_, noticeBox_, opaque(colours[1]), opaque(colours[2]), kNoticeRadius,
                         kNoticeRadius, kNoticeRadius, kNoticeRadius);
    // The outline is drawn without a fill, which would cover the gradient. Solid filling is
    // restored afterwards for the drawing that follows.
    canvas.fillMode = RasterCanvas::kNone;
    canvas.penWidth = 1;
    canvas.setStrokeColor(opaque(colours[0]));
    canvas.drawRoundRect(noticeBox_.left, noticeBox_.top, noticeBox_.right, noticeBox_.bottom, kNoticeRadius,
                         kNoticeRadius, kNoticeRadius, kNoticeRadius, true);
    canvas.fillMode = RasterCanvas::kSolid;
    if (!logo_) return;
    // The logo sits in the room kept at the box's end, centred in it.
    const int roomLeft = noticeBox_.right - kNoticeInset - kLogoRoom;
    drawRowImage(canvas, logo_, roomLeft + (kLogoRoom - logo_.width()) / 2,
                 (noticeBox_.top + noticeBox_.bottom) / 2 - logo_.height() / 2, false);
}

void PoiDetailRowRenderer::paintBackground(RasterCanvas& canvas) {
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(UIScheme::current().PoiDetailRowBackgroundColor);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
}

// The notice box is painted before the texts, because its gradient would otherwise cover the
// notice's own text.
void PoiDetailRowRenderer::paint(RasterCanvas& canvas) {
    canvas.setAntialias(true);
    if (lines_[kNotice].isVisible()) paintNotice(canvas);
    if (picture_ != nullptr) canvas.drawImage(*picture_, pictureBox_.left, pictureBox_.top);
    const int x0 = bounds_.left + leftInset + kMargin;
    for (int i = 0; i < kLineCount; ++i) {
        const MarkupTextPane& pane = lines_[size_t(i)];
        if (!pane.isVisible()) continue;
        // The icon is aligned with the top of its text, in the column that the indents of the
        // lines keep free.
        if (icons_[size_t(i)]) drawRowImage(canvas, icons_[size_t(i)], x0, pane.bounds().top, false);
    }
    for (MarkupTextPane& pane : lines_) {
        if (pane.isVisible()) pane.paint(canvas);
    }
    canvas.setStrokeColor(UIScheme::current().PoiDetailSeparatorLineColor);
    canvas.drawLine(bounds_.left + leftInset + kMargin, separatorY_, bounds_.right - kMargin - rightInset, separatorY_,
                    false);
}

}  // namespace korvel

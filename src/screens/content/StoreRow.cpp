/*
 * Draws and operates the row of one StoreDownloadItem on top of the layout that StoreRowBase
 * provides. The item builds its own row in createRow, and the row keeps a plain pointer to it,
 * reading and writing the item's fields directly. bindItem has to run before setBounds and
 * loadImages, because it writes the icon size that the layout and the generic icon both use. A tap
 * comes back from the base class through toggleChosen, which changes the item itself.
 */
#include "screens/content/StoreRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/lists/RowImage.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>

namespace korvel {

std::string fallbackIconName(const std::string& pattern, int size) {
    const size_t at = pattern.find("%d");
    if (at == std::string::npos) return sizedIconName("", size, pattern);
    std::string name = pattern;
    name.replace(at, 2, std::to_string(size));
    return name;
}

StoreRow::StoreRow(StoreDownloadItem* item)
    : StoreRowBase(item->title, item->subtitleMode == 1 ? item->alternateSubtitle : item->subtitle, item->chosen != 0),
      item_(item) {}

int StoreRow::bindItem(RasterCanvas& canvas, int /*width*/, int standardHeight) {
    // The size is kept in a single byte, so an icon step above 255 would not fit.
    item_->iconSize = uint8_t(canvas.iconStep);
    const UIScheme& scheme = UIScheme::current();
    const StoreVersion none;
    // The subtitle changes colour only for installed content whose available version is known and
    // differs: installed 1 with 2 available counts as missing, while 1 with 1, or no available
    // version, does not.
    const bool missing = item_->installed != 0 && !(item_->availableVersion == none) &&
                         !(item_->availableVersion == item_->installedVersion);
    return bindLabels(canvas, standardHeight, scheme.ListRowTextColor,
                      missing ? scheme.StoreRowMissingContentTextColor : scheme.ListRowTextColor);
}

void StoreRow::fitLabels() {
    checkBox_.setFlag(kFlagVisible, item_->checkable != 0);
    checkBox_.setFlag(kFlagEnabled, item_->checkable != 0 && item_->hasState == 0);
    const Rect& box = checkBox_.bounds();
    const int p = std::max({leftInset, rightInset, extraInset});
    const bool visible = checkBox_.isVisible();
    // With the box's left edge at 275 and p at 8, the labels end at 267; with the box hidden they
    // run on to its right edge.
    for (TextLabel* label : {&titleLabel_, &subtitleLabel_}) {
        Rect r = label->bounds();
        // Mirrored, the box stands at the start of the line and the labels
        // begin after it, or at its left edge when it is hidden.
        if (hasFlag(kFlagRightToLeft)) {
            r.left = visible ? box.right + p : box.left;
        } else {
            r.right = visible ? box.left - p : box.right;
        }
        label->setBounds(r);
    }
}

bool StoreRow::toggleChosen() {
    if (item_->locked == 0) item_->chosen = item_->chosen != 0 ? 0 : 1;
    return item_->chosen != 0;
}

void StoreRow::loadImages() {
    loadPicture(item_->tag, item_->ownPicture == 1, item_->imagePath, true);
    // The generic icon only fills a gap. If loadPicture has asked for another try, that request
    // stands, so the item's own picture can still take this place later.
    if (!picture_.hasImage() && !item_->fallbackIconPattern.empty() && item_->iconSize >= 1) {
        iconName_ = fallbackIconName(item_->fallbackIconPattern, item_->iconSize);
        picture_.setImageName(iconName_.c_str());
    }
}

void StoreRow::paint(RasterCanvas& canvas) {
    UIRow::paint(canvas);
    paintTexts(canvas);
    if (!checkBox_.isVisible()) return;
    if (item_->hasState != 0) {
        const UIScheme& scheme = UIScheme::current();
        paintStateMark(canvas, item_->upToDate != 0 ? scheme.StoreRowUpdatedColor : scheme.StoreRowNotUpdatedColor);
    } else {
        checkBox_.paint(canvas);
    }
}

UIRow* StoreDownloadItem::createRow() {
    return new StoreRow(this);
}

}  // namespace korvel

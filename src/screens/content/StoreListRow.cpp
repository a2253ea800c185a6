/*
 * Draws a store list entry, choosing its colours from the item's installed, up-to-date and
 * featured marks. bindItem() decides whether the row is enabled, and paint() relies on that to
 * draw either a check box or a state mark. The featured mark is copied at construction, so
 * changing it on the item later does not restyle an existing row, whereas the installed marks are
 * read from the item at each paint.
 */
#include "screens/content/StoreListRow.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/theme/UIScheme.h"

namespace korvel {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

}  // namespace

StoreListRow::StoreListRow(StoreRowItem* item)
    : StoreRowBase(item->title, item->subtitle, item->chosen != 0), item_(item), featured_(item->featured) {}

int StoreListRow::bindItem(RasterCanvas& canvas, int /*width*/, int standardHeight) {
    item_->iconSize = uint8_t(canvas.iconStep);
    // An installed entry that is up to date has nothing left to choose.
    setFlag(kFlagEnabled, !(item_->installed != 0 && item_->upToDate != 0));
    // Installed state wins over featured: a featured entry that is installed but out of date gets
    // red text, not white.
    uint32_t colour = featured_ != 0 ? kWhite : UIScheme::current().ListRowTextColor;
    if (item_->installed != 0) colour = item_->upToDate != 0 ? kInstalledGreen : kInstalledRed;
    return bindLabels(canvas, standardHeight, colour, colour);
}

// The choice is stored in the item, so a row created later from the same item starts with it.
bool StoreListRow::toggleChosen() {
    item_->chosen = item_->chosen != 0 ? 0 : 1;
    return item_->chosen != 0;
}

void StoreListRow::loadImages() {
    loadPicture(item_->tag, item_->ownPicture == 1, item_->imagePath, false);
}

void StoreListRow::paintBackground(RasterCanvas& canvas) {
    if (featured_ == 0) {
        UIRow::paintBackground(canvas);
        return;
    }
    // The featured band is filled only while the row is dirty; plain rows leave the whole
    // background to UIRow.
    if (!isDirty()) return;
    canvas.fillMode = RasterCanvas::kSolid;
    canvas.setFillColor(UIScheme::current().UpdateManagerBackgroundColor);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
    canvas.setFillColor(kFeaturedLine);
    canvas.fillRect(bounds_.left, bounds_.bottom, bounds_.right, bounds_.bottom);
}

void StoreListRow::paint(RasterCanvas& canvas) {
    if (featured_ == 0) {
        UIRow::paint(canvas);
    } else if (hasFlag(kFlagSelected)) {
        canvas.fillMode = RasterCanvas::kSolid;
        canvas.setFillColor(kFeaturedSelected);
        // Stops one pixel short of the bottom, so the line drawn by paintBackground() stays
        // visible under the selection.
        canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom - 1);
    }
    paintTexts(canvas);
    if (hasFlag(kFlagEnabled)) {
        // White on the featured band, red for an installed entry that is out
        // of date, else the box's own colours.
        const bool stale = item_->installed != 0 && item_->upToDate == 0;
        checkBox_.ownColours = featured_ == 0 && !stale;
        checkBox_.tintColour = stale ? kInstalledRed : kWhite;
        checkBox_.paint(canvas);
    } else if (item_->installed != 0) {
        // Reached only by a disabled row, so an installed entry shows its mark here once
        // bindItem() has found it up to date.
        paintStateMark(canvas, item_->upToDate != 0 ? kInstalledGreen : kInstalledRed);
    }
}

UIRow* StoreRowItem::createRow() {
    return new StoreListRow(this);
}

}  // namespace korvel

/*
 * Turns one product row of the install list into a list item, with its yes/no states written as 1
 * or 0.
 */
#include "screens/store/InstallRowItem.h"

namespace korvel {

namespace {

StoreVersion storeVersion(const FileVersion& version) {
    return {version.majorNumber, version.minorNumber};
}

}  // namespace

// Returns a newly allocated item through a bare pointer, so the caller has to take ownership of
// it.
StoreDownloadItem* newInstallRowItem(const StoreInstallRow& row) {
    auto* item = new StoreDownloadItem;
    item->title = row.name;
    item->subtitle = row.sizeText;
    item->chosen = row.checked ? 1 : 0;
    item->installed = row.installed ? 1 : 0;
    item->upToDate = row.upToDate ? 1 : 0;
    item->hasState = row.installedMark ? 1 : 0;
    item->checkable = 1;
    item->installedVersion = storeVersion(row.installedVersion);
    item->availableVersion = storeVersion(row.availableVersion);
    item->fallbackIconPattern = row.iconName;
    return item;
}

}  // namespace korvel

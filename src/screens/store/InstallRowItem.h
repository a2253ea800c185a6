// The install list's row of one product: its name, its size text and the
// built-in picture of its kind until the product's icon arrives. A product
// not on the card shows its check box; one whose first file is on the card
// shows the installed-state mark instead, green while it is current, red
// while the service lists an update, and its size text turns red when the
// listed release differs from the one installed.
#pragma once

#include "content/StoreInstallRows.h"
#include "screens/content/StoreItems.h"

namespace korvel {

StoreDownloadItem* newInstallRowItem(const StoreInstallRow& row);

}  // namespace korvel

// The search screens that other areas open by dialog id and mode (the
// menus' items, the toolkit's global commands), owned by the caller; null
// for an id that is not a search screen. The menus among them are built
// with the menu context, every screen with the search host, and the find
// menu with the places host that sets Home.
#pragma once

#include "screens/menus/MenuHost.h"

namespace korvel {

class PlacesMenuHost;
class SearchHost;
class UIDialog;

UIDialog* createSearchScreen(const MenuContext& context, SearchHost& search, PlacesMenuHost& places, int dialogId,
                             int mode);

}  // namespace korvel

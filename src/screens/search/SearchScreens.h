// The search screens that other areas open by dialog id and mode (the
// menus' items, the toolkit's global commands), owned by the caller; null
// for an id that is not a search screen.
#pragma once

#include "screens/menus/MenuHost.h"

namespace korvel {

class UIDialog;

UIDialog* createSearchScreen(const MenuContext& context, int dialogId, int mode);

}  // namespace korvel

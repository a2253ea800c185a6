// The search screens that other areas open by dialog id and mode (the
// menus' items, the toolkit's global commands), owned by the caller; null
// for an id that is not a search screen.
#pragma once

namespace korvel {

class UIDialog;

UIDialog* createSearchScreen(int dialogId, int mode);

}  // namespace korvel

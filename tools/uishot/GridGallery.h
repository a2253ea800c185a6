// The uishot pages of the icon-grid menus.
#pragma once

#include <string>

namespace korvel {

class DialogStack;

// Shows the named page on the stack; false for an unknown name. Pages:
// "grid-menu" (a grid menu of five items on two pages, the second item
// pressed), "grid-menu-page2" (the same after turning the page).
bool showGridPage(DialogStack& stack, const std::string& page);

}  // namespace korvel

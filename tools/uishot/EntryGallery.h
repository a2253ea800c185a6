// The uishot pages of the text entry screen, the editor's field rows and
// the pop-up menu.
#pragma once

#include <string>

namespace korvel {

class DialogStack;

// Shows the named page on the stack; false for an unknown name. Pages:
// "text-entry" (keyboard open), "text-entry-closed" (keyboard minimised),
// "editor-rows" (a favourite editor's fields) and "popup-menu" (a pop-up
// menu over those rows).
bool showEntryPage(DialogStack& stack, const std::string& page);

}  // namespace korvel

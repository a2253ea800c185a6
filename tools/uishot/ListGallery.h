// The pages of uishot that show lists, rows, panes and the list, info and
// setting dialogs.
#pragma once

#include <string>

namespace korvel {

class DialogStack;

// Shows the named page on the stack; false for an unknown name. Pages:
// "list", "question", "progress-pane", "notice", "level".
bool showListPage(DialogStack& stack, const std::string& page);

}  // namespace korvel

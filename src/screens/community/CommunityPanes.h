// The questions and notices of the community screens.
#pragma once

#include "core/text/SafeFormat.h"

#include <initializer_list>

namespace korvel {

class DialogStack;

// An option pane (button set, text of table 6, arguments) over the top
// screen of the stack. With answerAsCommand its answer reaches the dialog
// beneath as a command (16 OK, 17 Yes, 18 No, 19 Cancel); otherwise it only
// informs.
void showCommunityPane(DialogStack& stack, int buttonSet, int textId, std::initializer_list<FormatArg> args,
                       bool answerAsCommand);

}  // namespace korvel

#include "screens/community/CommunityPanes.h"

#include "screens/menus/MenuSupport.h"
#include "ui/DialogStack.h"
#include "ui/panes/OptionPane.h"

namespace korvel {

void showCommunityPane(DialogStack& stack, int buttonSet, int textId, std::initializer_list<FormatArg> args,
                       bool answerAsCommand) {
    if (answerAsCommand) {
        askWithCommand(stack, buttonSet, textId, args);
        return;
    }
    showDialog(stack, new OptionPane(stack, buttonSet, textId, nullptr, args));
}

}  // namespace korvel

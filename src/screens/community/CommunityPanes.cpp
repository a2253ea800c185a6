#include "screens/community/CommunityPanes.h"

#include "screens/menus/MenuSupport.h"
#include "ui/DialogStack.h"
#include "ui/panes/OptionPane.h"

namespace korvel {

void showCommunityPane(int buttonSet, int textId, std::initializer_list<FormatArg> args, bool answerAsCommand) {
    if (answerAsCommand) {
        askWithCommand(buttonSet, textId, args);
        return;
    }
    if (DialogStack* stack = DialogStack::current(); stack != nullptr) {
        showDialog(new OptionPane(*stack, buttonSet, textId, nullptr, args));
    }
}

}  // namespace korvel

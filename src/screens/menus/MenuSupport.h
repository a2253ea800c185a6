// Small helpers the menus and the settings pages share: language texts,
// questions whose answer comes back to the asking dialog as a command, and
// showing a dialog that may not exist.
#pragma once

#include "core/text/SafeFormat.h"
#include "ui/grid/GridMenuTable.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace korvel {

class DialogStack;
class MenuHost;
class UIDialog;

// A grid menu item with the standard cell and centred icon, shown at start
// and pushed over the menu; it opens the screen of that dialog id in that
// mode through the menu host (ProgramMenuDialog), a screen id of 0 leaves
// the item to the menu.
GridMenuItem menuItem(const char* icon, int command, int screenId = 0, int screenMode = 0);
// A menu table of the header and the items, ended by an empty item.
GridMenuTable menuTable(int32_t title, std::initializer_list<uint16_t> iconSizes,
                        std::initializer_list<GridMenuItem> items);
// Text of language table 6.
std::string menuText(int number);
// The edition's name, "????" when it has none.
std::string applicationNameOrMissing(MenuHost& host);
// Home is defined: "HomeX" and "HomeY" are both stored numbers, not both 0.
bool homeDefined();
// Shows the dialog above the stack's top one; a null dialog shows nothing
// and a dialog the stack cannot take is deleted. False when nothing was
// shown.
bool showDialog(DialogStack& stack, UIDialog* dialog);
// An option pane (button set, language text, arguments) whose answer
// reaches the dialog then on top as a command (17 Yes, 18 No, 19 Cancel).
void askWithCommand(DialogStack& stack, int buttonSet, int messageId, std::initializer_list<FormatArg> args = {});
// The answer to a question the dialog keeps open in `pending`: 17, 18 and
// 19 close it and answer the question that 17 (Yes) confirms, 0 for the
// others; -1 for a command that is no answer.
int closeQuestion(int code, int32_t& pending);
// The same with the caller's format text.
void askWithCommand(DialogStack& stack, int buttonSet, const std::string& format,
                    std::initializer_list<FormatArg> args = {});

}  // namespace korvel

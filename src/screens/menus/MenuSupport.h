// Small helpers the menus and the settings pages share: language texts,
// the narrow-screen test of the captions, questions whose answer comes
// back to the asking dialog as a command, and showing a dialog that may
// not exist.
#pragma once

#include "core/text/SafeFormat.h"
#include "ui/grid/GridMenuTable.h"

#include <initializer_list>
#include <string>

namespace korvel {

class UIDialog;

// A grid menu item with the standard cell and centred icon, shown at start
// and pushed over the menu; a null factory leaves the item to the menu.
GridMenuItem menuItem(const char* icon, int command, GridDialogFactory factory);
// Text of language table 6.
std::string menuText(int number);
// The application's name, "????" when it has none.
std::string applicationNameOrMissing();
// Screens of at most 240 pixels take the narrow captions.
bool narrowScreen();
// Home is defined: "HomeX" and "HomeY" are both stored numbers, not both 0.
bool homeDefined();
// Shows the dialog above the top one; a null dialog shows nothing and a
// dialog the stack cannot take is deleted. False when nothing was shown.
bool showDialog(UIDialog* dialog);
// An option pane (button set, language text, arguments) whose answer
// reaches the dialog then on top as a command (17 Yes, 18 No, 19 Cancel).
void askWithCommand(int buttonSet, int messageId, std::initializer_list<FormatArg> args = {});
// The same with the caller's format text.
void askWithCommand(int buttonSet, const std::string& format, std::initializer_list<FormatArg> args = {});

}  // namespace korvel

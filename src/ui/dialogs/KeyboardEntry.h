// What the two text-entry dialogs (the one-line edit dialog and the search
// dialog) share about the on-screen keyboard: while the keyboard is
// minimised, the middle button of their bottom tool bar offers it, and
// opening it hides the bar, whose place the keyboard takes.
#pragma once

namespace korvel {

class IconToolBar;
class UIDialog;

// The key a release on the bar's middle button sends: show-keyboard while
// the bar offers the keyboard, OK otherwise.
int middleButtonKey(const IconToolBar& bar);

// Opens the keyboard over dialog: its keyboard state becomes shown, and
// bar hides and goes back to its soft keys for when the keyboard goes
// again. The caller lays its content out again.
void showKeyboardOver(UIDialog& dialog, IconToolBar& bar);

}  // namespace korvel

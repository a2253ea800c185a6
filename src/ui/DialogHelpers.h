// Small questions and messages that many screens ask before they open or
// when the user leaves: whether the program may go online, a plain message,
// the answers to leaving and to resetting all data, and the phone-keypad
// translation of hardware keys.
#pragma once

#include <cstdint>

namespace korvel {

class DialogStack;
class OptionPane;
class UIDialog;

// The Yes/No question whether the program may go online (text 567 with the
// application's name); Yes shows the dialog, any other answer deletes it.
// The dialog is owned by the question until it is answered.
OptionPane* makeInternetAccessPane(DialogStack& stack, UIDialog* dialog);
// Asks first when the setting "RequestInternetAuth" is "true", otherwise
// shows the dialog at once.
void askInternetAccess(DialogStack& stack, UIDialog* dialog);
void onInternetAccessAnswer(DialogStack& stack, int result, UIDialog* dialog);

// An OK message of the given text number.
void showMessagePane(DialogStack& stack, int messageId);

// The Yes/No question whether to leave the program (text 98 with the
// application's name, "Korvel" when it has none); the answer reaches the
// dialog then on top through UIDialog::onQuitAnswer.
void askToLeaveProgram(DialogStack& stack);

// On devices with a phone keypad laid over a letter keyboard, the letter
// keys of "0ERTDFGCVB" stand for the digits 0 to 9.
intptr_t translateHardwareKey(intptr_t key);

}  // namespace korvel

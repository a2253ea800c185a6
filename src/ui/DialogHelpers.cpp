/*
 * Puts small questions and messages on the dialog stack and carries their answers on. A screen
 * that needs the network enters through askInternetAccess, which shows it at once or holds it
 * behind a question pane whose callback ends in onInternetAccessAnswer. The key translation stands
 * apart and does not use the stack.
 */
#include "ui/DialogHelpers.h"

#include "core/text/TextFold.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIDialog.h"
#include "ui/panes/OptionPane.h"

#include <cstring>
#include <string>

namespace korvel {

namespace {

constexpr int kInternetAccessMessage = 567;
constexpr int kApplicationNameEntry = 3;
constexpr int kButtonsYesNo = 2;
constexpr int kButtonsOk = 1;

}  // namespace

OptionPane* makeInternetAccessPane(DialogStack& stack, UIDialog* dialog) {
    std::string name;
    toolkitEnvironment().customisationText(kApplicationNameEntry, name);
    // The callback holds the stack by reference and the dialog by plain pointer, so the stack must
    // outlive the pane and the dialog must not be deleted elsewhere before the answer.
    return new OptionPane(stack, kButtonsYesNo, kInternetAccessMessage,
                          [&stack, dialog](UIDialog*, int result) { onInternetAccessAnswer(stack, result, dialog); },
                          {name});
}

void askInternetAccess(DialogStack& stack, UIDialog* dialog) {
    if (toolkitEnvironment().asksBeforeGoingOnline()) {
        stack.show(makeInternetAccessPane(stack, dialog));
    } else {
        stack.show(dialog);
    }
}

void onInternetAccessAnswer(DialogStack& stack, int result, UIDialog* dialog) {
    if (result == ENKey_Yes) {
        stack.show(dialog);
    } else {
        delete dialog;
    }
}

void showMessagePane(DialogStack& stack, int messageId) {
    stack.show(new OptionPane(stack, kButtonsOk, messageId, nullptr));
}

void askToLeaveProgram(DialogStack& stack) {
    constexpr int kQuitQuestion = 98;
    std::string name = toolkitEnvironment().applicationName();
    if (name.empty()) name = "Korvel";
    stack.show(new OptionPane(stack, 2, kQuitQuestion,
                              [](UIDialog* top, int result) {
                                  if (top != nullptr) top->onQuitAnswer(result);
                              },
                              {name}));
}

intptr_t translateHardwareKey(intptr_t key) {
    if (!toolkitEnvironment().phoneKeypadOnLetterKeyboard()) return key;
    static constexpr char kDigitLetters[] = "0ERTDFGCVB";
    uint32_t character = static_cast<uint32_t>(key) & 0xFFFF;
    if (character < kFoldTableSize) character = caseUpperTable[character];
    // Zero has to leave here: strchr would find it at the string's end and the answer would be '0'
    // + 10, a colon.
    if (character == 0 || character > 0x7F) return key;
    const char* match = std::strchr(kDigitLetters, static_cast<int>(character));
    // The position in the string is the digit: 'D' stands at index 4 and gives '4'. A character
    // not listed answers the untouched key.
    return match != nullptr ? '0' + (match - kDigitLetters) : key;
}

}  // namespace korvel

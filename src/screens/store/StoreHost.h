// What the store, voice list and update screens ask of the running program:
// its name for their questions, the restart notice, the end or the restart
// of the program, and the screens of other areas they lead to. The
// application implements every hook and hands its host to the store screens
// it builds (StoreContext).
#pragma once

#include <string>

namespace korvel {

class DialogStack;
class UIDialog;

class StoreHost {
public:
    virtual ~StoreHost() = default;

    // The application's own name; "" when it has none.
    virtual std::string applicationName() = 0;
    // Tells the user the program must restart, with the reason; its OK ends
    // the program.
    virtual void showRestartMessage(const std::string& reason) = 0;
    // Ends the program: the user declined what it cannot start without.
    virtual void closeProgram() = 0;
    // Starts the program again, once a program update has put its files in place.
    virtual void restartProgram() = 0;
    // A screen of another area by dialog id (the language list, the account
    // menu), owned by the caller; null when the program has no such screen.
    virtual UIDialog* createScreen(int dialogId) = 0;
};

// What a store screen is built with: the program's answers, and the stack
// the screen is shown on.
struct StoreContext {
    StoreHost& host;
    DialogStack& stack;
};

}  // namespace korvel

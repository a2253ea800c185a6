// How the dialog on top takes the keys of a phone keypad: each screen
// declares it, the keypad translates accordingly.
#pragma once

namespace korvel {

enum class KeypadKeys {
    // Letters by repeated presses; other keys as they come.
    Letters,
    // The digit of each key alone, as a house number wants it.
    Digits,
    // The keys are the screen's shortcuts (zoom, menus, the soft keys): a
    // repeated press never steps through letters.
    Shortcuts,
    // The enter key presses the soft key that confirms: the right one in
    // a left-to-right layout, the left one in a right-to-left layout.
    EnterConfirms,
    // The navigation-menu key presses the right soft key.
    MenuKeyIsSoftRight,
};

}  // namespace korvel

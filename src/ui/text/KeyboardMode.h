// The input modes of the on-screen keyboard: the key set a dialog asks for.
#pragma once

namespace korvel {

enum KeyboardMode : int {
    kKeyboardLetters = 0,
    kKeyboardQwerty = 1,
    kKeyboardPhone = 2,
    kKeyboardDigits = 3,
    kKeyboardNone = 4,
    kKeyboardSymbols = 5,
    kKeyboardExtended = 6,
    kKeyboardCoordinates = 7,
    kKeyboardNumeric = 8,
    kKeyboardFromSetting = 9,
};

}  // namespace korvel

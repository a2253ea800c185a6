// The key codes of the program; 32 and above are typed characters.
#pragma once

namespace korvel {

enum ENKey : int {
    ENKey_Enter = 1,
    ENKey_Up = 2,
    ENKey_Down = 3,
    ENKey_Left = 4,
    ENKey_Right = 5,
    ENKey_VolumeUp = 6,
    ENKey_VolumeDown = 7,
    ENKey_Soft1 = 10,
    ENKey_Soft2 = 11,
    ENKey_Backspace = 14,
    ENKey_Delete = 15,
    ENKey_Ok = 16,
    ENKey_Yes = 17,
    ENKey_No = 18,
    ENKey_Cancel = 19,
    ENKey_Tab = 21,
    ENKey_HideKeyboard = 28,
    ENKey_ShowKeyboard = 29,
    ENKey_Soft3 = 30,
    ENKey_Soft4 = 31,
    ENKey_FirstCharacter = 32,
};

}  // namespace korvel

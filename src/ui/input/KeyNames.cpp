/*
 * Turns a key code into text for macro files and logs. Listed codes give their own identifier, and
 * the recorder puts the result in the text part of its key lines. Nothing is looked up elsewhere,
 * so a code without a case still gets a usable text.
 */
#include "ui/input/KeyNames.h"

#include "ui/KeyCodes.h"

namespace korvel {

std::string keyName(int code) {
    switch (code) {
        case ENKey_Enter:
            return "ENKey_Enter";
        case ENKey_Up:
            return "ENKey_Up";
        case ENKey_Down:
            return "ENKey_Down";
        case ENKey_Left:
            return "ENKey_Left";
        case ENKey_Right:
            return "ENKey_Right";
        case ENKey_VolumeUp:
            return "ENKey_VolumeUp";
        case ENKey_VolumeDown:
            return "ENKey_VolumeDown";
        case ENKey_Soft1:
            return "ENKey_Soft1";
        case ENKey_Soft2:
            return "ENKey_Soft2";
        case ENKey_Backspace:
            return "ENKey_Backspace";
        case ENKey_Delete:
            return "ENKey_Delete";
        case ENKey_Ok:
            return "ENKey_Ok";
        case ENKey_Yes:
            return "ENKey_Yes";
        case ENKey_No:
            return "ENKey_No";
        case ENKey_Cancel:
            return "ENKey_Cancel";
        case ENKey_Tab:
            return "ENKey_Tab";
        case ENKey_HideKeyboard:
            return "ENKey_HideKeyboard";
        case ENKey_ShowKeyboard:
            return "ENKey_ShowKeyboard";
        case ENKey_Soft3:
            return "ENKey_Soft3";
        case ENKey_Soft4:
            return "ENKey_Soft4";
        default:
            break;
    }
    // Checked after the switch, so a named code wins even inside this range. 97 gives "a"; 127 is
    // not printable and falls through.
    if (code >= ENKey_FirstCharacter && code < 127) {
        return std::string(1, char(code));
    }
    // The number keeps its sign: an unnamed -5 gives "ENKey_-5".
    return "ENKey_" + std::to_string(code);
}

}  // namespace korvel

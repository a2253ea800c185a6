/*
 * Sends the middle button's key according to the bar's mode, so once the keyboard opens and soft
 * keys return, that button no longer asks for it.
 */
#include "ui/dialogs/KeyboardEntry.h"

#include "ui/KeyCodes.h"
#include "ui/UIDialog.h"
#include "ui/elements/IconToolBar.h"

namespace korvel {

int middleButtonKey(const IconToolBar& bar) {
    return bar.mode() == IconToolBar::kModeKeyboard ? ENKey_ShowKeyboard : ENKey_Ok;
}

void showKeyboardOver(UIDialog& dialog, IconToolBar& bar) {
    dialog.keyboardState = kKeyboardShown;
    bar.setFlag(kFlagVisible, false);
    bar.invalidate();
    bar.setMode(IconToolBar::kModeSoftKeys);
}

}  // namespace korvel
